// Shared fixture of the camera library's tests: a fresh simulation per test.
#pragma once

#include "Eventually.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace sdktest {

// The default cameras.
constexpr uint32_t kTr9Max = 263;   // type 7: depth, IR, RGB, RGB-D, trigger, hardware filter mode
constexpr uint32_t kTr7Dual = 257;  // type 1: USB, depth, IR, RGB, RGB-D
constexpr uint32_t kTr5X = 261;     // type 5: network, depth and IR
constexpr uint32_t kAi = 268;       // type 12: RGB-D with AI detection
constexpr uint32_t kUnknown = 999;

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HVSim_Reset();
        ASSERT_EQ(InitSDK(), 0);
    }
    void TearDown() override
    {
        UnInitSDK();
        HVSim_Reset();
    }

    static void Open(uint32_t id)
    {
        SdkDeviceRecord record{};
        record.id = id;
        ASSERT_EQ(OpenDevice(&record), 0);
    }

    // Polls for the next frame the producer makes; null after `timeout` (nothing is timed, this
    // only bounds a broken producer).
    static SdkFrameData* WaitFrame(uint32_t id, std::chrono::milliseconds timeout = kPatience)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        SdkFrameData* frame = nullptr;
        while (std::chrono::steady_clock::now() < end) {
            if (GetLastFrameData(id, &frame) == 0)
                return frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }

    // Waits until the producer has made `count` frames in total.
    static bool WaitProduced(uint32_t id, uint64_t count,
                             std::chrono::milliseconds timeout = kPatience)
    {
        return Eventually([&] { return HVSim_FramesProduced(id) >= count; }, timeout);
    }
};

inline std::vector<int> Codes(uint32_t id, int supportType)
{
    int count = 0;
    if (QueryDeviceSupportResolution(id, supportType, &count, nullptr) != 0)
        return {};
    std::vector<int> codes(size_t(count > 0 ? count : 0));
    if (count > 0 && QueryDeviceSupportResolution(id, supportType, &count, codes.data()) != 0)
        return {};
    codes.resize(size_t(count));
    return codes;
}

inline std::vector<float> Params(uint32_t id, int type)
{
    int count = 0;
    if (GetFilterParam(id, type, &count, nullptr) != 0)
        return {};
    std::vector<float> values(static_cast<size_t>(count));
    if (count > 0 && GetFilterParam(id, type, &count, values.data()) != 0)
        return {};
    values.resize(size_t(count));
    return values;
}

inline std::vector<int> FilterList(uint32_t id)
{
    int count = 0;
    if (GetFilterList(id, &count, nullptr) != 0)
        return {-1};
    std::vector<int> types(static_cast<size_t>(count));
    if (count > 0 && GetFilterList(id, &count, types.data()) != 0)
        return {-1};
    types.resize(size_t(count));
    return types;
}

inline std::string Text(int (*read)(uint32_t, int*, char*), uint32_t id)
{
    int len = 0;
    if (read(id, &len, nullptr) != 0 || len < 1)
        return "<failed>";
    std::string text(size_t(len), '\0');
    if (read(id, &len, text.data()) != 0)
        return "<failed>";
    return std::string(text.c_str());
}

// Frame types of a frame record, in entry order.
inline std::vector<int> EntryTypes(const SdkFrameData* frame)
{
    std::vector<int> types;
    for (int i = 0; i < frame->count; ++i)
        types.push_back(frame->infos[i].frameType);
    return types;
}

}  // namespace sdktest
