// Base of the process-wide signal bus: three tables from an event id to one signal
// of the bus, the instance pointer, and the static post and connect operations.
//
// Lifetime: the bus is created by the first InitInstance (with that caller as its Qt parent) and
// destroyed with its parent; its destructor resets the instance pointer, after which posts are
// no-ops and a later InitInstance creates a new bus.
//
// Threads: InitInstance and the connects run on the GUI thread; a post runs entirely on the
// caller's thread (direct and same-thread automatic connections have run when it returns).
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

template <typename T, typename E>
class CGlobalBroadcastImpl : public QObject {
public:
    using VoidSignal = void (T::*)();
    using VariantSignal = void (T::*)(QVariant);
    using ListSignal = void (T::*)(QVariantList);

    static void InitInstance(QObject* parent)
    {
        if (!s_instance)
            s_instance = new T(parent);
    }
    static T* Instance() { return s_instance; }

    static void PostVoidEvent(typename E::VoidEvent id)
    {
        if (const VoidSignal sig = LookUp(&CGlobalBroadcastImpl::m_voidTable, id, "void"))
            (s_instance->*sig)();
    }
    static void PostVariantEvent(typename E::VariantEvent id, QVariant data)
    {
        if (const VariantSignal sig = LookUp(&CGlobalBroadcastImpl::m_variantTable, id, "variant"))
            (s_instance->*sig)(data);
    }
    static void PostListEvent(typename E::ListEvent id, QVariantList data)
    {
        if (const ListSignal sig = LookUp(&CGlobalBroadcastImpl::m_listTable, id, "list"))
            (s_instance->*sig)(data);
    }

    // The callable runs in the receiver's context (Qt::AutoConnection); the connection ends when
    // the receiver or the bus is destroyed. Subscribers that capture `this` pass themselves.
    template <typename F>
    static QMetaObject::Connection ConnectVoidEvent(typename E::VoidEvent id, QObject* receiver,
                                                    F callable)
    {
        const VoidSignal sig = LookUp(&CGlobalBroadcastImpl::m_voidTable, id, nullptr);
        if (!sig || !receiver)
            return QMetaObject::Connection();
        return QObject::connect(s_instance, sig, receiver, std::move(callable), Qt::AutoConnection);
    }
    template <typename F>
    static QMetaObject::Connection ConnectVariantEvent(typename E::VariantEvent id,
                                                       QObject* receiver, F callable)
    {
        const VariantSignal sig = LookUp(&CGlobalBroadcastImpl::m_variantTable, id, nullptr);
        if (!sig || !receiver)
            return QMetaObject::Connection();
        return QObject::connect(s_instance, sig, receiver, std::move(callable), Qt::AutoConnection);
    }
    template <typename F>
    static QMetaObject::Connection ConnectListEvent(typename E::ListEvent id, QObject* receiver,
                                                    F callable)
    {
        const ListSignal sig = LookUp(&CGlobalBroadcastImpl::m_listTable, id, nullptr);
        if (!sig || !receiver)
            return QMetaObject::Connection();
        return QObject::connect(s_instance, sig, receiver, std::move(callable), Qt::AutoConnection);
    }
    // Without receiver: the bus is the context (a direct connection on the posting thread that
    // lasts as long as the bus). Prefer the form with a receiver for callables capturing `this`.
    template <typename F>
    static QMetaObject::Connection ConnectVoidEvent(typename E::VoidEvent id, F callable)
    {
        const VoidSignal sig = LookUp(&CGlobalBroadcastImpl::m_voidTable, id, nullptr);
        if (!sig)
            return QMetaObject::Connection();
        return QObject::connect(s_instance, sig, s_instance, std::move(callable),
                                Qt::DirectConnection);
    }

protected:
    explicit CGlobalBroadcastImpl(QObject* parent) : QObject(parent) {}
    ~CGlobalBroadcastImpl() override
    {
        if (s_instance == static_cast<QObject*>(this))
            s_instance = nullptr;
    }

    virtual void RegisterVoidEvents() = 0;
    virtual void RegisterVariantEvents() = 0;
    virtual void RegisterListEvents() = 0;

    QHash<int, VoidSignal> m_voidTable;
    QHash<int, VariantSignal> m_variantTable;
    QHash<int, ListSignal> m_listTable;

private:
    // The signal bound to id in one table, or null (no bus, or an unbound id: ignored).
    template <typename Sig>
    static Sig LookUp(QHash<int, Sig> CGlobalBroadcastImpl::*table, int id, const char* family)
    {
        if (!s_instance)
            return nullptr;
        const auto& hash = static_cast<CGlobalBroadcastImpl*>(s_instance)->*table;
        const auto it = hash.constFind(id);
        if (it == hash.constEnd()) {
            if (family)
                qWarning("CGlobalBroadcast: post of unbound %s event %d ignored", family, id);
            return nullptr;
        }
        return it.value();
    }

    static T* s_instance;  // defined once, in CGlobalBroadcast.cpp
};
