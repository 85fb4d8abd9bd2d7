// Frames: entries per stream type, pacing, triggers, hand-fed frames and the life of a record.
#include "SdkFixture.h"

#include <set>

using namespace sdktest;

namespace {

// One instantiation: a name used as the test suffix, the stream type given to StartStreaming, and
// the frame types its records must carry, in order.
struct EntryCase {
    const char* name;
    int stream;
    std::vector<int> entries;
};

class FrameEntries : public SdkTest, public testing::WithParamInterface<EntryCase> {};

// Wall-clock milliseconds since the epoch, used as the reference for the time-stamp entry below.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The AI camera streams every type; depth at 320x240 and colour at 640x480, so the sizes differ.
TEST_P(FrameEntries, EntriesSizesAndPayloadMatchTheStreamType)
{
    const EntryCase& c = GetParam();
    Open(kAi);
    // Depth at code 1 and colour at code 2 give the 320x240 and 640x480 sizes that the switch
    // below expects.
    ASSERT_EQ(SetFrameResolution(kAi, 2, 1), 0);
    ASSERT_EQ(SetFrameResolution(kAi, 4, 2), 0);
    ASSERT_EQ(StartStreaming(kAi, c.stream), 0);
    EXPECT_EQ(GetCurrentStreamType(kAi), c.stream);
    const SdkFrameData* frame = WaitFrame(kAi);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(EntryTypes(frame), c.entries);

    // Entries lie back to back in the payload in entry order. Each entry's offset is the sum of
    // the sizes before it, and the final sum must equal payloadBytes.
    uint64_t offset = 0;
    for (int i = 0; i < frame->count; ++i) {
        const SdkFrameInfo& info = frame->infos[i];
        SCOPED_TRACE(info.frameType);
        uint64_t bytes = 0;
        switch (info.frameType) {
        case 2:
        case 3:
            EXPECT_EQ(info.width, 320);
            EXPECT_EQ(info.height, 240);
            // Two bytes per pixel: 320 * 240 * 2 = 153600.
            bytes = 320 * 240 * 2;
            break;
        case 4:
            EXPECT_EQ(info.width, 640);
            EXPECT_EQ(info.height, 480);
            bytes = 640 * 480 * 2;  // YUYV
            break;
        case 5: {
            EXPECT_EQ(info.width, 0);
            EXPECT_EQ(info.height, 0);
            bytes = sizeof(AIDetectionList);
            // Copied out with memcpy, so nothing depends on the payload's alignment at this
            // offset.
            AIDetectionList list;
            std::memcpy(&list, frame->payload + offset, sizeof list);
            // Unary + promotes the fields to int, so gtest prints them as numbers even when they
            // are character-sized.
            ASSERT_GE(+list.count, 0);
            ASSERT_LE(+list.count, 64);
            for (int b = 0; b < list.count; ++b) {
                const AIDetectionBox& box = list.boxes[b];
                // Each label must have a terminating zero within its array.
                EXPECT_NE(std::memchr(box.label, 0, sizeof box.label), nullptr);
                EXPECT_LT(+box.x1, +box.x2);
                EXPECT_LT(+box.y1, +box.y2);
                EXPECT_GE(+box.x1, 0);
                EXPECT_GE(+box.y1, 0);
                // Boxes must fit inside the 640x480 colour image.
                EXPECT_LE(+box.x2, 640);
                EXPECT_LE(+box.y2, 480);
            }
            break;
        }
        case 6: {
            EXPECT_EQ(info.width, 0);
            EXPECT_EQ(info.height, 0);
            bytes = 8;
            uint64_t stamp = 0;
            std::memcpy(&stamp, frame->payload + offset, 8);
            // The 8-byte stamp must lie within a minute of the test's wall clock.
            EXPECT_NEAR(double(stamp), double(NowMs()), 60000.0);
            break;
        }
        default: ADD_FAILURE() << "unexpected entry";
        }
        offset += bytes;
    }
    EXPECT_EQ(frame->payloadBytes, offset);
}

// The last argument names each instance after its case, for example
// Streams/FrameEntries.EntriesSizesAndPayloadMatchTheStreamType/Rgbd.
INSTANTIATE_TEST_SUITE_P(
    Streams, FrameEntries,
    testing::Values(EntryCase{"Ir", 1, {3, 6}}, EntryCase{"Depth", 2, {2, 6}},
                    EntryCase{"Rgb", 3, {4, 6}}, EntryCase{"DepthIr", 4, {2, 3, 6}},
                    EntryCase{"DepthRgb", 5, {2, 4, 6}}, EntryCase{"DepthIrRgb", 6, {2, 3, 4, 6}},
                    EntryCase{"Rgbd", 7, {2, 4, 6}}, EntryCase{"RgbdAi", 9, {2, 4, 5, 6}}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

using SdkStreaming = SdkTest;

// The count of frames is bounded from above by the rate: the producer keeps a grid of one period
// and drops the frames whose time has passed, so however late it runs no two frames come closer
// than a period. Only "at least so many frames, eventually" is asked from below.
TEST_F(SdkStreaming, ContinuousFramesArePacedAndEachDeliveredOnce)
{
    Open(kTr5X);
    ASSERT_EQ(SetFrameResolution(kTr5X, 2, 1), 0);
    ASSERT_EQ(SetFrameRate(kTr5X, 10), 0);
    ASSERT_EQ(StartStreaming(kTr5X, 2), 0);
    // The first frame arrives before measuring starts, so the interval below covers a running
    // producer.
    ASSERT_NE(WaitFrame(kTr5X), nullptr);

    // The clock readings enclose the two counter readings, so every frame counted was made
    // between them.
    const auto start = std::chrono::steady_clock::now();
    const uint64_t produced0 = HVSim_FramesProduced(kTr5X);
    int delivered = 0;
    uint64_t lastStamp = 0;
    std::set<const uint8_t*> buffers;
    // Reads at most one frame per call. Polling ends once at least five frames have been produced
    // and two delivered since produced0.
    const auto poll = [&] {
        SdkFrameData* frame = nullptr;
        if (GetLastFrameData(kTr5X, &frame) == 0) {
            ++delivered;
            uint64_t stamp = 0;
            // The last 8 bytes are the stamp entry that ends each automatic record. A stamp not
            // above the previous one means the same frame was handed out again.
            std::memcpy(&stamp, frame->payload + frame->payloadBytes - 8, 8);
            EXPECT_GT(stamp, lastStamp) << "a frame delivered twice";
            lastStamp = stamp;
            buffers.insert(frame->payload);
        }
        return HVSim_FramesProduced(kTr5X) - produced0 >= 5 && delivered >= 2;
    };
    EXPECT_TRUE(Eventually(poll)) << "frames keep coming";
    const uint64_t produced = HVSim_FramesProduced(kTr5X) - produced0;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // One frame may have been under way at the first reading, one more starts a period later.
    EXPECT_LE(produced, uint64_t(10 * elapsed.count() + 2));
    // Each read takes a distinct frame. The one made before produced0 may also be read, hence + 1.
    EXPECT_LE(uint64_t(delivered), produced + 1);
    // A stream that allocated per frame would show more addresses here; only a build with
    // AddressSanitizer tells for sure, since its quarantine keeps a freed address from coming
    // straight back.
    EXPECT_LE(buffers.size(), 3u) << "a settled stream reuses its three buffers";
}

TEST_F(SdkStreaming, ResolutionsAreLatchedAtStartAndChange)
{
    Open(kAi);
    ASSERT_EQ(SetFrameResolution(kAi, 2, 1), 0);
    ASSERT_EQ(StartStreaming(kAi, 2), 0);
    const SdkFrameData* frame = WaitFrame(kAi);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->infos[0].width, 320);
    // The new depth code is stored, but the running stream keeps the resolution it started with.
    ASSERT_EQ(SetFrameResolution(kAi, 2, 2), 0);
    frame = WaitFrame(kAi);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->infos[0].width, 320) << "a resolution takes effect at the next change";
    // ChangeStreaming picks up the stored code, so depth becomes 640 wide and the IR entry takes
    // the depth size.
    ASSERT_EQ(ChangeStreaming(kAi, 4), 0);
    frame = WaitFrame(kAi);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(EntryTypes(frame), (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(frame->infos[0].width, 640);
    EXPECT_EQ(frame->infos[1].width, 640) << "IR has the depth resolution";
    EXPECT_EQ(frame->infos[1].height, 480);
}

TEST_F(SdkStreaming, UserRangeBoundsTheDeliveredDepth)
{
    Open(kTr5X);
    ASSERT_EQ(SetFrameResolution(kTr5X, 2, 1), 0);
    // Filtering is switched off before streaming, so the filter chain plays no part in the depth
    // values compared.
    ASSERT_EQ(SetFilter(kTr5X, false), 0);
    ASSERT_EQ(StartStreaming(kTr5X, 2), 0);
    auto range = [&](uint16_t* lo, uint16_t* hi) {
        const SdkFrameData* frame = WaitFrame(kTr5X);
        ASSERT_NE(frame, nullptr);
        const uint16_t* depth = reinterpret_cast<const uint16_t*>(frame->payload);
        *lo = 65535;
        *hi = 0;
        // Zero pixels carry no depth and are skipped. On a frame with no other value, lo stays
        // 65535 and hi stays 0.
        for (int i = 0; i < 320 * 240; ++i) {
            if (depth[i] == 0)
                continue;
            *lo = std::min(*lo, depth[i]);
            *hi = std::max(*hi, depth[i]);
        }
    };
    uint16_t lo = 0, hi = 0;
    range(&lo, &hi);
    // A spread above 100 keeps the middle half at least 50 wide.
    ASSERT_LT(lo + 100, hi) << "the scene spans some depth";
    // The middle half of what the scene shows.
    const int min = lo + (hi - lo) / 4, max = hi - (hi - lo) / 4;
    ASSERT_EQ(SetDistanceUserRange(kTr5X, min, max), 0);
    // Discards one frame, which may predate the new range.
    WaitFrame(kTr5X);  // may have been rendered before the change
    range(&lo, &hi);
    EXPECT_GE(lo, min);
    EXPECT_LE(hi, max);
}

TEST_F(SdkStreaming, TriggerModesMakeExactlyOneFramePerTrigger)
{
    Open(kTr9Max);
    // Mode 2 takes SendTriggerSignal and refuses HVSim_HardwareTrigger. Mode 1 below is the
    // reverse, and mode 0 refuses SendTriggerSignal.
    ASSERT_EQ(SetTriggerMode(kTr9Max, 2), 0);
    EXPECT_EQ(SendTriggerSignal(kTr9Max), 6) << "not streaming";
    ASSERT_EQ(StartStreaming(kTr9Max, 2), 0);
    SdkFrameData* frame = nullptr;
    // Before any trigger there is no frame, and the read returns 9 at once.
    EXPECT_EQ(GetLastFrameData(kTr9Max, &frame), 9);
    EXPECT_EQ(HVSim_HardwareTrigger(kTr9Max), 6) << "software mode";
    // Three back-to-back triggers make exactly three frames. The read below gets only the latest,
    // once.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(SendTriggerSignal(kTr9Max), 0);
    ASSERT_TRUE(WaitProduced(kTr9Max, 3));
    EXPECT_EQ(GetLastFrameData(kTr9Max, &frame), 0);
    EXPECT_EQ(GetLastFrameData(kTr9Max, &frame), 9);
    EXPECT_EQ(HVSim_FramesProduced(kTr9Max), 3u);

    ASSERT_EQ(SetTriggerMode(kTr9Max, 1), 0);
    EXPECT_EQ(SendTriggerSignal(kTr9Max), 6) << "hardware mode";
    ASSERT_EQ(HVSim_HardwareTrigger(kTr9Max), 0);
    ASSERT_NE(WaitFrame(kTr9Max), nullptr);
    // The one hardware trigger adds exactly one frame: 3 becomes 4.
    EXPECT_EQ(HVSim_FramesProduced(kTr9Max), 4u);

    ASSERT_EQ(SetTriggerMode(kTr9Max, 0), 0);
    EXPECT_EQ(SendTriggerSignal(kTr9Max), 6) << "continuous mode";
    EXPECT_NE(WaitFrame(kTr9Max), nullptr);
    int mode = -1;
    ASSERT_EQ(GetTriggerMode(kTr9Max, &mode), 0);
    EXPECT_EQ(mode, 0);

    // Only TR9MAX offers modes 1 and 2.
    Open(kTr7Dual);
    // kTr7Dual accepts mode 0. It refuses 1 and 2 with 7 and the values 3 and -1 with 3.
    EXPECT_EQ(SetTriggerMode(kTr7Dual, 0), 0);
    EXPECT_EQ(SetTriggerMode(kTr7Dual, 1), 7);
    EXPECT_EQ(SetTriggerMode(kTr7Dual, 2), 7);
    EXPECT_EQ(SetTriggerMode(kTr7Dual, 3), 3);
    EXPECT_EQ(SetTriggerMode(kTr7Dual, -1), 3);
}

TEST_F(SdkStreaming, HandFedFramesAreCopiedVerbatimAndDeliveredOnce)
{
    Open(kTr7Dual);
    ASSERT_EQ(HVSim_SetManualFrames(kTr7Dual, true), 0);
    const uint8_t a[6] = {1, 2, 3, 4, 5, 6};
    const uint8_t b[3] = {7, 8, 9};
    // Fields in order: frame type, width, height, data, byte count. The middle entry has no data
    // and a count of 0, which is accepted.
    HvSimFrameEntry malformed[3] = {{2, 640, 480, a, 6}, {77, -1, 5, nullptr, 0}, {4, 3, 1, b, 3}};
    EXPECT_EQ(HVSim_PushFrame(kTr7Dual, 3, malformed), 6) << "not streaming";
    ASSERT_EQ(StartStreaming(kTr7Dual, 5), 0);
    SdkFrameData* frame = nullptr;
    EXPECT_EQ(GetLastFrameData(kTr7Dual, &frame), 9);

    // A depth entry that claims more than it carries, an unknown type with a negative width, a
    // colour entry of odd width, no time stamp: all delivered exactly as given.
    ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 3, malformed), 0);
    ASSERT_EQ(GetLastFrameData(kTr7Dual, &frame), 0);
    ASSERT_EQ(frame->count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame->infos[i].frameType, malformed[i].frameType);
        EXPECT_EQ(frame->infos[i].width, malformed[i].width);
        EXPECT_EQ(frame->infos[i].height, malformed[i].height);
    }
    // 6 + 0 + 3 = 9 bytes, the entries' data joined in order with nothing added, not even a stamp.
    ASSERT_EQ(frame->payloadBytes, 9u);
    EXPECT_EQ(std::vector<uint8_t>(frame->payload, frame->payload + 9),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(GetLastFrameData(kTr7Dual, &frame), 9) << "each frame once";

    // The latest push wins when the earlier one was not read.
    const uint8_t first = 0xAA, second = 0xBB;
    // A one-byte type-6 entry, pushed twice with different data before any read.
    HvSimFrameEntry one = {6, 0, 0, &first, 1};
    ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 1, &one), 0);
    one.data = &second;
    ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 1, &one), 0);
    ASSERT_EQ(GetLastFrameData(kTr7Dual, &frame), 0);
    EXPECT_EQ(frame->payload[0], 0xBB);
    EXPECT_EQ(GetLastFrameData(kTr7Dual, &frame), 9);

    // An empty push still makes a record with no entries and no payload. With the three accepted
    // pushes above, four frames are counted; the push refused before streaming does not count.
    ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 0, nullptr), 0);
    ASSERT_EQ(GetLastFrameData(kTr7Dual, &frame), 0);
    EXPECT_EQ(frame->count, 0);
    EXPECT_EQ(frame->payloadBytes, 0u);
    EXPECT_EQ(HVSim_FramesProduced(kTr7Dual), 4u);

    // Bad pushes are refused and deliver nothing.
    HvSimFrameEntry noData = {2, 2, 2, nullptr, 8};
    // Refused with 3: a null data pointer with a nonzero byte count, entry counts of -1 and 65,
    // and a null entry array. An unknown device gets 4.
    EXPECT_EQ(HVSim_PushFrame(kTr7Dual, 1, &noData), 3);
    EXPECT_EQ(HVSim_PushFrame(kTr7Dual, -1, malformed), 3);
    EXPECT_EQ(HVSim_PushFrame(kTr7Dual, 65, malformed), 3);
    EXPECT_EQ(HVSim_PushFrame(kTr7Dual, 1, nullptr), 3);
    EXPECT_EQ(HVSim_PushFrame(kUnknown, 1, malformed), 4);
    EXPECT_EQ(GetLastFrameData(kTr7Dual, &frame), 9);
    ASSERT_EQ(HVSim_SetManualFrames(kTr7Dual, false), 0);
    EXPECT_EQ(HVSim_PushFrame(kTr7Dual, 1, malformed), 6) << "automatic frames";
    // Without an output pointer the read is refused with 3.
    EXPECT_EQ(GetLastFrameData(kTr7Dual, nullptr), 3);
}

