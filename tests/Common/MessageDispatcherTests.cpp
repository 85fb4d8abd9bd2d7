// Register, notify, unregister, and the queued path.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Eventually.h"
#include "MessageDispatcher.h"

namespace {

// Records every (type, data) pair under its own mutex, because queued messages are delivered while
// the test thread polls Count. The static order list is shared by all instances, so SetUp clears
// it.
class RecordingObserver : public IMessageObserver {
public:
    void OnMessage(int messageType, void* data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.emplace_back(messageType, data);
        // The payload is read as a bool only for MSG_IR_STATE, and only when it is non-null; the
        // other messages here carry nullptr.
        if (messageType == MSG_IR_STATE && data)
            lastIr = *static_cast<bool*>(data);
        order.push_back(this);
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }

    std::mutex mutex;
    std::vector<std::pair<int, void*>> messages;
    bool lastIr = false;
    static std::vector<IMessageObserver*> order;
};
std::vector<IMessageObserver*> RecordingObserver::order;

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dispatcher is a singleton that outlives each test, and its observers are stack
        // objects, so it is reset both before and after every test.
        MessageDispatcher::GetInstance().ResetForTests();
        RecordingObserver::order.clear();
    }
    void TearDown() override { MessageDispatcher::GetInstance().ResetForTests(); }
};

}  // namespace

TEST_F(DispatcherTest, MessageBeforeAnyObserverDoesNothing)
{
    MessageDispatcher::GetInstance().Notify(MSG_PARAM_UPDATED, nullptr);
    EXPECT_EQ(MessageDispatcher::GetInstance().ObserverCount(), 0u);
}

TEST_F(DispatcherTest, RegisterNotifyUnregister)
{
    MessageDispatcher& d = MessageDispatcher::GetInstance();
    RecordingObserver a;
    RecordingObserver b;
    EXPECT_FALSE(d.Register(nullptr));
    EXPECT_TRUE(d.Register(&a));
    // A repeated Register still returns true, and ObserverCount stays at 2 below.
    EXPECT_TRUE(d.Register(&a)) << "registering twice keeps one entry";
    EXPECT_TRUE(d.Register(&b));
    EXPECT_EQ(d.ObserverCount(), 2u);

    bool ir = true;
    d.Notify(MSG_IR_STATE, &ir);
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0].first, MSG_IR_STATE);
    EXPECT_EQ(a.messages[0].second, &ir);
    EXPECT_TRUE(a.lastIr);
    EXPECT_EQ(b.messages.size(), 1u);
    // Ascending pointer order.
    ASSERT_EQ(RecordingObserver::order.size(), 2u);
    // Both observers were notified once each, so order holds exactly two entries, and the lower
    // address must come first.
    EXPECT_LT(RecordingObserver::order[0], RecordingObserver::order[1]);

    EXPECT_FALSE(d.Unregister(nullptr));
    EXPECT_TRUE(d.Unregister(&a));
    EXPECT_FALSE(d.Unregister(&a)) << "not registered any more";
    d.Notify(MSG_RGBD_STARTING, nullptr);
    EXPECT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(b.messages.size(), 2u);
}

TEST_F(DispatcherTest, ObserverMayUnregisterItselfWhileNotified)
{
    struct SelfRemoving : IMessageObserver {
        void OnMessage(int, void*) override
        {
            ++calls;
            // Unregisters from inside Notify, so dispatch must cope with its observer set
            // shrinking mid-delivery; the second Notify then finds nobody.
            MessageDispatcher::GetInstance().Unregister(this);
        }
        int calls = 0;
    } observer;
    MessageDispatcher::GetInstance().Register(&observer);
    MessageDispatcher::GetInstance().Notify(MSG_PARAM_TAB_SHOWN, nullptr);
    MessageDispatcher::GetInstance().Notify(MSG_PARAM_TAB_SHOWN, nullptr);
    EXPECT_EQ(observer.calls, 1);
}

TEST_F(DispatcherTest, QueuedPathKeepsTheNumberAndFreesNothing)
{
    MessageDispatcher& d = MessageDispatcher::GetInstance();
    RecordingObserver observer;
    d.Register(&observer);
    bool irOn = true;  // owned by the poster (a stack bool, as in the program): never freed
    // Posted before Start, so both messages wait in the queue and must come out in posting order
    // once the worker runs.
    d.Post(MSG_IR_STATE, &irOn);
    d.Post(MSG_PARAM_UPDATED, nullptr);
    d.Start();
    EXPECT_TRUE(Eventually([&] { return observer.Count() >= 2; }));
    // Stop comes before the unlocked reads of messages below, so no delivery overlaps them.
    d.Stop();
    ASSERT_EQ(observer.messages.size(), 2u);
    EXPECT_EQ(observer.messages[0].first, MSG_IR_STATE);
    // Same address as posted: the pointer reaches the observer unchanged, and irOn is still
    // readable afterwards.
    EXPECT_EQ(observer.messages[0].second, &irOn);
    EXPECT_TRUE(observer.lastIr);
    EXPECT_EQ(observer.messages[1].first, MSG_PARAM_UPDATED);
    EXPECT_TRUE(irOn);
}

TEST_F(DispatcherTest, StartStopAreRepeatable)
{
    MessageDispatcher& d = MessageDispatcher::GetInstance();
    d.Start();
    d.Start();  // stops the first worker first
    // Each Stop, including the second one with no worker left, must return without hanging.
    d.Stop();
    d.Stop();
    SUCCEED();
}
