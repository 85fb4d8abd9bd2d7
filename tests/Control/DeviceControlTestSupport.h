// Fixture and helpers of the controller tests.
//
// Every test starts from a fresh simulated library (default four cameras, no faults, empty call
// log) and a fresh process-wide controller: DeviceControl::ResetForTests destroys the previous one
// exactly as process exit does, and the next GetInstance builds a new one, so no test sees
// another's devices, records, tasks or observers.
#pragma once

#include "DeviceControl.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include "Eventually.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace control_test {

// The default table of the simulated library: 263 type 7, 257 type 1, 261 type 5, 268 type 12.
constexpr uint32_t kType7 = 263;
constexpr uint32_t kType1 = 257;
constexpr uint32_t kType5 = 261;
constexpr uint32_t kTypeUnknown = 268;

// Lines of the call log that start with one of `functions` (whole first word).
inline std::vector<std::string> CallsOf(std::initializer_list<const char*> functions)
{
    std::vector<std::string> out;
    for (const std::string& line : HVSim_CallLog()) {
        const std::string name = line.substr(0, line.find(' '));
        for (const char* function : functions) {
            if (name == function) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

// A depth-only camera of the given library type: depth codes 1 and 2, DEPTH and DEPTHIR streams.
inline HvSimDeviceDesc MakeDevice(uint32_t id, int type, uint32_t ipv4 = 0)
{
    HvSimDeviceDesc desc;
    desc.id = id;
    desc.type = type;
    std::snprintf(desc.model, sizeof desc.model, "TEST%d", type);
    std::snprintf(desc.serial, sizeof desc.serial, "SN%u", id);
    std::snprintf(desc.hwVersion, sizeof desc.hwVersion, "HW%d", type);
    desc.ipv4 = ipv4;
    desc.supportTypes[0] = HV_SUPPORT_DEPTH;
    desc.supportTypeCount = 1;
    desc.depthCodes[0] = 1;
    desc.depthCodes[1] = 2;
    desc.depthCodeCount = 2;
    desc.streamTypes[0] = HV_STREAM_DEPTH;
    desc.streamTypes[1] = HV_STREAM_DEPTHIR;
    desc.streamTypeCount = 2;
    desc.measureMin = 0;
    desc.measureMax = 3000;
    desc.trigger = type == 7;
    return desc;
}

// Destroys the process-wide controller, and with it every stream and every connection to its
// signals, on every way out of a test, a failed assertion included. Declared after the views and
// the locals a test hands the controller, it runs before they are freed.
struct ShutDownOnExit {
    ~ShutDownOnExit() { DeviceControl::ResetForTests(); }
};

inline void SetDevices(const std::vector<HvSimDeviceDesc>& descs)
{
    ASSERT_EQ(0, HVSim_SetDevices(static_cast<int>(descs.size()), descs.data()));
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
        m_control = DeviceControl::GetInstance();
        HVSim_ClearCallLog();  // the controller's InitSDK and RegisterEventObserver
    }

    void TearDown() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
    }

    std::vector<DeviceInfo> Discover()
    {
        std::vector<DeviceInfo> list;
        EXPECT_EQ(EC_SUCCESS, m_control->FindDevice(list));
        return list;
    }

    // Discovers and opens one device, then empties the call log.
    DeviceParam Open(uint32_t id)
    {
        Discover();
        EXPECT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        DeviceParam param;
        EXPECT_EQ(EC_SUCCESS, m_control->GetDeviceParam(id, param));
        HVSim_ClearCallLog();
        return param;
    }

    DeviceParam Record(uint32_t id)
    {
        DeviceParam param;
        EXPECT_EQ(EC_SUCCESS, m_control->GetDeviceParam(id, param));
        return param;
    }

    bool HasRecord(uint32_t id)
    {
        DeviceParam param;
        return m_control->GetDeviceParam(id, param) == EC_SUCCESS;
    }

    DeviceControl* m_control = nullptr;
};

}  // namespace control_test
