// Frame records in, frame sets out: per stream type which kinds exist, their sizes and their
// samples (checked against the library's own computations on the same input), on-demand kinds
// only when asked for, and malformed records handled without reading out of bounds.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FrameProcessingTestSupport.h"

using namespace pipeline_test;

namespace {

// Depth and IR entries are 64 x 48 and colour entries 128 x 96, so the size checks can tell these
// apart from each other and from the RGB-D output.
constexpr int32_t kDepthW = 64;
constexpr int32_t kDepthH = 48;
constexpr int32_t kColourW = 128;
constexpr int32_t kColourH = 96;
constexpr int32_t kOutW = 320;  // RGB-D output, resolution code 1
constexpr int32_t kOutH = 240;
// A time stamp that must arrive unchanged in the frame set.
constexpr uint64_t kStamp = 1700000000123ull;
constexpr size_t kDepthPixels = size_t(kDepthW) * kDepthH;
constexpr size_t kOutPixels = size_t(kOutW) * kOutH;

// Flags combined in StreamCase::entries to choose which entries the hand-made record holds.
enum EntryBits : unsigned { DEPTH = 1, IR = 2, COLOUR = 4, AI = 8 };

struct StreamCase {
    const char* name;
    StreamType type;
    std::vector<ObserverType> observers;
    unsigned entries;     // what the library delivers for the stream type
    std::set<int> kinds;  // what the set holds afterwards
};

// What the library delivers per stream type, with the observers of the views that show it.
const std::vector<StreamCase> kStreamCases = {
    {"DepthImage", STREAM_DEPTH, {OBSERVER_DEPTH_IMAGE}, DEPTH, {1, 2}},
    {"DepthCloudAlsoMakesColourMap", STREAM_DEPTH, {OBSERVER_DEPTH_POINTCLOUD}, DEPTH, {1, 2, 3}},
    {"DepthForIrViewOnlyCopies", STREAM_DEPTH, {OBSERVER_IR}, DEPTH, {1}},
    {"DepthIr", STREAM_DEPTHIR, {OBSERVER_IR}, DEPTH | IR, {1, 4}},
    {"Rgb", STREAM_RGB, {OBSERVER_RGB}, COLOUR, {5}},
    {"DepthRgb", STREAM_DEPTHRGB, {OBSERVER_DEPTH_IMAGE, OBSERVER_RGB}, DEPTH | COLOUR, {1, 2, 5}},
    {"DepthIrRgbPlainViews",
     STREAM_DEPTHIRRGB,
     {OBSERVER_IR, OBSERVER_RGB},
     DEPTH | IR | COLOUR,
     {1, 4, 5}},
    {"DepthIrRgbAllViews",
     STREAM_DEPTHIRRGB,
     {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR, OBSERVER_RGB},
     DEPTH | IR | COLOUR,
     {1, 2, 3, 4, 5}},
    {"RgbdImage", STREAM_RGBD, {OBSERVER_RGBD_IMAGE}, DEPTH | COLOUR, {6, 7, 9}},
    {"RgbdCloud", STREAM_RGBD, {OBSERVER_RGBD_POINTCLOUD}, DEPTH | COLOUR, {6, 8, 9}},
    {"RgbdReadout", STREAM_RGBD, {OBSERVER_RGBD_RGB}, DEPTH | COLOUR, {6, 9}},
    {"RgbdBoth",
     STREAM_RGBD,
     {OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD},
     DEPTH | COLOUR,
     {6, 7, 8, 9}},
    {"RgbdAi", STREAM_RGBDAI, {OBSERVER_RGB_AI}, DEPTH | COLOUR | AI, {6, 9, 10}},
    {"RgbdAiAllViews",
     STREAM_RGBDAI,
     {OBSERVER_RGB_AI, OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD},
     DEPTH | COLOUR | AI,
     {6, 7, 8, 9, 10}},
};

std::set<int> Kinds(const std::map<int, FrameRecorder::Item>& items)
{
    std::set<int> kinds;
    for (const auto& item : items)
        kinds.insert(item.first);
    return kinds;
}

// The expected colour map, made by the library's own GetDepthColor on the same samples.
std::vector<uint8_t> ColourMap(const uint16_t* depth, size_t pixels)
{
    std::vector<uint8_t> rgb(pixels * 3);
    EXPECT_EQ(
        GetDepthColor(ControllerFixture::kDevice, static_cast<int>(pixels), depth, rgb.data()), 0);
    return rgb;
}

// The cloud layout of the frame set: x, y, z of the library's points, then the colours scaled.
std::vector<uint8_t> Cloud(const uint16_t* depth, int32_t w, int32_t h, const uint8_t* rgb,
                           bool rgbdScale)
{
    const size_t n = size_t(w) * h;
    std::vector<XyzPoint> points(n);
    EXPECT_EQ(GetDepthPointCloud(ControllerFixture::kDevice, w, h, depth, points.data(), false), 0);
    std::vector<float> cloud(n * 6);
    for (size_t i = 0; i < n; ++i) {
        cloud[6 * i] = points[i].x;
        cloud[6 * i + 1] = points[i].y;
        cloud[6 * i + 2] = points[i].z;
        // The RGB-D path multiplies each colour byte by a float constant, while the other path
        // divides by 255.0 in double before narrowing. The expected cloud reproduces each form so
        // the bytes compare exactly.
        for (size_t c = 0; c < 3; ++c)
            cloud[6 * i + 3 + c] = rgbdScale ? static_cast<float>(rgb[3 * i + c]) * 0.003921569f
                                             : static_cast<float>(rgb[3 * i + c] / 255.0);
    }
    return Bytes(cloud);
}

class FrameProcessingTableTest : public ControllerFixture,
                                 public ::testing::WithParamInterface<StreamCase> {};

}  // namespace

