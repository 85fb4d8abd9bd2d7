// The camera model's pixel computations, filters and rendered scene: the depth colour map, the
// YUYV encoding against OpenCV's decoder, each camera-side filter on a small hand-made frame,
// the physical behaviour of the rendered frames, bad input, and concurrent use.
#include "SimModel.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using hvsim::FilterSetting;
using hvsim::RenderSettings;
using hvsim::SimCamera;

namespace {

struct ColorStop {
    uint16_t depth;
    std::array<int, 3> rgb;
};

}  // namespace

// The views' colour bar over the user range 1000..2000: near is blue, then green at 0.36, yellow
// at 0.46 and red at the far end; outside the range the ends hold; no measurement is black.
TEST(DepthColor, FollowsTheColourBarStops)
{
    const ColorStop stops[] = {{0, {0, 0, 0}},        {400, {0, 0, 255}},    {1000, {0, 0, 255}},
                               {1180, {0, 128, 128}}, {1360, {0, 255, 0}},   {1410, {128, 255, 0}},
                               {1460, {255, 255, 0}}, {1730, {255, 128, 0}}, {2000, {255, 0, 0}},
                               {65535, {255, 0, 0}}};
    const int n = int(std::size(stops));  // not a multiple of 4: exercises the tail
    std::vector<uint16_t> depth;
    for (const ColorStop& s : stops)
        depth.push_back(s.depth);
    std::vector<uint8_t> rgb(std::size_t(n) * 3 + 3, 0xAB);
    SimCamera camera;
    ASSERT_EQ(camera.DepthColor(1000, 2000, n, depth.data(), rgb.data()), HV_STATUS_OK);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)  // halfway values may round either way
            EXPECT_NEAR(rgb[3 * i + k], stops[i].rgb[k], 1) << "depth " << stops[i].depth;
    EXPECT_EQ(rgb[3 * n], 0xAB);  // nothing written past pixelCount * 3
}

TEST(DepthColor, FollowsAChangedUserRange)
{
    SimCamera camera;
    const uint16_t d = 1500;
    uint8_t rgb[3];
    const auto colour = [&] { return std::array<int, 3>{rgb[0], rgb[1], rgb[2]}; };
    ASSERT_EQ(camera.DepthColor(1500, 3000, 1, &d, rgb), HV_STATUS_OK);
    EXPECT_EQ(colour(), (std::array<int, 3>{0, 0, 255}));
    ASSERT_EQ(camera.DepthColor(0, 1500, 1, &d, rgb), HV_STATUS_OK);
    EXPECT_EQ(colour(), (std::array<int, 3>{255, 0, 0}));
    ASSERT_EQ(camera.DepthColor(1500, 3000, 1, &d, rgb), HV_STATUS_OK);
    EXPECT_EQ(rgb[2], 255);
}

// Every colour of a grid over the RGB cube, as a pixel pair of one colour, comes back from
// cv::cvtColor(COLOR_YUV2RGB_YUYV) within +-2.
TEST(Yuyv, RoundTripsThroughOpenCvWithinTwo)
{
    std::vector<uint8_t> rgb;
    for (int r = 0; r <= 255; r += 17)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 17)
                for (int k = 0; k < 2; ++k)
                    rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    const int width = int(rgb.size() / 3);
    std::vector<uint8_t> yuyv(std::size_t(width) * 2);
    hvsim::EncodeYuyv(rgb.data(), width, 1, yuyv.data());
    for (std::size_t i = 0; i < yuyv.size(); i += 2) {
        EXPECT_GE(yuyv[i], 16);
        EXPECT_LE(yuyv[i], 235);
        EXPECT_GE(yuyv[i + 1], 16);
        EXPECT_LE(yuyv[i + 1], 240);
    }
    cv::Mat back;
    cv::cvtColor(cv::Mat(1, width, CV_8UC2, yuyv.data()), back, cv::COLOR_YUV2RGB_YUYV);
    int worst = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(back.data[i]) - int(rgb[i])));
    EXPECT_LE(worst, 2);
}

