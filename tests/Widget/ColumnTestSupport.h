// Fixture and helpers of the settings column tests.
//
// Each test starts from a fresh simulated library (the default four cameras: 263 type 7,
// 257 type 1, 261 type 5, 268 an unknown type shown as 0), a fresh controller, a fresh event bus
// owned by the fixture, an empty dispatcher and reset program-wide values. The fixture records
// what the column tells the rest of the program: every bus event it posts and every dispatcher
// message, in order, so a test can check exactly what a user action announced.
#pragma once

#include "CGlobalBroadcast.h"
#include "Control/DeviceControlTestSupport.h"
#include "DeviceControl.h"
#include "DialogRecorder.h"
#include "GlobalDefine.h"
#include "HalvorenSim.h"
#include "IMessageObserver.h"
#include "MessageDispatcher.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace column_test {

using control_test::CallsOf;
using control_test::kType1;
using control_test::kType5;
using control_test::kType7;
using control_test::kTypeUnknown;

inline std::vector<std::string> StreamCalls()
{
    return CallsOf({"StartStreaming", "ChangeStreaming", "StopStreaming"});
}

// Records dispatcher messages as text: "ir:1", "ir:0", "rgbd", "updated", "tab".
class MessageLog : public IMessageObserver {
public:
    MessageLog() { MessageDispatcher::GetInstance().Register(this); }
    ~MessageLog() { MessageDispatcher::GetInstance().Unregister(this); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    void OnMessage(int messageType, void* data) override
    {
        switch (messageType) {
        case MSG_IR_STATE:
            messages << QStringLiteral("ir:%1").arg(*static_cast<bool*>(data) ? 1 : 0);
            break;
        case MSG_RGBD_STARTING: messages << QStringLiteral("rgbd"); break;
        case MSG_PARAM_UPDATED: messages << QStringLiteral("updated"); break;
        default: messages << QStringLiteral("msg:%1").arg(messageType); break;
        }
    }
    QStringList messages;
};

// Records the bus events as text, e.g. "show 257 SIMTR7D0001 1,3", "close 257 0",
// "closeDepthRgb 257", "refresh", "saveAll".
class BusLog : public QObject {
public:
    BusLog()
    {
        using E = BroadcastEvent;
        CGlobalBroadcast::ConnectListEvent(
            E::CUSTOM_EVENT_SHOW_GRAPH_LIST, this, [this](QVariantList list) {
                QStringList kinds;
                for (int i = 3; i < list.size(); ++i)
                    kinds << QString::number(list[i].toInt());
                // The count travels as an unsigned 64-bit number and matches the kinds listed.
                const bool countOk = list.size() >= 3 &&
                                     list[2].userType() == QMetaType::ULongLong &&
                                     list[2].toULongLong() == static_cast<qulonglong>(kinds.size());
                events << QStringLiteral("show %1 %2 %3%4")
                              .arg(list.value(0).toInt())
                              .arg(list.value(1).toString(), kinds.join(','),
                                   countOk ? QString() : QStringLiteral(" BADCOUNT"));
            });
        CGlobalBroadcast::ConnectListEvent(E::CUSTOM_EVENT_CLOSE_GRAPH_LIST, this,
                                           [this](QVariantList list) {
                                               events << QStringLiteral("close %1 %2")
                                                             .arg(list.value(0).toInt())
                                                             .arg(list.value(1).toInt());
                                           });
        CGlobalBroadcast::ConnectVariantEvent(
            E::CUSTOM_EVENT_CLOSE_DEPTH_RGB, this,
            [this](QVariant id) { events << QStringLiteral("closeDepthRgb %1").arg(id.toInt()); });
        CGlobalBroadcast::ConnectVoidEvent(E::CUSTOM_EVENT_REFRESH_PARAM, this,
                                           [this] { events << QStringLiteral("refresh"); });
        CGlobalBroadcast::ConnectVoidEvent(E::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO, this,
                                           [this] { events << QStringLiteral("saveAll"); });
    }
    QStringList events;
};

class ColumnFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
        CGlobalBroadcast::ResetForTests();
        MessageDispatcher::GetInstance().ResetForTests();
        ResetGlobalsForTests();
        m_busOwner.reset(new QObject);
        CGlobalBroadcast::InitInstance(m_busOwner.get());
        m_control = DeviceControl::GetInstance();
        std::vector<DeviceInfo> found;
        ASSERT_EQ(EC_SUCCESS, m_control->FindDevice(found));
        m_bus.reset(new BusLog);
        m_messages.reset(new MessageLog);
    }

    void TearDown() override
    {
        m_messages.reset();
        m_bus.reset();
        DeviceControl::ResetForTests();
        HVSim_Reset();
        CGlobalBroadcast::ResetForTests();
        m_busOwner.reset();
        MessageDispatcher::GetInstance().ResetForTests();
        ResetGlobalsForTests();
    }

    // Opens the device and makes it the current one as the column's refill would.
    DeviceParam OpenCurrent(uint32_t id)
    {
        EXPECT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        DeviceParam param = Record(id);
        g_nCurrentDeviceId = static_cast<int>(id);
        g_nCurrentDeviceType = param.devInfo.nType;
        g_strCurrentDeviceSN = QString::fromStdString(param.strSN);
        return param;
    }

    DeviceParam Record(uint32_t id)
    {
        DeviceParam param;
        EXPECT_EQ(EC_SUCCESS, m_control->GetDeviceParam(id, param));
        return param;
    }

    // Starts a stream as a precondition, then forgets everything recorded so far.
    void Streaming(uint32_t id, StreamType type)
    {
        if (type != STREAM_NONE) {
            ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(id, type));
        }
        ClearRecords();
    }

    void ClearRecords()
    {
        HVSim_ClearCallLog();
        m_bus->events.clear();
        m_messages->messages.clear();
    }

    DeviceControl* m_control = nullptr;
    std::unique_ptr<QObject> m_busOwner;
    std::unique_ptr<BusLog> m_bus;
    std::unique_ptr<MessageLog> m_messages;
    DialogRecorder m_dialogs;
};

}  // namespace column_test