// The record handed out stays untouched by later frames, stop, close and loss of the device, and
// a settled stream reuses its three buffers.
TEST_F(SdkStreaming, HandedOutRecordStaysValidAndBuffersAreReused)
{
    Open(kTr7Dual);
    ASSERT_EQ(HVSim_SetManualFrames(kTr7Dual, true), 0);
    ASSERT_EQ(StartStreaming(kTr7Dual, 2), 0);
    std::vector<uint8_t> pattern(4096, 0x11);
    // A 4096-byte depth entry of 0x11. The later frames are type 3 and 0x22, so any overwrite of
    // the held record would show.
    HvSimFrameEntry entry = {2, 32, 64, pattern.data(), pattern.size()};
    ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 1, &entry), 0);
    SdkFrameData* held = nullptr;
    ASSERT_EQ(GetLastFrameData(kTr7Dual, &held), 0);
    // A shallow copy that keeps the infos pointer for comparison, not the entries themselves.
    const SdkFrameData copy = *held;

    std::vector<uint8_t> other(8192, 0x22);
    HvSimFrameEntry later = {3, 64, 64, other.data(), other.size()};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 1, &later), 0);
    auto unchanged = [&] {
        EXPECT_EQ(held->count, 1);
        // Compares addresses: the held record must still point at the same entries.
        EXPECT_EQ(+held->infos, +copy.infos);
        EXPECT_EQ(held->infos[0].frameType, 2);
        EXPECT_EQ(held->payloadBytes, 4096u);
        EXPECT_EQ(std::vector<uint8_t>(held->payload, held->payload + 4096), pattern);
    };
    unchanged();
    ASSERT_EQ(StopStreaming(kTr7Dual), 0);
    unchanged();
    ASSERT_EQ(CloseDevice(kTr7Dual), 0);
    unchanged();
    Open(kTr7Dual);
    ASSERT_EQ(StartStreaming(kTr7Dual, 2), 0);
    // Loss while streaming is the last case to check. Restoring the device lets it be opened again
    // below.
    ASSERT_EQ(HVSim_LoseDevice(kTr7Dual), 0);
    unchanged();
    ASSERT_EQ(HVSim_RestoreDevice(kTr7Dual), 0);

    Open(kTr7Dual);
    ASSERT_EQ(StartStreaming(kTr7Dual, 2), 0);
    std::set<const void*> buffers;
    // Twelve push-and-read rounds. With three slots, each holding an entries array and a payload,
    // at most six distinct addresses appear.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(HVSim_PushFrame(kTr7Dual, 1, &later), 0);
        SdkFrameData* frame = nullptr;
        ASSERT_EQ(GetLastFrameData(kTr7Dual, &frame), 0);
        buffers.insert(frame->payload);
        buffers.insert(frame->infos);
    }
    EXPECT_LE(buffers.size(), 6u) << "three slots, each with its entries and payload";
}