// --- Filters -------------------------------------------------------------------------------------

namespace {

// A 48 x 32 frame of a plane at 1000 mm (IR 300) with, well apart from each other:
// a one-pixel spike, a 3 x 3 island, a very dark and a dim patch, and a step to 2000 mm at
// x = 36 with a column of flying pixels at x = 35.
struct FilterFrame {
    static constexpr int W = 48, H = 32;
    std::vector<uint16_t> depth = std::vector<uint16_t>(W * H, 1000);
    std::vector<uint16_t> ir = std::vector<uint16_t>(W * H, 300);
    FilterFrame()
    {
        at(8, 8) = 1500;
        for (int y = 6; y <= 8; ++y)
            for (int x = 14; x <= 16; ++x)
                at(x, y) = 1300;
        for (int y = 20; y <= 23; ++y)
            for (int x = 4; x <= 7; ++x) {
                ir[y * W + x] = 10;
                ir[y * W + x + 8] = 50;
            }
        for (int y = 0; y < H; ++y) {
            at(35, y) = 1500;
            for (int x = 36; x < W; ++x)
                at(x, y) = 2000;
        }
    }
    uint16_t& at(int x, int y) { return depth[y * W + x]; }
};

struct Probe {
    int x, y;
    int value;  // expected after filtering; 0 means removed
};

struct FilterCase {
    const char* name;
    FilterSetting filter;
    std::vector<Probe> probes;
};

class FilterEffect : public ::testing::TestWithParam<FilterCase> {};

}  // namespace

TEST_P(FilterEffect, RemovesWhatItShouldAndKeepsTheRest)
{
    const FilterCase& c = GetParam();
    FilterFrame frame;
    RenderSettings settings;
    settings.filters = {c.filter};
    SimCamera camera;
    camera.ApplyFilters(settings, FilterFrame::W, FilterFrame::H, frame.depth.data(),
                        frame.ir.data());
    for (const Probe& p : c.probes)
        EXPECT_EQ(frame.at(p.x, p.y), p.value) << "at " << p.x << "," << p.y;

    // Switched off, the chain leaves the frame alone.
    FilterFrame untouched;
    settings.filterOn = false;
    camera.ApplyFilters(settings, FilterFrame::W, FilterFrame::H, untouched.depth.data(),
                        untouched.ir.data());
    EXPECT_EQ(untouched.depth, FilterFrame().depth);
}

namespace {

// GCC 12 at -O3 takes a FilterSetting braced inside these cases for uninitialised
// (-Wmaybe-uninitialized); one built by a function is not.
FilterSetting Filter(int type, std::vector<float> params)
{
    FilterSetting setting;
    setting.type = type;
    setting.params = std::move(params);
    return setting;
}

// Probes shared by most cases: plane interior, the far side of the step, the spike, the island,
// the dark and dim patches, the flying column.
const std::vector<FilterCase> kFilterCases = {
    FilterCase{"median3",
               Filter(HV_FILTER_MEDIAN, {3, 1}),
               {{2, 2, 1000}, {44, 16, 2000}, {8, 8, 1000}, {15, 7, 1300}, {37, 16, 2000}}},
    FilterCase{
        "median_no_iterations", Filter(HV_FILTER_MEDIAN, {5, 0}), {{8, 8, 1500}, {35, 16, 1500}}},
    FilterCase{"amplitude20",
               Filter(HV_FILTER_AMPLITUDE, {20}),
               {{5, 21, 0}, {13, 21, 1000}, {2, 2, 1000}, {8, 8, 1500}, {35, 5, 1500}}},
    FilterCase{"ir64",
               Filter(HV_FILTER_IR, {64}),
               {{5, 21, 0}, {13, 21, 0}, {2, 2, 1000}, {44, 16, 2000}}},
    FilterCase{
        "edge150",
        Filter(HV_FILTER_EDGE, {150}),
        {{35, 16, 0}, {8, 8, 0}, {2, 2, 1000}, {30, 16, 1000}, {44, 16, 2000}, {5, 21, 1000}}},
    FilterCase{"edge600_keeps_smaller_jumps",
               Filter(HV_FILTER_EDGE, {600}),
               {{35, 16, 1500}, {8, 8, 1500}, {34, 16, 1000}}},
    FilterCase{"speckle24_40",
               Filter(HV_FILTER_SPECKLE, {24, 40}),
               {{8, 8, 0}, {15, 7, 0}, {14, 6, 0}, {35, 16, 1500}, {2, 2, 1000}, {44, 16, 2000}}},
    FilterCase{"speckle8_keeps_larger_island",
               Filter(HV_FILTER_SPECKLE, {8, 40}),
               {{8, 8, 0}, {15, 7, 1300}, {35, 16, 1500}}},
    FilterCase{"speckle_wide_difference_joins_island",
               Filter(HV_FILTER_SPECKLE, {24, 400}),
               {{8, 8, 0}, {15, 7, 1300}, {2, 2, 1000}}}};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Table, FilterEffect, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             return info.param.name;
                         });

