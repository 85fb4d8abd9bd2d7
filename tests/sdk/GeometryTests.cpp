// Geometry of the camera model against ground truth computed with OpenCV's own camera model
// (cv::projectPoints, cv::undistortPoints, cv::initUndistortRectifyMap): deprojection,
// undistortion and the reprojections of RGB-D fusion.
#include "SimModel.h"

#include <gtest/gtest.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <vector>

using hvsim::CameraOptics;
using hvsim::Intrinsics;
using hvsim::SimCamera;

namespace {

cv::Matx33d CameraMatrix(const Intrinsics& in)
{
    return {in.fx, 0, in.cx, 0, in.fy, in.cy, 0, 0, 1};
}

cv::Mat DistCoeffs(const Intrinsics& in)
{
    return (cv::Mat_<double>(1, 4) << in.k1, in.k2, 0, 0);
}

// Normalised undistorted ray of each pixel, solved to full precision.
std::vector<cv::Point2d> UndistortedRays(const Intrinsics& in)
{
    std::vector<cv::Point2d> pixels;
    pixels.reserve(std::size_t(in.width) * in.height);
    for (int v = 0; v < in.height; ++v)
        for (int u = 0; u < in.width; ++u)
            pixels.emplace_back(u, v);
    std::vector<cv::Point2d> rays;
    cv::undistortPoints(
        pixels, rays, CameraMatrix(in), DistCoeffs(in), cv::noArray(), cv::noArray(),
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 100, 1e-15));
    return rays;
}

cv::Point2d ProjectPoint(const Intrinsics& in, const cv::Point3d& p)
{
    std::vector<cv::Point2d> out;
    cv::projectPoints(std::vector<cv::Point3d>{p}, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0),
                      CameraMatrix(in), DistCoeffs(in), out);
    return out[0];
}

cv::Point3d DepthToColor(const CameraOptics& o, const cv::Point3d& p)
{
    const double* r = o.rotation;
    const double* t = o.translation;
    return {r[0] * p.x + r[1] * p.y + r[2] * p.z + t[0],
            r[3] * p.x + r[4] * p.y + r[5] * p.z + t[1],
            r[6] * p.x + r[7] * p.y + r[8] * p.z + t[2]};
}

// A small rotation and an off-axis baseline, so that depth and colour depths differ.
CameraOptics TiltedOptics()
{
    CameraOptics o;
    const double a = 2.0 * CV_PI / 180.0;
    const double r[9] = {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
    std::copy(r, r + 9, o.rotation);
    o.translation[0] = -32;
    o.translation[1] = 4;
    o.translation[2] = 3;
    return o;
}

}  // namespace

// A tilted plane seen through the distorted depth lens: with undistorted rays the cloud lies on the
// plane and every point projects back onto its pixel; with plain pinhole rays it bends.
TEST(PointCloudGeometry, TiltedPlaneDeprojectsFlatWithDepthAsZ)
{
    SimCamera camera;
    const int w = 320, h = 240;
    const Intrinsics in = camera.Optics().Depth(w, h);
    const std::vector<cv::Point2d> rays = UndistortedRays(in);
    const cv::Vec3d n = cv::normalize(cv::Vec3d(0.25, -0.35, -1.0));
    const double c = n.dot(cv::Vec3d(0, 0, 1500));
    std::vector<uint16_t> depth(std::size_t(w) * h);
    for (std::size_t i = 0; i < depth.size(); ++i)
        depth[i] = uint16_t(std::lround(c / n.dot(cv::Vec3d(rays[i].x, rays[i].y, 1))));
    depth[5] = 0;  // no measurement

    std::vector<XyzPoint> cloud(depth.size());
    ASSERT_EQ(camera.PointCloud(w, h, depth.data(), cloud.data(), true), HV_STATUS_OK);
    double worst = 0;
    for (std::size_t i = 0; i < depth.size(); ++i) {
        const XyzPoint& p = cloud[i];
        ASSERT_EQ(p.z, float(depth[i])) << "pixel " << i;
        if (depth[i] == 0) {
            EXPECT_EQ(p.x, 0.f);
            EXPECT_EQ(p.y, 0.f);
            continue;
        }
        worst = std::max(worst, std::abs(n.dot(cv::Vec3d(p.x, p.y, p.z)) - c));
        if (i % 37 == 0) {
            const cv::Point2d px = ProjectPoint(in, cv::Point3d(p.x, p.y, p.z));
            EXPECT_NEAR(px.x, double(i % w), 2e-3);
            EXPECT_NEAR(px.y, double(i / w), 2e-3);
        }
    }
    EXPECT_LT(worst, 0.75);  // millimetre rounding of the depth only

    ASSERT_EQ(camera.PointCloud(w, h, depth.data(), cloud.data(), false), HV_STATUS_OK);
    double bent = 0;
    for (std::size_t i = 0; i < depth.size(); ++i)
        if (depth[i])
            bent =
                std::max(bent, std::abs(n.dot(cv::Vec3d(cloud[i].x, cloud[i].y, cloud[i].z)) - c));
    EXPECT_GT(bent, 20.0);
}