TEST_P(FrameProcessingTableTest, MakesTheKindsOfTheStreamAndViews)
{
    const StreamCase& c = GetParam();
    // The output size is set before the stream starts, so RGB-D kinds 6 to 9 come out 320 x 240.
    SetRgbdOutput(kOutW, kOutH, 1);
    // Observers are registered first because the requested kinds, the union over them, decide
    // which kinds are made.
    for (ObserverType type : c.observers)
        Watch(type);
    Stream(c.type);

    // Distinct seeds make depth, IR and colour differ, so an item filled from the wrong entry
    // fails its comparison.
    const std::vector<uint16_t> depth = TestSamples(kDepthW, kDepthH, 1);
    const std::vector<uint16_t> ir = TestSamples(kDepthW, kDepthH, 2);
    const std::vector<uint8_t> yuyv = TestYuyv(kColourW, kColourH, 3);
    const AIDetectionList ai = TestDetections(3);
    HandFrame frame;
    if (c.entries & DEPTH)
        frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, depth);
    if (c.entries & IR)
        frame.Add(HV_FRAME_IR, kDepthW, kDepthH, ir);
    if (c.entries & COLOUR)
        frame.Add(HV_FRAME_COLOR, kColourW, kColourH, yuyv);
    if (c.entries & AI)
        frame.Add(HV_FRAME_AI, 0, 0, &ai, sizeof ai);
    // The time stamp entry always comes last in the record.
    frame.AddTimestamp(kStamp);

    // Called directly on the test thread. The checks that follow without waiting show the set is
    // dispatched before the call returns.
    m_control->ProcessFrameData(kDevice, frame.Record());

    ASSERT_EQ(m_recorder.Calls(), 1);  // one call per set, whatever the number of types
    EXPECT_EQ(m_recorder.Timestamp(), kStamp);
    const std::map<int, FrameRecorder::Item> items = m_recorder.Items();
    ASSERT_EQ(Kinds(items), c.kinds);

    // Sizes: depth-sized kinds 1 to 4, colour-sized 5, output-sized 6 to 9, kind 10 0 x 0.
    for (const auto& entry : items) {
        const int kind = entry.first;
        const FrameRecorder::Item& item = entry.second;
        // For example, kind 3 is 64 x 48, kind 5 is 128 x 96, kind 8 is 320 x 240, and kind 10,
        // the detection block, is 0 x 0.
        const int32_t w = kind <= 4 ? kDepthW : kind == 5 ? kColourW : kind == 10 ? 0 : kOutW;
        const int32_t h = kind <= 4 ? kDepthH : kind == 5 ? kColourH : kind == 10 ? 0 : kOutH;
        EXPECT_EQ(item.width, w) << "kind " << kind;
        EXPECT_EQ(item.height, h) << "kind " << kind;
    }

    // Samples, against the library's and OpenCV's results on the same input.
    if (items.count(1)) {
        EXPECT_EQ(items.at(1).bytes, Bytes(depth));
    }
    if (items.count(2)) {
        EXPECT_EQ(items.at(2).bytes, ColourMap(depth.data(), kDepthPixels));
    }
    if (items.count(3)) {
        // The depth cloud takes its colours from the colour map of the same samples, without the
        // RGB-D scaling.
        EXPECT_EQ(items.at(3).bytes, Cloud(depth.data(), kDepthW, kDepthH,
                                           ColourMap(depth.data(), kDepthPixels).data(), false));
    }
    if (items.count(4)) {
        EXPECT_EQ(items.at(4).bytes, Bytes(ir));
    }
    if (items.count(5)) {
        cv::Mat rgb;
        // cv::Mat only wraps the bytes and does not write them; the const_cast just fits its
        // constructor.
        cv::cvtColor(cv::Mat(kColourH, kColourW, CV_8UC2, const_cast<uint8_t*>(yuyv.data())), rgb,
                     cv::COLOR_YUV2RGB_YUYV);
        EXPECT_EQ(items.at(5).bytes, std::vector<uint8_t>(rgb.data, rgb.data + rgb.total() * 3));
    }
    if (items.count(6)) {
        std::vector<uint16_t> aligned(kOutPixels);
        std::vector<uint8_t> alignedRgb(kOutPixels * 3);
        // Kind 9 is read with at() here because every case in the table that makes kind 6 also
        // makes kind 9.
        ASSERT_EQ(GetRGBD(kDevice, kDepthW, kDepthH, depth.data(), kColourW, kColourH, yuyv.data(),
                          kOutW, kOutH, aligned.data(), alignedRgb.data(), true),
                  0);
        EXPECT_EQ(items.at(6).bytes, Bytes(aligned));
        EXPECT_EQ(items.at(9).bytes, alignedRgb);
        if (items.count(7)) {
            EXPECT_EQ(items.at(7).bytes, ColourMap(aligned.data(), kOutPixels));
        }
        if (items.count(8)) {
            // The RGB-D cloud takes its colours from the aligned RGB and uses the RGB-D scaling.
            EXPECT_EQ(items.at(8).bytes,
                      Cloud(aligned.data(), kOutW, kOutH, alignedRgb.data(), true));
        }
    }
    if (items.count(10)) {
        const std::vector<uint8_t>& block = items.at(10).bytes;
        // The whole detection block passes through byte for byte.
        ASSERT_EQ(block.size(), sizeof(AIDetectionList));
        EXPECT_EQ(std::memcmp(block.data(), &ai, sizeof ai), 0);
    }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Streams, FrameProcessingTableTest, ::testing::ValuesIn(kStreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

// Malformed records: each is read only within its payload (AddressSanitizer checks that the
// exact-size payload is never overrun); what is valid in them is still used.
namespace {

// timestamp is the frame set's time stamp afterwards; 0 means no time stamp entry was used.
struct MalformedCase {
    const char* name;
    StreamType type;
    std::vector<ObserverType> observers;
    std::function<const SdkFrameData*(HandFrame&)> build;
    std::set<int> kinds;
    uint64_t timestamp;
};

// Built at namespace scope so the capture-free lambdas of the table can use them.
const std::vector<uint16_t> kDepth = TestSamples(kDepthW, kDepthH, 1);
const std::vector<uint16_t> kIr = TestSamples(kDepthW, kDepthH, 2);
const std::vector<uint8_t> kYuyv = TestYuyv(kColourW, kColourH, 3);

const std::vector<MalformedCase> kMalformedCases = {
    {"AtMostSixteenEntries",
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     [](HandFrame& f) {
         // Twenty time stamps, 1 to 20. The expected 16 shows that only the first sixteen entries
         // are read, the last of them setting the time stamp.
         for (uint64_t i = 1; i <= 20; ++i)
             f.AddTimestamp(i);
         return f.Record();
     },
     {},
     16},
    {"EntryLongerThanPayload",
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     [](HandFrame& f) {
         f.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth).AddTimestamp(kStamp);
         // The claimed payload ends one byte before the depth samples do. Neither the depth entry
         // nor the time stamp after it is used, leaving no kinds and a time stamp of 0.
         return f.Record(std::nullopt, kDepthPixels * 2 - 1);
     },
     {},
     0},
    {"NegativeWidthSkipped",
     STREAM_DEPTHIR,
     {OBSERVER_IR},
     [](HandFrame& f) {
         // The depth entry has a negative width and no bytes, and is skipped without taking
         // payload. The IR entry and the time stamp behind it are still read, giving kind 4 and
         // kStamp.
         f.Add(HV_FRAME_DEPTH, -kDepthW, kDepthH, nullptr, 0)
             .Add(HV_FRAME_IR, kDepthW, kDepthH, kIr)
             .AddTimestamp(kStamp);
         return f.Record();
     },
     {4},
     kStamp},
    {"ZeroHeightSkipped",
     STREAM_DEPTHIR,
     {OBSERVER_IR},
     [](HandFrame& f) {
         // A zero height is handled like the negative width: skipped, with IR and the time stamp
         // still read.
         f.Add(HV_FRAME_DEPTH, kDepthW, 0, nullptr, 0)
             .Add(HV_FRAME_IR, kDepthW, kDepthH, kIr)
             .AddTimestamp(kStamp);
         return f.Record();
     },
     {4},
     kStamp},
    {"AbsurdSizeSkippedAndLaterEntriesOutside",
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     [](HandFrame& f) {
         // The 5000 x 5000 entry is skipped. The time stamp after it lies outside the eight-byte
         // payload, so it stays 0.
         f.Add(HV_FRAME_DEPTH, 5000, 5000, nullptr, 0).AddTimestamp(kStamp);
         return f.Record();
     },
     {},
     0},
    {"OddColourWidthSkipped",
     STREAM_RGB,
     {OBSERVER_RGB},
     [](HandFrame& f) {
         // A width of 127 cannot form YUYV pixel pairs, so no RGB item is made. The time stamp
         // after its 127 x 96 x 2 bytes is still read.
         const std::vector<uint8_t> odd = TestYuyv(kColourW - 1, kColourH, 3);
         f.Add(HV_FRAME_COLOR, kColourW - 1, kColourH, odd).AddTimestamp(kStamp);
         return f.Record();
     },
     {},
     kStamp},
    {"ColourCutShort",
     STREAM_DEPTHIRRGB,
     {OBSERVER_IR, OBSERVER_RGB},
     [](HandFrame& f) {
         f.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth)
             .Add(HV_FRAME_IR, kDepthW, kDepthH, kIr)
             .Add(HV_FRAME_COLOR, kColourW, kColourH, kYuyv);
         // Depth and IR take kDepthPixels x 4 bytes and lie inside the payload. The colour entry
         // is cut two bytes short and dropped, leaving kinds 1 and 4.
         return f.Record(std::nullopt, kDepthPixels * 4 + kYuyv.size() - 2);
     },
     {1, 4},
     0},
    {"NegativeCount",
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     [](HandFrame& f) {
         f.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth).AddTimestamp(kStamp);
         // A count of -1 reads no entries at all.
         return f.Record(-1);
     },
     {},
     0},
    {"UnknownTypeCarriesNoPayload",
     STREAM_DEPTH,
     {OBSERVER_IR},
     [](HandFrame& f) {
         // An entry of unknown type 9 claims 640 x 480 but contributes no bytes. The depth entry
         // after it is still read from the payload's start.
         f.Add(9, 640, 480, nullptr, 0).Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth);
         return f.Record();
     },
     {1},
     0},
    {"RgbdWithoutColourDispatchesUnchanged",
     STREAM_RGBD,
     {OBSERVER_RGBD_IMAGE},
     [](HandFrame& f) {
         // An RGB-D stream without a colour entry makes no kinds but still dispatches, with the
         // time stamp.
         f.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth).AddTimestamp(kStamp);
         return f.Record();
     },
     {},
     kStamp},
    {"NullRecord", STREAM_DEPTH, {OBSERVER_DEPTH_IMAGE}, [](HandFrame&) { return nullptr; }, {}, 0},
};