// The time filter averages the valid samples of the last N frames, keeps invalid pixels invalid,
// and starts afresh after ResetFilterHistory.
TEST(TimeFilter, AveragesLastFramesAndResets)
{
    const int w = 4, h = 2;
    RenderSettings settings;
    settings.filters = {{HV_FILTER_TIME, {3}}};
    SimCamera camera;
    std::vector<uint16_t> frame;
    const auto run = [&](uint16_t value) {
        frame.assign(w * h, value);
        frame[1] = 0;                          // never valid
        frame[2] = value == 1060 ? 0 : value;  // invalid in the third frame only
        camera.ApplyFilters(settings, w, h, frame.data(), nullptr);
    };
    run(1000);
    EXPECT_EQ(frame[0], 1000);
    run(1030);
    EXPECT_EQ(frame[0], 1015);
    run(1060);
    EXPECT_EQ(frame[0], 1030);
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[2], 0);
    run(1090);  // 1000 has left the window
    EXPECT_EQ(frame[0], 1060);
    EXPECT_EQ(frame[2], 1060);  // mean of 1030 and 1090, the valid ones
    camera.ResetFilterHistory();
    run(2000);
    EXPECT_EQ(frame[0], 2000);
}

// --- Rendered frames -----------------------------------------------------------------------------

namespace {

struct Frame {
    int w, h;
    std::vector<uint16_t> depth, ir;
};

Frame RenderDepth(SimCamera& camera, const RenderSettings& s, uint64_t index = 0, double t = 0,
                  int w = 640, int h = 480)
{
    Frame f{w, h, std::vector<uint16_t>(std::size_t(w) * h),
            std::vector<uint16_t>(std::size_t(w) * h)};
    camera.RenderDepthIr(t, index, w, h, s, f.depth.data(), f.ir.data());
    return f;
}

RenderSettings Unfiltered()
{
    RenderSettings s;
    s.filterOn = false;
    return s;
}

// Mean and standard deviation over a patch of the wall (top left, above everything that moves).
void WallStats(const Frame& f, double* mean, double* stddev)
{
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = f.h / 16; y < f.h / 16 + 20; ++y)
        for (int x = f.w / 8; x < f.w / 8 + 40; ++x) {
            const double d = f.depth[std::size_t(y) * f.w + x];
            sum += d;
            sq += d * d;
            ++n;
        }
    *mean = sum / n;
    *stddev = std::sqrt(std::max(0.0, sq / n - *mean * *mean));
}

}  // namespace

// Depth is z along the optical axis, so the whole flat back wall reads its distance, two thirds of
// the measuring range, wherever it appears; IR lies in the range the IR view expects.
TEST(RenderedScene, WallReadsItsDistanceAndPlausibleAmplitude)
{
    SimCamera camera;
    for (const int measureMax : {3000, 6000}) {
        RenderSettings s = Unfiltered();
        s.measureMax = s.userMax = measureMax;
        const Frame f = RenderDepth(camera, s);
        double mean, sd;
        WallStats(f, &mean, &sd);
        EXPECT_NEAR(mean, measureMax * 2.0 / 3.0, 3 * sd / std::sqrt(800.0) + 0.6) << measureMax;
        const uint16_t ir = f.ir[std::size_t(f.h / 16) * f.w + f.w / 8];
        EXPECT_GT(ir, 40);  // a far corner of the farther wall
        EXPECT_LT(ir, 700);
        EXPECT_LE(*std::max_element(f.ir.begin(), f.ir.end()), 4095);
    }
}

