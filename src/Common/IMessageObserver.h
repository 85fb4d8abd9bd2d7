// Receiver of MessageDispatcher messages. OnMessage runs synchronously on the
// sender's thread; data is valid only during the call. No virtual destructor: observers are
// never deleted through this interface (the destructor is protected). An observer unregisters
// itself (MessageDispatcher::Unregister) before it is destroyed.
#pragma once

class IMessageObserver {
public:
    virtual void OnMessage(int messageType, void* data) = 0;

protected:
    IMessageObserver() = default;
    IMessageObserver(const IMessageObserver&) = default;
    IMessageObserver& operator=(const IMessageObserver&) = default;
    ~IMessageObserver() = default;
};