class MalformedFrameTest : public ControllerFixture,
                           public ::testing::WithParamInterface<MalformedCase> {};

}  // namespace

TEST_P(MalformedFrameTest, UsesOnlyWhatLiesInsideThePayload)
{
    const MalformedCase& c = GetParam();
    for (ObserverType type : c.observers)
        Watch(type);
    Stream(c.type);
    HandFrame frame;
    // The HandFrame outlives the call, so the record it returns stays valid during processing.
    m_control->ProcessFrameData(kDevice, c.build(frame));
    // Even an unusable or null record reaches the observer exactly once.
    EXPECT_EQ(m_recorder.Calls(), 1);
    EXPECT_EQ(Kinds(m_recorder.Items()), c.kinds);
    EXPECT_EQ(m_recorder.Timestamp(), c.timestamp);
}

INSTANTIATE_TEST_SUITE_P(Records, MalformedFrameTest, ::testing::ValuesIn(kMalformedCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                             return std::string(info.param.name);
                         });

using FrameProcessingTest = ControllerFixture;

TEST_F(FrameProcessingTest, DeviceWithoutObserverIsIgnoredAndWithoutStreamTypeOnlyDispatched)
{
    FrameRecorder other;
    // Id 257 is never opened by this fixture, and its observer must not see kDevice's frame.
    m_control->RegisterObserver(257, OBSERVER_DEPTH_IMAGE, &other);  // another device's view
    HandFrame frame;
    frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth).AddTimestamp(kStamp);

    Stream(STREAM_DEPTH);
    m_control->ProcessFrameData(kDevice, frame.Record());
    EXPECT_EQ(other.Calls(), 0);
    m_control->UnregisterObserver(257, OBSERVER_DEPTH_IMAGE, &other);

    // Observers but no recorded stream type (the stream was stopped): dispatched as it is.
    Watch(OBSERVER_DEPTH_IMAGE);
    // Stopping clears the recorded stream type. The set is then dispatched with no items but with
    // the record's time stamp.
    ASSERT_EQ(m_control->StopStreaming(kDevice), EC_SUCCESS);
    m_control->ProcessFrameData(kDevice, frame.Record());
    EXPECT_EQ(m_recorder.Calls(), 1);
    EXPECT_TRUE(m_recorder.Items().empty());
    EXPECT_EQ(m_recorder.Timestamp(), kStamp);
}