// Noise grows with the square of the distance and falls with integration time.
TEST(RenderedScene, NoiseFollowsDistanceAndIntegrationTime)
{
    SimCamera camera;
    const auto noise = [&](int measureMax, int integrationUs) {
        RenderSettings s = Unfiltered();
        s.measureMax = s.userMax = measureMax;
        s.integrationUs = integrationUs;
        double mean, sd;
        WallStats(RenderDepth(camera, s), &mean, &sd);
        return sd;
    };
    const double base = noise(3000, 1000);
    EXPECT_GT(base, 1.0);
    EXPECT_NEAR(noise(6000, 1000) / base, 4.0, 1.0);  // twice the distance
    EXPECT_GT(noise(3000, 100) / base, 2.0);
    EXPECT_LT(noise(3000, 3000) / base, 0.8);
}

// The noise is a function of the seed and the frame index only.
TEST(RenderedScene, NoiseIsSeeded)
{
    SimCamera a, b;
    const RenderSettings s = Unfiltered();
    RenderSettings other = s;
    other.seed = 2;
    EXPECT_EQ(RenderDepth(a, s, 5).depth, RenderDepth(b, s, 5).depth);
    EXPECT_NE(RenderDepth(a, s, 5).depth, RenderDepth(a, s, 6).depth);
    EXPECT_NE(RenderDepth(a, s, 5).depth, RenderDepth(a, other, 5).depth);
}

// Outside the user range nothing is measured.
TEST(RenderedScene, UserRangeGatesDepth)
{
    SimCamera camera;
    RenderSettings s = Unfiltered();
    s.userMin = 900;
    s.userMax = 1500;
    const Frame f = RenderDepth(camera, s);
    int valid = 0;
    for (const uint16_t d : f.depth) {
        if (d == 0)
            continue;
        ++valid;
        EXPECT_GE(d, 900);
        EXPECT_LE(d, 1500);
    }
    EXPECT_GT(valid, 1000);  // the moving objects are in range
    EXPECT_EQ(f.depth[std::size_t(f.h / 16) * f.w + f.w / 8], 0);  // the wall is not
}

// Mirror and flip turn depth, IR and colour exactly as cv::flip does.
TEST(RenderedScene, MirrorAndFlipTurnEveryImage)
{
    struct Case {
        bool mirror, flip;
        int flipCode;
    };
    for (const Case c : {Case{true, false, 1}, Case{false, true, 0}, Case{true, true, -1}}) {
        SimCamera plainCam, turnedCam;
        const RenderSettings plain = Unfiltered();
        RenderSettings turned = plain;
        turned.mirror = c.mirror;
        turned.flip = c.flip;
        const Frame a = RenderDepth(plainCam, plain, 3, 1.0, 320, 240);
        const Frame b = RenderDepth(turnedCam, turned, 3, 1.0, 320, 240);
        cv::Mat expected;
        cv::flip(cv::Mat(240, 320, CV_16UC1, const_cast<uint16_t*>(a.depth.data())), expected,
                 c.flipCode);
        EXPECT_EQ(cv::countNonZero(expected != cv::Mat(240, 320, CV_16UC1,
                                                       const_cast<uint16_t*>(b.depth.data()))),
                  0);
        cv::flip(cv::Mat(240, 320, CV_16UC1, const_cast<uint16_t*>(a.ir.data())), expected,
                 c.flipCode);
        EXPECT_EQ(cv::countNonZero(expected !=
                                   cv::Mat(240, 320, CV_16UC1, const_cast<uint16_t*>(b.ir.data()))),
                  0);

        const int cw = 640, ch = 360;
        cv::Mat ya(ch, cw, CV_8UC2), yb(ch, cw, CV_8UC2), ra, rb;
        plainCam.RenderColorYuyv(1.0, 3, cw, ch, plain, ya.data);
        turnedCam.RenderColorYuyv(1.0, 3, cw, ch, turned, yb.data);
        cv::cvtColor(ya, ra, cv::COLOR_YUV2RGB_YUYV);
        cv::cvtColor(yb, rb, cv::COLOR_YUV2RGB_YUYV);
        cv::flip(ra, expected, c.flipCode);
        EXPECT_EQ(cv::countNonZero(expected.reshape(1) != rb.reshape(1)), 0);
    }
}