TEST_F(SdkStreaming, StoppedLostAndIdleDevicesDeliverNothing)
{
    Open(kTr5X);
    SdkFrameData* frame = nullptr;
    // Opened but never streamed gives 6, not the 9 of a stream with no frame yet.
    EXPECT_EQ(GetLastFrameData(kTr5X, &frame), 6) << "idle";
    ASSERT_EQ(HVSim_SetManualFrames(kTr5X, true), 0);
    ASSERT_EQ(ChangeStreaming(kTr5X, 4), 0) << "a change on an idle device starts it";
    EXPECT_EQ(GetCurrentStreamType(kTr5X), 4);
    const uint8_t byte = 1;
    HvSimFrameEntry entry = {6, 0, 0, &byte, 1};
    ASSERT_EQ(HVSim_PushFrame(kTr5X, 1, &entry), 0);
    ASSERT_EQ(StopStreaming(kTr5X), 0);
    // Stopping drops the unread frame, and the read gives 6 as on an idle device.
    EXPECT_EQ(GetLastFrameData(kTr5X, &frame), 6) << "an unread frame goes with the stream";
    ASSERT_EQ(StartStreaming(kTr5X, 2), 0);
    // After the restart the read gives 9 and sets frame to null.
    EXPECT_EQ(GetLastFrameData(kTr5X, &frame), 9) << "nor does it come back on restart";
    EXPECT_EQ(frame, nullptr);
}
