// Fixture of the settings-panel tests: a fresh simulated library and controller (the default four
// cameras), fresh bus, dispatcher and program-wide values, and the dialogs answered by a recorder.
// Open(id) opens a device and makes it the current one as the settings column would.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "CGlobalBroadcast.h"
#include "Control/DeviceControlTestSupport.h"
#include "DialogRecorder.h"
#include "GlobalDefine.h"
#include "MessageDispatcher.h"

namespace panel_test {

using control_test::CallsOf;
using control_test::kType1;
using control_test::kType5;
using control_test::kType7;
using control_test::kTypeUnknown;

class PanelTest : public control_test::ControllerTest {
protected:
    void SetUp() override
    {
        ResetGlobalsForTests();
        MessageDispatcher::GetInstance().ResetForTests();
        CGlobalBroadcast::ResetForTests();
        // The bus normally belongs to the device list panel; here to a holder that outlives the
        // panels under test.
        CGlobalBroadcast::InitInstance(&m_busOwner);
        control_test::ControllerTest::SetUp();
    }

    void TearDown() override
    {
        control_test::ControllerTest::TearDown();
        CGlobalBroadcast::ResetForTests();
        MessageDispatcher::GetInstance().ResetForTests();
        ResetGlobalsForTests();
    }

    // The default cameras, but the TR7 Dual's colour lists start at 1920x1080 (RGB) and 640x480
    // (RGB-D), without their 320x240 entries: for cases about the panels' picks among large sizes.
    static void UseDualWithoutQvgaColour()
    {
        int count = 0;
        ASSERT_EQ(0, HVSim_GetDefaultDevices(&count, nullptr));
        std::vector<HvSimDeviceDesc> devices(static_cast<std::size_t>(count));
        ASSERT_EQ(0, HVSim_GetDefaultDevices(&count, devices.data()));
        for (HvSimDeviceDesc& d : devices) {
            if (d.id != control_test::kType1)
                continue;
            const int rgb[] = {4, 3, 2};
            const int rgbd[] = {2, 3};
            d.rgbCodeCount = 3;
            std::copy(std::begin(rgb), std::end(rgb), d.rgbCodes);
            d.rgbdCodeCount = 2;
            std::copy(std::begin(rgbd), std::end(rgbd), d.rgbdCodes);
        }
        control_test::SetDevices(devices);
    }

    // Opens the device, makes it current (id, type, serial) and empties the call log.
    DeviceParam OpenCurrent(uint32_t id)
    {
        DeviceParam param = Open(id);
        g_nCurrentDeviceId = static_cast<int>(id);
        g_nCurrentDeviceType = param.devInfo.nType;
        g_strCurrentDeviceSN = QString::fromStdString(param.strSN);
        return param;
    }

    static void SendLanguageChange(QObject* target)
    {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(target, &event);
    }

    QObject m_busOwner;
    DialogRecorder m_dialogs;
};

inline std::vector<std::string> Lines(std::initializer_list<std::string> lines)
{
    return std::vector<std::string>(lines);
}

}  // namespace panel_test
