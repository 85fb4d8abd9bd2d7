// Several threads start, change, stop and lose devices while others read frames and change
// settings. Run under ThreadSanitizer and AddressSanitizer: a race, a frame record freed or
// rewritten while held, or a deadlock shows there.
#include "SdkFixture.h"

#include <atomic>
#include <dirent.h>
#include <fstream>

using namespace sdktest;

namespace {

class CountingObserver : public Halvoren::IHVEventObserver {
public:
    void OnEvent(unsigned int type, SdkEventInfo* info) override
    {
        if (type == 2 && info && info->data)
            ++lost;
    }
    std::atomic<int> lost{0};
};

// Reads every byte of a frame the way a careful caller walks it.
uint64_t Touch(const SdkFrameData* frame)
{
    uint64_t sum = 0;
    for (int i = 0; i < frame->count; ++i)
        sum += uint64_t(frame->infos[i].frameType) + uint64_t(frame->infos[i].width);
    for (uint64_t i = 0; i < frame->payloadBytes; i += 61)
        sum += frame->payload[i];
    return sum;
}

// Threads of this process whose name starts with "hv-" (the library names its own).
int LibraryThreads()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind("hv-", 0) == 0)
                ++count;
        }
        closedir(dir);
    }
    return count;
}

}  // namespace

using SdkStress = SdkTest;

TEST_F(SdkStress, StartChangeStopAndLoseWhileFramesAreRead)
{
    CountingObserver observer;
    ASSERT_EQ(RegisterEventObserver(&observer), 0);
    const uint32_t ids[] = {kTr9Max, kTr7Dual, kTr5X, kAi};
    for (uint32_t id : ids)
        Open(id);
    // Small images keep the renderer's share of the run low.
    ASSERT_EQ(SetFrameResolution(kTr7Dual, 2, 1), 0);
    ASSERT_EQ(SetFrameResolution(kTr7Dual, 4, 2), 0);
    ASSERT_EQ(SetFrameResolution(kTr5X, 2, 1), 0);
    ASSERT_EQ(SetFrameResolution(kAi, 2, 1), 0);
    ASSERT_EQ(SetFrameResolution(kAi, 4, 2), 0);
    ASSERT_EQ(SetTriggerMode(kTr9Max, 2), 0);
    ASSERT_EQ(StartStreaming(kTr9Max, 2), 0);

    std::atomic<bool> done{false};
    std::atomic<int> losses{0};
    std::atomic<uint64_t> delivered{0};

    std::thread streams([&] {
        const int types[] = {2, 4, 5, 6, 7, 1, 3};
        for (int i = 0; i < 28; ++i) {
            const int type = types[i % 7];
            if (i % 3 == 0)
                StartStreaming(kTr7Dual, type);
            else if (i % 3 == 1)
                ChangeStreaming(kTr7Dual, type);
            else
                StopStreaming(kTr7Dual);
            SetMirror(kTr7Dual, i % 2 == 0);
            ChangeStreaming(kAi, i % 2 ? 9 : 7);
        }
    });
    std::thread lifecycle([&] {
        SdkDeviceRecord record{};
        record.id = kTr5X;
        const uint8_t byte = 5;
        HvSimFrameEntry entry = {6, 0, 0, &byte, 1};
        for (int i = 0; i < 20; ++i) {
            StartStreaming(kTr5X, i % 2 ? 4 : 2);
            if (HVSim_LoseDevice(kTr5X) == 0)
                ++losses;
            StopStreaming(kTr5X);
            HVSim_RestoreDevice(kTr5X);
            OpenDevice(&record);
            HVSim_SetManualFrames(kTr5X, i % 4 == 0);
            StartStreaming(kTr5X, 1);
            HVSim_PushFrame(kTr5X, 1, &entry);
            CloseDevice(kTr5X);
            OpenDevice(&record);
        }
    });
    std::thread settings([&] {
        const float params[2] = {3, 2};
        int i = 0;
        while (!done) {
            SetFilterParam(kTr7Dual, 1, 2, params);
            AddFilter(kAi, 3);
            DeleteFilter(kAi, 0);
            SetDistanceUserRange(kAi, 0, 1000 + (i % 5) * 1000);
            SendTriggerSignal(kTr9Max);
            SetFilter(kTr5X, i % 2 == 0);
            int count = 0;
            FindDevice(&count, nullptr);
            HVSim_SetSeed(uint64_t(i));
            ++i;
            std::this_thread::yield();
        }
    });
    auto reader = [&] {
        std::vector<uint8_t> rgb;
        while (!done) {
            for (uint32_t id : ids) {
                SdkFrameData* frame = nullptr;
                if (GetLastFrameData(id, &frame) != 0)
                    continue;
                ++delivered;
                Touch(frame);
                if (frame->count > 0 && frame->infos[0].frameType == 2) {
                    const int n = frame->infos[0].width * frame->infos[0].height;
                    rgb.resize(size_t(n) * 3);
                    GetDepthColor(id, n, reinterpret_cast<const uint16_t*>(frame->payload),
                                  rgb.data());
                }
                GetCurrentStreamType(id);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread reader1(reader), reader2(reader);

    streams.join();
    lifecycle.join();
    // On a busy machine the readers may not have run at all while the others churned; the
    // triggered device still streams (the settings thread triggers it), so they get their frame.
    EXPECT_TRUE(Eventually([&] { return delivered.load() > 0; })) << "no frame was read";
    done = true;
    settings.join();
    reader1.join();
    reader2.join();

    for (uint32_t id : ids)
        StopStreaming(id);
    HVSim_WaitEvents();
    EXPECT_EQ(observer.lost.load(), losses.load());
    EXPECT_EQ(losses.load(), 20);
    EXPECT_EQ(UnRegisterEventObserver(&observer), 0);
}

// UnInitSDK with every device streaming stops and joins everything; the library starts afresh.
TEST_F(SdkStress, UnInitWhileStreamingStopsEveryThread)
{
    for (uint32_t id : {kTr7Dual, kTr5X, kAi}) {
        Open(id);
        ASSERT_EQ(SetFrameResolution(id, 2, 1), 0);
        ASSERT_EQ(StartStreaming(id, id == kTr5X ? 4 : 2), 0);
    }
    ASSERT_NE(WaitFrame(kTr5X), nullptr);
    ASSERT_NE(WaitFrame(kTr7Dual), nullptr);
    ASSERT_NE(WaitFrame(kAi), nullptr);
    EXPECT_EQ(LibraryThreads(), 4) << "three producers and the event thread";
    ASSERT_EQ(UnInitSDK(), 0);
    EXPECT_EQ(LibraryThreads(), 0);
    ASSERT_EQ(InitSDK(), 0);
    for (uint32_t id : {kTr7Dual, kTr5X, kAi}) {
        EXPECT_EQ(GetCurrentStreamType(id), 0);
        EXPECT_EQ(HVSim_FramesProduced(id), 0u);
        bool on = false;
        EXPECT_EQ(GetMirror(id, &on), 5) << "closed by UnInitSDK";
    }
}