// A size change replaces the items' buffers on the first frame of the new size; a frame without
// a time stamp keeps the previous one.
TEST_F(FrameProcessingTest, ResolutionChangeResizesItemsAndTimestampPersists)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTH);
    HandFrame large;
    large.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth).AddTimestamp(kStamp);
    m_control->ProcessFrameData(kDevice, large.Record());

    const std::vector<uint16_t> small = TestSamples(kDepthW / 2, kDepthH / 2, 5);
    HandFrame next;
    // The smaller frame carries no time stamp entry.
    next.Add(HV_FRAME_DEPTH, kDepthW / 2, kDepthH / 2, small);
    m_control->ProcessFrameData(kDevice, next.Record());

    const auto items = m_recorder.Items();
    // Both kinds now report 32 x 24 and hold the small frame's samples.
    ASSERT_EQ(Kinds(items), (std::set<int>{1, 2}));
    EXPECT_EQ(items.at(1).width, kDepthW / 2);
    EXPECT_EQ(items.at(1).height, kDepthH / 2);
    EXPECT_EQ(items.at(1).bytes, Bytes(small));
    EXPECT_EQ(items.at(2).bytes, ColourMap(small.data(), small.size()));
    EXPECT_EQ(m_recorder.Timestamp(), kStamp);
}