// Moving objects are drawn over the cached background: frames at different times differ only
// where the objects are, and the colour frame matches the depth frame's geometry.
TEST(RenderedScene, ObjectsMoveAndAreDetectedInColour)
{
    SimCamera camera;
    const RenderSettings s = Unfiltered();
    const int cw = 960, ch = 540;
    AIDetectionList early{}, late{};
    camera.Detect(0.0, cw, ch, s, &early);
    camera.Detect(3.0, cw, ch, s, &late);
    ASSERT_EQ(early.count, 2);
    for (int i = 0; i < early.count; ++i) {
        const AIDetectionBox& b = early.boxes[i];
        EXPECT_LT(b.x1, b.x2);
        EXPECT_LT(b.y1, b.y2);
        EXPECT_GE(b.x1, 0);
        EXPECT_LT(b.x2, cw);
        EXPECT_GE(b.y1, 0);
        EXPECT_LT(b.y2, ch);
    }
    EXPECT_STREQ(early.boxes[0].label, "box");
    EXPECT_STREQ(early.boxes[1].label, "ball");
    EXPECT_NE(early.boxes[0].x1, late.boxes[0].x1);

    // The box's detection encloses the pixels whose colour changed between the two times.
    cv::Mat a(ch, cw, CV_8UC2), b(ch, cw, CV_8UC2), ra, rb;
    camera.RenderColorYuyv(0.0, 0, cw, ch, s, a.data);
    camera.RenderColorYuyv(3.0, 1, cw, ch, s, b.data);
    cv::cvtColor(a, ra, cv::COLOR_YUV2RGB_YUYV);
    cv::cvtColor(b, rb, cv::COLOR_YUV2RGB_YUYV);
    cv::Mat diff;
    cv::absdiff(ra, rb, diff);
    cv::Mat changed;
    cv::cvtColor(diff, changed, cv::COLOR_RGB2GRAY);
    changed = changed > 0;
    int outside = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            if (!changed.at<uint8_t>(y, x))
                continue;
            bool inside = false;
            for (const AIDetectionList* l : {&early, &late})
                for (int i = 0; i < l->count; ++i) {
                    const AIDetectionBox& bx = l->boxes[i];
                    inside =
                        inside || (x >= bx.x1 - 1 && x <= bx.x2 + 1 && y >= bx.y1 && y <= bx.y2);
                }
            outside += !inside;
        }
    EXPECT_GT(cv::countNonZero(changed), 1000);
    EXPECT_EQ(outside, 0);
}

// Flying pixels sit on object outlines, between the object and the wall; the edge filter of a
// default chain removes them.
TEST(RenderedScene, FlyingPixelsAtOutlinesAndTheEdgeFilterRemovesThem)
{
    const auto between = [](const Frame& f) {
        // Depth clearly between the objects (nearer than 0.75 of the wall) and the wall, in
        // the rows above the floor's far edge where the background is the wall alone.
        int n = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < f.w; ++x) {
                const uint16_t d = f.depth[std::size_t(y) * f.w + x];
                n += d > 1500 && d < 1850;
            }
        return n;
    };
    SimCamera camera;
    RenderSettings s = Unfiltered();
    EXPECT_GT(between(RenderDepth(camera, s, 0, 2.0)), 20);
    s.filterOn = true;
    s.filters = {{HV_FILTER_EDGE, {150}}};
    EXPECT_EQ(between(RenderDepth(camera, s, 0, 2.0)), 0);
}

