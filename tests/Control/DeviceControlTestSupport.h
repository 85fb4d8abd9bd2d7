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

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "Eventually.h"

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
inline HvSimDeviceSpec MakeSpec(uint32_t id, int type, uint32_t ipv4 = 0)
{
    HvSimDeviceSpec spec;
    spec.id = id;
    spec.type = type;
    std::snprintf(spec.model, sizeof spec.model, "TEST%d", type);
    std::snprintf(spec.serial, sizeof spec.serial, "SN%u", id);
    std::snprintf(spec.hwVersion, sizeof spec.hwVersion, "HW%d", type);
    spec.ipv4 = ipv4;
    spec.supportTypes[0] = HV_SUPPORT_DEPTH;
    spec.supportTypeCount = 1;
    spec.depthCodes[0] = 1;
    spec.depthCodes[1] = 2;
    spec.depthCodeCount = 2;
    spec.streamTypes[0] = HV_STREAM_DEPTH;
    spec.streamTypes[1] = HV_STREAM_DEPTHIR;
    spec.streamTypeCount = 2;
    spec.measureMin = 0;
    spec.measureMax = 3000;
    spec.trigger = type == 7;
    return spec;
}

inline void SetDevices(const std::vector<HvSimDeviceSpec>& specs)
{
    ASSERT_EQ(0, HVSim_SetDevices(static_cast<int>(specs.size()), specs.data()));
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
        m_control = DeviceControl::GetInstance();
        HVSim_ClearCallLog();   // the controller's InitSDK and RegisterEventObserver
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

} // namespace control_test