// With undistortion on, kinds 1 and 2 show the undistorted depth while the cloud is still coloured
// from the raw samples.
TEST_F(FrameProcessingTest, UndistortedCopyAndCloudColouredFromRawSamples)
{
    ASSERT_EQ(m_control->SetUndistort(kDevice, true), EC_SUCCESS);
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_DEPTH_POINTCLOUD);
    Stream(STREAM_DEPTH);
    HandFrame frame;
    frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth);
    m_control->ProcessFrameData(kDevice, frame.Record());

    std::vector<uint16_t> undistorted(kDepthPixels);
    ASSERT_EQ(Undistort(kDevice, kDepth.data(), kDepthW, kDepthH, true, undistorted.data()), 0);
    // If undistortion left the samples unchanged, raw and undistorted results could not be told
    // apart.
    ASSERT_NE(undistorted, kDepth);
    const auto items = m_recorder.Items();
    EXPECT_EQ(items.at(1).bytes, Bytes(undistorted));
    EXPECT_EQ(items.at(2).bytes, ColourMap(undistorted.data(), kDepthPixels));
    // The cloud matches the raw samples and their colour map, not the undistorted ones.
    EXPECT_EQ(items.at(3).bytes, Cloud(kDepth.data(), kDepthW, kDepthH,
                                       ColourMap(kDepth.data(), kDepthPixels).data(), false));
}