// --- Bad input -----------------------------------------------------------------------------------

namespace {

struct BadCall {
    const char* name;
    std::function<int(SimCamera&, std::vector<uint8_t>&)> call;
};

const uint16_t kDepth[16] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                             1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
const uint8_t kYuyv[32] = {};

}  // namespace

// Each refused call returns HV_STATUS_BAD_ARGUMENT and writes nothing.
TEST(BadInput, IsRefusedAndLeavesOutputsUntouched)
{
    const auto u16 = [](std::vector<uint8_t>& b) { return reinterpret_cast<uint16_t*>(b.data()); };
    const auto xyz = [](std::vector<uint8_t>& b) { return reinterpret_cast<XyzPoint*>(b.data()); };
    const std::vector<BadCall> calls = {
        {"color_zero_count",
         [](SimCamera& c, auto& b) { return c.DepthColor(0, 3000, 0, kDepth, b.data()); }},
        {"color_negative",
         [](SimCamera& c, auto& b) { return c.DepthColor(0, 3000, -4, kDepth, b.data()); }},
        {"color_huge",
         [](SimCamera& c, auto& b) { return c.DepthColor(0, 3000, 0x7FFFFFFF, kDepth, b.data()); }},
        {"color_null_in",
         [](SimCamera& c, auto& b) { return c.DepthColor(0, 3000, 4, nullptr, b.data()); }},
        {"color_null_out",
         [](SimCamera& c, auto&) { return c.DepthColor(0, 3000, 4, kDepth, nullptr); }},
        {"cloud_zero_width",
         [&](SimCamera& c, auto& b) { return c.PointCloud(0, 4, kDepth, xyz(b), false); }},
        {"cloud_negative",
         [&](SimCamera& c, auto& b) { return c.PointCloud(4, -4, kDepth, xyz(b), true); }},
        {"cloud_huge",
         [&](SimCamera& c, auto& b) { return c.PointCloud(100000, 100000, kDepth, xyz(b), true); }},
        {"cloud_null_in",
         [&](SimCamera& c, auto& b) { return c.PointCloud(4, 4, nullptr, xyz(b), true); }},
        {"cloud_null_out",
         [](SimCamera& c, auto&) { return c.PointCloud(4, 4, kDepth, nullptr, true); }},
        {"undistort_zero",
         [&](SimCamera& c, auto& b) { return c.UndistortImage(kDepth, 0, 4, u16(b)); }},
        {"undistort_huge",
         [&](SimCamera& c, auto& b) { return c.UndistortImage(kDepth, 9000, 4, u16(b)); }},
        {"undistort_null",
         [&](SimCamera& c, auto& b) { return c.UndistortImage(nullptr, 4, 4, u16(b)); }},
        {"undistort_in_place",
         [&](SimCamera& c, auto& b) { return c.UndistortImage(u16(b), 4, 4, u16(b)); }},
        {"rgbd_zero_output",
         [&](SimCamera& c, auto& b) {
             return c.Rgbd(4, 4, kDepth, 4, 4, kYuyv, 0, 0, u16(b), b.data() + 64, true);
         }},
        {"rgbd_negative_depth",
         [&](SimCamera& c, auto& b) {
             return c.Rgbd(-4, 4, kDepth, 4, 4, kYuyv, 4, 4, u16(b), b.data() + 64, true);
         }},
        {"rgbd_huge_colour",
         [&](SimCamera& c, auto& b) {
             return c.Rgbd(4, 4, kDepth, 65536, 4, kYuyv, 4, 4, u16(b), b.data() + 64, false);
         }},
        {"rgbd_odd_colour_width",
         [&](SimCamera& c, auto& b) {
             return c.Rgbd(4, 4, kDepth, 3, 4, kYuyv, 4, 4, u16(b), b.data() + 64, true);
         }},
        {"rgbd_null_colour",
         [&](SimCamera& c, auto& b) {
             return c.Rgbd(4, 4, kDepth, 4, 4, nullptr, 4, 4, u16(b), b.data() + 64, true);
         }},
        {"rgbd_null_out_rgb",
         [&](SimCamera& c, auto& b) {
             return c.Rgbd(4, 4, kDepth, 4, 4, kYuyv, 4, 4, u16(b), nullptr, false);
         }},
    };
    for (const BadCall& bad : calls) {
        SimCamera camera;
        std::vector<uint8_t> buffer(256, 0x5A);
        EXPECT_EQ(bad.call(camera, buffer), HV_STATUS_BAD_ARGUMENT) << bad.name;
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), 256) << bad.name;
    }
}