class UndistortMatchesRemap : public ::testing::TestWithParam<cv::Size> {};

TEST_P(UndistortMatchesRemap, SameResultAsOpenCvWithTheSameTable)
{
    const cv::Size size = GetParam();
    SimCamera camera;
    const Intrinsics in = camera.Optics().Depth(size.width, size.height);
    cv::Mat src(size, CV_16UC1);
    cv::randu(src, 1, 6000);
    cv::Mat mapX, mapY, expected;
    cv::initUndistortRectifyMap(CameraMatrix(in), DistCoeffs(in), cv::noArray(), CameraMatrix(in),
                                size, CV_32FC1, mapX, mapY);
    cv::remap(src, expected, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, 0);

    cv::Mat dst(size, CV_16UC1, cv::Scalar(7));
    ASSERT_EQ(
        camera.UndistortImage(src.ptr<uint16_t>(), size.width, size.height, dst.ptr<uint16_t>()),
        HV_STATUS_OK);
    // Both round the same float map; only a coordinate within rounding noise of .5 may differ.
    EXPECT_LE(cv::countNonZero(dst != expected), int(dst.total() / 5000));
    EXPECT_GT(cv::countNonZero(dst != src), int(dst.total() / 2));  // the lens is visible
}

INSTANTIATE_TEST_SUITE_P(Sizes, UndistortMatchesRemap,
                         ::testing::Values(cv::Size(320, 240), cv::Size(640, 480)));

struct ReprojectCase {
    const char* name;
    bool tilted;
    int colorW, colorH, outW, outH;
    int u, v;        // depth pixel (640x480)
    uint16_t depth;  // millimetres
};

class DepthToColorPlacesPoints : public ::testing::TestWithParam<ReprojectCase> {};

// A small patch of known depth lands where the colour camera's intrinsics and distortion put it,
// with the colour camera's depth, and its RGB-D cloud is that point in the colour camera frame.
TEST_P(DepthToColorPlacesPoints, PointLandsWhereColourIntrinsicsSay)
{
    const ReprojectCase& c = GetParam();
    const CameraOptics optics = c.tilted ? TiltedOptics() : CameraOptics();
    SimCamera camera(optics);
    const int dw = 640, dh = 480;
    std::vector<uint16_t> depth(std::size_t(dw) * dh, 0);
    for (int dv = -1; dv <= 1; ++dv)
        for (int du = -1; du <= 1; ++du)
            depth[std::size_t(c.v + dv) * dw + c.u + du] = c.depth;
    std::vector<uint8_t> yuyv(std::size_t(c.colorW) * c.colorH * 2, 128);
    std::vector<uint16_t> outDepth(std::size_t(c.outW) * c.outH, 1);
    std::vector<uint8_t> outRgb(outDepth.size() * 3);
    ASSERT_EQ(camera.Rgbd(dw, dh, depth.data(), c.colorW, c.colorH, yuyv.data(), c.outW, c.outH,
                          outDepth.data(), outRgb.data(), true),
              HV_STATUS_OK);

    const Intrinsics din = optics.Depth(dw, dh);
    std::vector<cv::Point2d> ray;
    cv::undistortPoints(
        std::vector<cv::Point2d>{{double(c.u), double(c.v)}}, ray, CameraMatrix(din),
        DistCoeffs(din), cv::noArray(), cv::noArray(),
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 100, 1e-15));
    const cv::Point3d p(ray[0].x * c.depth, ray[0].y * c.depth, c.depth);
    const cv::Point3d pc = DepthToColor(optics, p);
    const cv::Point2d inColor = ProjectPoint(optics.Color(c.colorW, c.colorH), pc);
    // Output pixel j shows colour coordinate (j + 0.5) * colour / out - 0.5.
    const cv::Point2d expected((inColor.x + 0.5) * c.outW / c.colorW - 0.5,
                               (inColor.y + 0.5) * c.outH / c.colorH - 0.5);

    const int ex = int(std::lround(expected.x)), ey = int(std::lround(expected.y));
    ASSERT_TRUE(ex >= 0 && ex < c.outW && ey >= 0 && ey < c.outH);
    const std::size_t at = std::size_t(ey) * c.outW + ex;
    EXPECT_NEAR(outDepth[at], pc.z, 1.0);
    double sx = 0, sy = 0, count = 0;
    for (int y = 0; y < c.outH; ++y)
        for (int x = 0; x < c.outW; ++x)
            if (outDepth[std::size_t(y) * c.outW + x]) {
                sx += x;
                sy += y;
                ++count;
            }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(sx / count, expected.x, 0.75);
    EXPECT_NEAR(sy / count, expected.y, 0.75);

    // The cloud of the fused depth lies in the colour camera's frame.
    std::vector<XyzPoint> cloud(outDepth.size());
    ASSERT_EQ(camera.PointCloud(c.outW, c.outH, outDepth.data(), cloud.data(), true), HV_STATUS_OK);
    const double pixelMm = 0.75 * pc.z * c.colorW / (c.outW * optics.Color(c.colorW, c.colorH).fx);
    EXPECT_NEAR(cloud[at].x, pc.x, pixelMm + 1.0);
    EXPECT_NEAR(cloud[at].y, pc.y, pixelMm + 1.0);
    EXPECT_NEAR(cloud[at].z, pc.z, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepthToColorPlacesPoints,
    ::testing::Values(ReprojectCase{"centre_full", false, 1920, 1080, 1920, 1080, 320, 240, 1500},
                      ReprojectCase{"corner_near", false, 1920, 1080, 1920, 1080, 120, 150, 600},
                      ReprojectCase{"edge_far", false, 1920, 1080, 1920, 1080, 500, 300, 4000},
                      ReprojectCase{"half_output", false, 1920, 1080, 960, 540, 250, 200, 1200},
                      ReprojectCase{"vga_colour", false, 640, 480, 640, 480, 400, 330, 900},
                      ReprojectCase{"tilted", true, 1920, 1080, 1920, 1080, 200, 280, 1100},
                      ReprojectCase{"tilted_vga", true, 640, 480, 320, 240, 420, 120, 2500}),
    [](const ::testing::TestParamInfo<ReprojectCase>& info) { return info.param.name; });