// Detection boxes: a failed fusion keeps the previous frame's boxes with the previous image; a
// frame without a detection entry has none.
TEST_F(FrameProcessingTest, DetectionBlockFollowsTheFusedImage)
{
    SetRgbdOutput(kOutW, kOutH, 1);
    Watch(OBSERVER_RGB_AI);
    Stream(STREAM_RGBDAI);
    auto boxes = [&] {
        // at() throws if kind 10 is missing, so each call also requires the detection block to
        // exist.
        const std::vector<uint8_t> block = m_recorder.Items().at(10).bytes;
        AIDetectionList list;
        std::memcpy(&list, block.data(), sizeof list);
        return boxCount(list);
    };
    auto process = [&](const AIDetectionList* ai) {
        HandFrame frame;
        frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth)
            .Add(HV_FRAME_COLOR, kColourW, kColourH, kYuyv);
        if (ai)
            frame.Add(HV_FRAME_AI, 0, 0, ai, sizeof *ai);
        m_control->ProcessFrameData(kDevice, frame.Record());
    };
    const AIDetectionList three = TestDetections(3);
    const AIDetectionList five = TestDetections(5);

    process(&three);
    EXPECT_EQ(boxes(), 3);
    // The next GetRGBD call for this device fails, so the frame carrying five boxes cannot be
    // fused.
    HVSim_FailNext("GetRGBD", kDevice, 1, HV_STATUS_GENERAL);
    process(&five);
    EXPECT_EQ(boxes(), 3);
    // With no detection entry at all, the block reports zero boxes.
    process(nullptr);
    EXPECT_EQ(boxes(), 0);
    // With fusion working again, the five boxes come through.
    process(&five);
    EXPECT_EQ(boxes(), 5);
}

// An RGB-D stream with no RGB-D output size chosen delivers 0 x 0 RGB-D items: the controller says
// so in the log once per start or change of the stream, not once per frame, and not at all once
// a size is chosen.
TEST_F(FrameProcessingTest, RgbdStreamWithoutOutputSizeIsReportedOncePerStart)
{
    LogCapture log;
    const std::string warning = "streams RGB-D with no RGB-D resolution chosen";
    Watch(OBSERVER_RGBD_IMAGE);
    // A 0 x 0 size with code 0 leaves no RGB-D output chosen.
    SetRgbdOutput(0, 0, 0);
    auto process = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            HandFrame frame;
            frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, kDepth)
                .Add(HV_FRAME_COLOR, kColourW, kColourH, kYuyv);
            m_control->ProcessFrameData(kDevice, frame.Record());
        }
    };

    Stream(STREAM_RGBD);
    process(3);
    // Log lines arrive asynchronously, so the test waits for the warning; three frames give only
    // one.
    ASSERT_TRUE(log.WaitFor(warning, LogLevel::WARN));
    EXPECT_EQ(m_recorder.Items().at(FRAME_KIND_RGBD_DEPTH).width, 0);
    Stream(STREAM_RGBDAI);  // a change of stream is a new start
    process(2);
    // Five frames over two starts give exactly two warnings.
    ASSERT_TRUE(Eventually([&] { return log.Count(warning, LogLevel::WARN) == 2; }));

    // With a size chosen and the stream restarted, the items are 320 x 240 and no warning follows.
    SetRgbdOutput(kOutW, kOutH, 1);
    Stream(STREAM_RGBD);
    process(2);
    EXPECT_EQ(m_recorder.Items().at(FRAME_KIND_RGBD_DEPTH).width, kOutW);
    // A further report would have been queued by now, behind this marker.
    LOG_WARN << "marker";
    ASSERT_TRUE(log.WaitFor("marker", LogLevel::WARN));
    EXPECT_EQ(log.Count(warning, LogLevel::WARN), 2);
}