// --- Concurrency ---------------------------------------------------------------------------------

// Several threads computing at once, at several sizes (so caches are built while others read),
// get exactly what one thread gets.
TEST(Concurrency, ParallelComputationsMatchSequentialOnes)
{
    struct Job {
        int dw, dh, cw, ch, ow, oh;
        bool toRgb;
    };
    // Fused output sizes differ from every depth size, or carry the same geometry, so the
    // cloud of each depth image does not depend on what another thread fused before.
    const Job jobs[] = {{320, 240, 640, 480, 800, 600, true},
                        {640, 480, 960, 540, 960, 540, true},
                        {320, 240, 640, 480, 320, 240, false},
                        {640, 480, 1920, 1080, 640, 480, false}};
    struct Result {
        std::vector<uint16_t> depth, undistorted;
        std::vector<uint8_t> rgb, colours;
        std::vector<XyzPoint> cloud;
    };
    const auto run = [](SimCamera& camera, const Job& j) {
        std::vector<uint16_t> depth(std::size_t(j.dw) * j.dh);
        for (std::size_t i = 0; i < depth.size(); ++i)
            depth[i] = uint16_t(800 + (i * 7919) % 2000);
        std::vector<uint8_t> yuyv(std::size_t(j.cw) * j.ch * 2);
        for (std::size_t i = 0; i < yuyv.size(); ++i)
            yuyv[i] = uint8_t(16 + (i * 31) % 220);
        Result r;
        r.depth.resize(std::size_t(j.ow) * j.oh);
        r.rgb.resize(r.depth.size() * 3);
        r.undistorted.resize(depth.size());
        r.colours.resize(depth.size() * 3);
        r.cloud.resize(depth.size());
        EXPECT_EQ(camera.Rgbd(j.dw, j.dh, depth.data(), j.cw, j.ch, yuyv.data(), j.ow, j.oh,
                              r.depth.data(), r.rgb.data(), j.toRgb),
                  HV_STATUS_OK);
        EXPECT_EQ(camera.UndistortImage(depth.data(), j.dw, j.dh, r.undistorted.data()),
                  HV_STATUS_OK);
        EXPECT_EQ(
            camera.DepthColor(500, 2500 + j.dw, int(depth.size()), depth.data(), r.colours.data()),
            HV_STATUS_OK);
        EXPECT_EQ(camera.PointCloud(j.dw, j.dh, depth.data(), r.cloud.data(), j.toRgb),
                  HV_STATUS_OK);
        return r;
    };
    std::vector<Result> expected;
    for (const Job& j : jobs) {
        SimCamera fresh;
        expected.push_back(run(fresh, j));
    }
    SimCamera shared;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(std::size(jobs), 0);
    for (std::size_t k = 0; k < std::size(jobs); ++k)
        threads.emplace_back([&, k] {
            for (int rep = 0; rep < 3; ++rep) {
                const Result r = run(shared, jobs[k]);
                const Result& e = expected[k];
                bool same = r.depth == e.depth && r.rgb == e.rgb &&
                            r.undistorted == e.undistorted && r.colours == e.colours;
                for (std::size_t i = 0; same && i < r.cloud.size(); ++i)
                    same = r.cloud[i].x == e.cloud[i].x && r.cloud[i].y == e.cloud[i].y &&
                           r.cloud[i].z == e.cloud[i].z;
                mismatches[k] += !same;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t k = 0; k < std::size(jobs); ++k)
        EXPECT_EQ(mismatches[k], 0) << "job " << k;
}