// A near square in front of a wall: where both project, the z-buffer keeps the square; the wall
// behind the square's edge that only the colour camera sees stays a hole; the rest of the wall,
// a continuous surface, is filled without gaps.
TEST(DepthToColorZBuffer, KeepsNearestSurfaceAndLeavesOcclusionHoles)
{
    SimCamera camera;
    const int dw = 640, dh = 480, cw = 1920, ch = 1080;
    std::vector<uint16_t> depth(std::size_t(dw) * dh, 3000);
    for (int v = 200; v < 280; ++v)
        for (int u = 280; u < 360; ++u)
            depth[std::size_t(v) * dw + u] = 600;
    std::vector<uint8_t> yuyv(std::size_t(cw) * ch * 2, 128);
    std::vector<uint16_t> out(std::size_t(cw) * ch);
    std::vector<uint8_t> rgb(out.size() * 3);
    ASSERT_EQ(camera.Rgbd(dw, dh, depth.data(), cw, ch, yuyv.data(), cw, ch, out.data(), rgb.data(),
                          true),
              HV_STATUS_OK);

    int nearPixels = 0, farInsideSquare = 0, holes = 0, holesInShadow = 0;
    // Colour-image bounds of the square's interior (its centre row) at 600 mm, from the depth.
    int squareX0 = cw, squareX1 = -1;
    for (int x = 0; x < cw; ++x)
        if (out[std::size_t(ch / 2) * cw + x] == 600) {
            squareX0 = std::min(squareX0, x);
            squareX1 = std::max(squareX1, x);
        }
    ASSERT_LT(squareX0, squareX1);
    for (int y = 300; y < 780; ++y) {
        for (int x = 300; x < 1620; ++x) {
            const uint16_t d = out[std::size_t(y) * cw + x];
            if (d == 600)
                ++nearPixels;
            if (y > ch / 2 - 50 && y < ch / 2 + 50 && x >= squareX0 && x <= squareX1 && d != 600)
                ++farInsideSquare;
            if (d == 0) {
                ++holes;
                if (y > ch / 2 - 50 && y < ch / 2 + 50 &&
                    (x == squareX1 + 10 || x == squareX0 - 10))
                    ++holesInShadow;
            }
        }
    }
    EXPECT_GT(nearPixels, 80 * 80 * 9);
    EXPECT_EQ(farInsideSquare, 0);
    // The colour camera sits 32 mm to the right of the depth camera (P_c = P_d - 32 x), so it sees
    // behind the square's right edge: a band of about f * 32 * (1/600 - 1/3000) pixels.
    const double band = camera.Optics().Color(cw, ch).fx * 32 * (1.0 / 600 - 1.0 / 3000);
    EXPECT_GT(holes, band * 0.8 * 80 * 3.4);
    EXPECT_LT(holes, band * 1.2 * 80 * 3.6 + 1000);
    EXPECT_GT(holesInShadow, 0);
}

// Colour resampled into the depth geometry takes each pixel's colour from where the colour camera
// sees it, decoded exactly as cv::cvtColor decodes the YUYV image.
TEST(ColorToDepth, SamplesColourAtEachDepthPixelsProjection)
{
    SimCamera camera;
    const int dw = 320, dh = 240, cw = 960, ch = 540;
    std::vector<uint16_t> depth(std::size_t(dw) * dh, 2000);
    depth[std::size_t(120) * dw + 160] = 0;
    cv::Mat yuyv(ch, cw, CV_8UC2);
    cv::randu(yuyv, 16, 240);
    cv::Mat rgbFull;
    cv::cvtColor(yuyv, rgbFull, cv::COLOR_YUV2RGB_YUYV);

    std::vector<uint16_t> outDepth(std::size_t(dw) * dh);
    std::vector<uint8_t> outRgb(outDepth.size() * 3);
    ASSERT_EQ(camera.Rgbd(dw, dh, depth.data(), cw, ch, yuyv.data, dw, dh, outDepth.data(),
                          outRgb.data(), false),
              HV_STATUS_OK);

    const CameraOptics& o = camera.Optics();
    const std::vector<cv::Point2d> rays = UndistortedRays(o.Depth(dw, dh));
    const Intrinsics cin = o.Color(cw, ch);
    int checked = 0, outside = 0;
    for (int v = 0; v < dh; v += 3) {
        for (int u = 0; u < dw; u += 3) {
            const std::size_t i = std::size_t(v) * dw + u;
            const uint8_t* got = &outRgb[3 * i];
            if (depth[i] == 0) {
                EXPECT_EQ(outDepth[i], 0);
                EXPECT_EQ(got[0] | got[1] | got[2], 0);
                continue;
            }
            const cv::Point3d pc =
                DepthToColor(o, cv::Point3d(rays[i].x * 2000, rays[i].y * 2000, 2000));
            const cv::Point2d px = ProjectPoint(cin, pc);
            const double fx = px.x - std::floor(px.x), fy = px.y - std::floor(px.y);
            if (std::abs(fx - 0.5) < 0.01 || std::abs(fy - 0.5) < 0.01)
                continue;  // on a pixel boundary: either neighbour is right
            const int x = int(std::lround(px.x)), y = int(std::lround(px.y));
            if (x < 0 || x >= cw || y < 0 || y >= ch) {
                ++outside;
                EXPECT_EQ(outDepth[i], 0) << u << "," << v;  // no colour: a hole in both
                continue;
            }
            EXPECT_EQ(outDepth[i], 2000);
            const cv::Vec3b want = rgbFull.at<cv::Vec3b>(y, x);
            ASSERT_EQ(cv::Vec3b(got[0], got[1], got[2]), want) << u << "," << v;
            ++checked;
        }
    }
    EXPECT_GT(checked, 3000);
    EXPECT_GT(outside, 100);  // the depth camera sees wider than the colour camera
}

// The colour half of depth-to-RGB fusion is the decoded colour image, resampled when the output
// size differs.
TEST(DepthToColor, ColourOutputIsTheDecodedImage)
{
    SimCamera camera;
    const int dw = 320, dh = 240, cw = 640, ch = 480;
    std::vector<uint16_t> depth(std::size_t(dw) * dh, 1500);
    cv::Mat yuyv(ch, cw, CV_8UC2);
    cv::randu(yuyv, 0, 256);
    cv::Mat rgbFull;
    cv::cvtColor(yuyv, rgbFull, cv::COLOR_YUV2RGB_YUYV);
    for (const cv::Size out : {cv::Size(cw, ch), cv::Size(320, 240), cv::Size(960, 540)}) {
        std::vector<uint16_t> outDepth(out.area());
        cv::Mat outRgb(out, CV_8UC3);
        ASSERT_EQ(camera.Rgbd(dw, dh, depth.data(), cw, ch, yuyv.data, out.width, out.height,
                              outDepth.data(), outRgb.data, true),
                  HV_STATUS_OK);
        // Nearest, centre-aligned: output pixel j shows source pixel floor((j + 0.5) * src / out).
        cv::Mat expected(out, CV_8UC3);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                expected.at<cv::Vec3b>(y, x) = rgbFull.at<cv::Vec3b>(
                    int((y + 0.5) * ch / out.height), int((x + 0.5) * cw / out.width));
        EXPECT_EQ(cv::countNonZero(outRgb.reshape(1) != expected.reshape(1)), 0) << out;
    }
}
