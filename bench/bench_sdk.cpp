// The camera model's per-frame work against its references, all on one thread and on the same
// data and sizes: the memcpy of the bytes the job must read and write (the floor) and OpenCV's
// routine for the same job. OpenCV is pinned to one thread (cv::setNumThreads(1)), so the CPU
// time of the benchmark thread is the whole cost of every job. Each model benchmark re-times
// itself and its references interleaved after its main loop (medians of seven rounds) and
// reports, from the thread's CPU clock:
//   model_ms, floor_ms, opencv_ms ...   CPU time per call (model_wall_ms: wall time per call)
//   x_floor   model / floor             (1.0 would be as fast as copying the bytes)
//   x_opencv  OpenCV / model            (speed-up over the OpenCV route)
// glibc is told to keep freed memory (mallopt), so a reference that allocates temporaries per
// call (registerDepth does) pays for the allocation, not for page faults on fresh memory.
// Run from a Release build: bench_sdk [--benchmark_filter=...]
#include "HalvorenSDK.h"
#include "SimModel.h"

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/rgbd.hpp>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using hvsim::CameraOptics;
using hvsim::Intrinsics;
using hvsim::RenderSettings;
using hvsim::SimCamera;

namespace {

// One rendered scene per size, shared by every benchmark.
struct SceneData {
    int w, h;
    std::vector<uint16_t> depth, ir;
};

const SceneData& Depth(int w, int h)
{
    static std::vector<SceneData> cache;
    for (const SceneData& d : cache)
        if (d.w == w && d.h == h)
            return d;
    SimCamera camera;
    RenderSettings s;
    s.filterOn = false;
    SceneData d{w, h, std::vector<uint16_t>(std::size_t(w) * h),
                std::vector<uint16_t>(std::size_t(w) * h)};
    camera.RenderDepthIr(1.0, 0, w, h, s, d.depth.data(), d.ir.data());
    cache.push_back(std::move(d));
    return cache.back();
}

const std::vector<uint8_t>& Yuyv(int w, int h)
{
    static std::vector<std::pair<std::pair<int, int>, std::vector<uint8_t>>> cache;
    for (const auto& c : cache)
        if (c.first == std::make_pair(w, h))
            return c.second;
    SimCamera camera;
    RenderSettings s;
    std::vector<uint8_t> yuyv(std::size_t(w) * h * 2);
    camera.RenderColorYuyv(1.0, 0, w, h, s, yuyv.data());
    cache.push_back({{w, h}, std::move(yuyv)});
    return cache.back().second;
}

cv::Matx33d CameraMatrix(const Intrinsics& in)
{
    return {in.fx, 0, in.cx, 0, in.fy, in.cy, 0, 0, 1};
}

cv::Mat DistCoeffs(const Intrinsics& in)
{
    return (cv::Mat_<double>(1, 4) << in.k1, in.k2, 0, 0);
}

// The intrinsics of an image resampled (nearest, centre-aligned) to w x h.
Intrinsics Scaled(Intrinsics in, int w, int h)
{
    const double sx = double(in.width) / w, sy = double(in.height) / h;
    in.fx /= sx;
    in.fy /= sy;
    in.cx = (in.cx + 0.5) / sx - 0.5;
    in.cy = (in.cy + 0.5) / sy - 0.5;
    in.width = w;
    in.height = h;
    return in;
}

// The floor of a job that reads `in` bytes and writes `out` bytes.
struct CopyFloor {
    std::vector<uint8_t> src, dst;
    std::size_t in, out;
    CopyFloor(std::size_t inBytes, std::size_t outBytes)
        : src(std::max(inBytes, outBytes), 1),
          dst(std::max(inBytes, outBytes)),
          in(inBytes),
          out(outBytes)
    {}
    void operator()()
    {
        std::memcpy(dst.data(), src.data(), in);
        std::memcpy(dst.data(), src.data(), out);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds per call of each job: medians of interleaved batches, CPU time of this thread and wall
// time.
struct JobTimes {
    std::vector<double> cpu, wall;
};

JobTimes Interleaved(const std::vector<std::function<void()>>& jobs, int reps)
{
    std::vector<std::vector<double>> cpu(jobs.size()), wall(jobs.size());
    for (const auto& job : jobs)
        job();  // warm: tables, caches and the allocator's free lists
    for (int batch = 0; batch < 7; ++batch) {
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const double c0 = ThreadCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < reps; ++r)
                jobs[j]();
            const auto t1 = std::chrono::steady_clock::now();
            cpu[j].push_back((ThreadCpuSeconds() - c0) / reps);
            wall[j].push_back(std::chrono::duration<double>(t1 - t0).count() / reps);
        }
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    JobTimes t;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        t.cpu.push_back(median(cpu[j]));
        t.wall.push_back(median(wall[j]));
    }
    return t;
}

// A named reference of a model benchmark; its ratio is reported as x_<name> (reference / model).
struct Reference {
    std::string name;
    std::function<void()> job;
};

void Ratios(benchmark::State& state, const std::function<void()>& model,
            const std::function<void()>& floor, const std::vector<Reference>& references, int reps)
{
    std::vector<std::function<void()>> jobs{model, floor};
    for (const Reference& r : references)
        jobs.push_back(r.job);
    const JobTimes t = Interleaved(jobs, reps);
    state.counters["model_ms"] = t.cpu[0] * 1e3;
    state.counters["model_wall_ms"] = t.wall[0] * 1e3;
    state.counters["floor_ms"] = t.cpu[1] * 1e3;
    state.counters["x_floor"] = t.cpu[0] / t.cpu[1];
    for (std::size_t k = 0; k < references.size(); ++k) {
        state.counters[references[k].name + "_ms"] = t.cpu[k + 2] * 1e3;
        state.counters["x_" + references[k].name] = t.cpu[k + 2] / t.cpu[0];
    }
}

void Ratios(benchmark::State& state, const std::function<void()>& model,
            const std::function<void()>& floor, const std::function<void()>& opencv, int reps)
{
    Ratios(state, model, floor, {{"opencv", opencv}}, reps);
}

int RepsFor(std::size_t pixels)
{
    return int(std::max<std::size_t>(3, 30000000 / std::max<std::size_t>(pixels, 1) / 10));
}

// --- Point cloud -------------------------------------------------------------------------------

void BM_PointCloud(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool undistort = state.range(2) != 0;
    const SceneData& d = Depth(w, h);
    SimCamera camera;
    std::vector<XyzPoint> out(d.depth.size());
    const auto model = [&] {
        camera.PointCloud(w, h, d.depth.data(), out.data(), undistort);
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state)
        model();
    const cv::Mat depth(h, w, CV_16UC1, const_cast<uint16_t*>(d.depth.data()));
    const cv::Mat K(CameraMatrix(camera.Optics().Depth(w, h)));
    cv::Mat points;
    CopyFloor floor(d.depth.size() * 2, out.size() * sizeof(XyzPoint));
    Ratios(
        state, model, std::ref(floor),
        [&] {
            cv::rgbd::depthTo3d(depth, K, points);
            benchmark::DoNotOptimize(points.data);
        },
        RepsFor(d.depth.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.depth.size()) * 14);
}
BENCHMARK(BM_PointCloud)
    ->ArgNames({"w", "h", "undistort"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_OpenCvDepthTo3d(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const SceneData& d = Depth(w, h);
    const cv::Mat depth(h, w, CV_16UC1, const_cast<uint16_t*>(d.depth.data()));
    const cv::Mat K(CameraMatrix(CameraOptics().Depth(w, h)));
    cv::Mat points;
    for (auto _ : state) {
        cv::rgbd::depthTo3d(depth, K, points);
        benchmark::DoNotOptimize(points.data);
    }
}
BENCHMARK(BM_OpenCvDepthTo3d)
    ->ArgNames({"w", "h"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// --- Depth colour map ----------------------------------------------------------------------------

void BM_DepthColor(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const SceneData& d = Depth(w, h);
    SimCamera camera;
    const int n = int(d.depth.size());
    std::vector<uint8_t> rgb(std::size_t(n) * 3);
    const auto model = [&] {
        camera.DepthColor(0, 3000, n, d.depth.data(), rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    };
    for (auto _ : state)
        model();
    // OpenCV: scale the user range to 8 bits, then a colour map.
    const cv::Mat depth(h, w, CV_16UC1, const_cast<uint16_t*>(d.depth.data()));
    cv::Mat scaled, mapped;
    CopyFloor floor(std::size_t(n) * 2, std::size_t(n) * 3);
    Ratios(
        state, model, std::ref(floor),
        [&] {
            depth.convertTo(scaled, CV_8U, 255.0 / 3000.0, 0);
            cv::applyColorMap(scaled, mapped, cv::COLORMAP_JET);
            benchmark::DoNotOptimize(mapped.data);
        },
        RepsFor(d.depth.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 5);
}
BENCHMARK(BM_DepthColor)
    ->ArgNames({"w", "h"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// --- Undistortion --------------------------------------------------------------------------------

void BM_Undistort(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const SceneData& d = Depth(w, h);
    SimCamera camera;
    std::vector<uint16_t> out(d.depth.size());
    const auto model = [&] {
        camera.UndistortImage(d.depth.data(), w, h, out.data());
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state)
        model();
    const Intrinsics in = camera.Optics().Depth(w, h);
    // OpenCV's two map formats: float maps (the same table as ours) and its fixed-point maps
    // (CV_16SC2, its fast path, which truncates instead of rounding).
    cv::Mat mapX, mapY, fixedXy, fixedFrac, dst;
    cv::initUndistortRectifyMap(CameraMatrix(in), DistCoeffs(in), cv::noArray(), CameraMatrix(in),
                                cv::Size(w, h), CV_32FC1, mapX, mapY);
    cv::initUndistortRectifyMap(CameraMatrix(in), DistCoeffs(in), cv::noArray(), CameraMatrix(in),
                                cv::Size(w, h), CV_16SC2, fixedXy, fixedFrac);
    const cv::Mat src(h, w, CV_16UC1, const_cast<uint16_t*>(d.depth.data()));
    CopyFloor floor(d.depth.size() * 2, out.size() * 2);
    Ratios(state, model, std::ref(floor),
           {{"opencv_float",
             [&] {
                 cv::remap(src, dst, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, 0);
                 benchmark::DoNotOptimize(dst.data);
             }},
            {"opencv_16sc2",
             [&] {
                 cv::remap(src, dst, fixedXy, cv::noArray(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                           0);
                 benchmark::DoNotOptimize(dst.data);
             }}},
           RepsFor(d.depth.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.depth.size()) * 4);
}
BENCHMARK(BM_Undistort)
    ->ArgNames({"w", "h"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// --- RGB-D fusion ----------------------------------------------------------------------------------

// Depth 640x480 into colour cw x ch, output ow x oh, depth to RGB. The references make the same
// output at the same size from the same input:
//   reg_nodist  cv::rgbd::registerDepth without a distortion model (depth only; ours distorts),
//               into the output's image plane; for an output k >= 2 times the depth image's
//               size, into that plane scaled down by k (1920x1080: 960x540), then a nearest
//               upscale
//   reg_dist    the same with the colour camera's distortion
//   same_work   reg_nodist plus the colour image converted (and resampled) to the output, which
//               GetRGBD also delivers
void BM_RgbdDepthToRgb(benchmark::State& state)
{
    const int dw = 640, dh = 480;
    const int cw = int(state.range(0)), ch = int(state.range(1));
    const int ow = int(state.range(2)), oh = int(state.range(3));
    const SceneData& d = Depth(dw, dh);
    const std::vector<uint8_t>& yuyv = Yuyv(cw, ch);
    SimCamera camera;
    std::vector<uint16_t> outDepth(std::size_t(ow) * oh);
    std::vector<uint8_t> outRgb(outDepth.size() * 3);
    const auto model = [&] {
        camera.Rgbd(dw, dh, d.depth.data(), cw, ch, yuyv.data(), ow, oh, outDepth.data(),
                    outRgb.data(), true);
        benchmark::DoNotOptimize(outDepth.data());
    };
    for (auto _ : state)
        model();

    const CameraOptics& o = camera.Optics();
    cv::Matx44d rt = cv::Matx44d::eye();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            rt(i, j) = o.rotation[i * 3 + j];
        rt(i, 3) = o.translation[i] / 1000.0;  // registerDepth works in metres
    }
    // The registration plane: the output, or for an output k >= 2 times the depth image's size
    // the output scaled down by k, upscaled afterwards (registerDepth needs a plane at least as
    // large as the depth image: it fills a plane-sized table from the depth pixels).
    const int k = std::max(1, std::min(ow / dw, oh / dh));
    const bool upscale = k > 1;
    const int rw = ow / k, rh = oh / k;
    const Intrinsics plane = Scaled(o.Color(cw, ch), rw, rh);
    const cv::Mat depth(dh, dw, CV_16UC1, const_cast<uint16_t*>(d.depth.data()));
    const cv::Mat Kd(CameraMatrix(o.Depth(dw, dh))), Kp(CameraMatrix(plane));
    const cv::Mat dist = DistCoeffs(plane), noDist = cv::Mat::zeros(1, 4, CV_64F);
    cv::Mat registered, upscaled, rgb, rgbOut;
    const auto registration = [&](const cv::Mat& coefficients) {
        cv::rgbd::registerDepth(Kd, Kp, coefficients, rt, depth, cv::Size(rw, rh), registered,
                                false);
        if (upscale)
            cv::resize(registered, upscaled, cv::Size(ow, oh), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(registered.data);
    };
    const auto colour = [&] {
        const cv::Mat src(ch, cw, CV_8UC2, const_cast<uint8_t*>(yuyv.data()));
        if (cw == ow && ch == oh) {
            cv::cvtColor(src, rgbOut, cv::COLOR_YUV2RGB_YUYV);
        } else {
            cv::cvtColor(src, rgb, cv::COLOR_YUV2RGB_YUYV);
            cv::resize(rgb, rgbOut, cv::Size(ow, oh), 0, 0, cv::INTER_NEAREST);
        }
        benchmark::DoNotOptimize(rgbOut.data);
    };
    CopyFloor floor(d.depth.size() * 2 + yuyv.size(), outDepth.size() * 2 + outRgb.size());
    Ratios(state, model, std::ref(floor),
           {{"reg_nodist", [&] { registration(noDist); }},
            {"reg_dist", [&] { registration(dist); }},
            {"same_work",
             [&] {
                 registration(noDist);
                 colour();
             }},
            {"colour_only", colour}},
           10);
    state.counters["filled"] =
        double(std::count_if(outDepth.begin(), outDepth.end(), [](uint16_t v) { return v; })) /
        double(outDepth.size());
}
BENCHMARK(BM_RgbdDepthToRgb)
    ->ArgNames({"cw", "ch", "ow", "oh"})
    ->Args({640, 480, 640, 480})
    ->Args({1920, 1080, 1920, 1080})
    ->Args({1920, 1080, 640, 480})
    ->Unit(benchmark::kMillisecond);

void BM_RgbdColorToDepth(benchmark::State& state)
{
    const int dw = 640, dh = 480;
    const int cw = int(state.range(0)), ch = int(state.range(1));
    const SceneData& d = Depth(dw, dh);
    const std::vector<uint8_t>& yuyv = Yuyv(cw, ch);
    SimCamera camera;
    std::vector<uint16_t> outDepth(std::size_t(dw) * dh);
    std::vector<uint8_t> outRgb(outDepth.size() * 3);
    for (auto _ : state) {
        camera.Rgbd(dw, dh, d.depth.data(), cw, ch, yuyv.data(), dw, dh, outDepth.data(),
                    outRgb.data(), false);
        benchmark::DoNotOptimize(outRgb.data());
    }
}
BENCHMARK(BM_RgbdColorToDepth)
    ->ArgNames({"cw", "ch"})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

void BM_OpenCvYuyvToRgb(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint8_t>& yuyv = Yuyv(w, h);
    const cv::Mat src(h, w, CV_8UC2, const_cast<uint8_t*>(yuyv.data()));
    cv::Mat rgb;
    for (auto _ : state) {
        cv::cvtColor(src, rgb, cv::COLOR_YUV2RGB_YUYV);
        benchmark::DoNotOptimize(rgb.data);
    }
}
BENCHMARK(BM_OpenCvYuyvToRgb)
    ->ArgNames({"w", "h"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The same point cloud through the library's export, with its checks and device look-up.
void BM_ExportPointCloud(benchmark::State& state)
{
    const int w = 640, h = 480;
    const SceneData& d = Depth(w, h);
    int count = 0;
    if (InitSDK() != 0 || FindDevice(&count, nullptr) != 0 || count < 1) {
        state.SkipWithError("no simulated device");
        return;
    }
    std::vector<SdkDeviceRecord> records(static_cast<std::size_t>(count));
    if (FindDevice(&count, records.data()) != 0 || OpenDevice(&records[0]) != 0) {
        state.SkipWithError("cannot open the simulated device");
        UnInitSDK();
        return;
    }
    std::vector<XyzPoint> out(d.depth.size());
    for (auto _ : state) {
        GetDepthPointCloud(records[0].id, w, h, d.depth.data(), out.data(), true);
        benchmark::DoNotOptimize(out.data());
    }
    CloseDevice(records[0].id);
    UnInitSDK();
}
BENCHMARK(BM_ExportPointCloud)->Unit(benchmark::kMicrosecond);

// --- One device at 30 fps ---------------------------------------------------------------------------

// One frame set of a streaming device: depth and IR 640x480 through the default filter chain (or
// none) and colour 1920x1080, back to back on a warm core. core_pct_30fps is the share of one
// core at 30 frame sets a second, from the thread's CPU time. This is a lower bound: a producer
// among four streaming cameras pays for cold caches and a shared core (the pipeline benchmark's
// BM_StreamingCameras measures that).
void BM_DeviceFrameSet(benchmark::State& state)
{
    const bool filters = state.range(0) != 0;
    SimCamera camera;
    RenderSettings s;
    s.filterOn = filters;
    s.filters = {{HV_FILTER_AMPLITUDE, {20}},
                 {HV_FILTER_MEDIAN, {3, 1}},
                 {HV_FILTER_EDGE, {150}},
                 {HV_FILTER_SPECKLE, {100, 100}},
                 {HV_FILTER_TIME, {3}}};
    std::vector<uint16_t> depth(640 * 480), ir(640 * 480);
    std::vector<uint8_t> yuyv(1920 * 1080 * 2);
    // Per-resolution caches are built once when a stream starts; the figure is the steady state.
    camera.RenderDepthIr(0, 0, 640, 480, s, depth.data(), ir.data());
    camera.RenderColorYuyv(0, 0, 1920, 1080, s, yuyv.data());
    uint64_t frame = 1;
    double seconds = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuSeconds();
        const double t = double(frame) / 30.0;
        camera.RenderDepthIr(t, frame, 640, 480, s, depth.data(), ir.data());
        camera.RenderColorYuyv(t, frame, 1920, 1080, s, yuyv.data());
        ++frame;
        benchmark::DoNotOptimize(yuyv.data());
        seconds += ThreadCpuSeconds() - c0;
    }
    const double ms = seconds * 1e3 / double(state.iterations());
    state.counters["cpu_ms_per_set"] = ms;
    state.counters["core_pct_30fps"] = ms * 30.0 / 10.0;  // ms per second / 1000 * 100
}
BENCHMARK(BM_DeviceFrameSet)->ArgNames({"filters"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Parts of the frame set, to see where its time goes.
void BM_DeviceFramePart(benchmark::State& state)
{
    const int part = int(state.range(0));
    SimCamera camera;
    RenderSettings s;
    s.filterOn = false;
    std::vector<uint16_t> depth(640 * 480), ir(640 * 480);
    std::vector<uint8_t> yuyv(1920 * 1080 * 2);
    camera.RenderDepthIr(0, 0, 640, 480, s, depth.data(), ir.data());
    camera.RenderColorYuyv(0, 0, 1920, 1080, s, yuyv.data());
    uint64_t frame = 1;
    for (auto _ : state) {
        const double t = double(frame) / 30.0;
        if (part == 0)
            camera.RenderDepthIr(t, frame, 640, 480, s, depth.data(), ir.data());
        else
            camera.RenderColorYuyv(t, frame, 1920, 1080, s, yuyv.data());
        ++frame;
    }
    state.SetLabel(part == 0 ? "depth+ir 640x480, no filters" : "colour 1920x1080");
}
BENCHMARK(BM_DeviceFramePart)->ArgNames({"part"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FilterChain(benchmark::State& state)
{
    const int type = int(state.range(0));
    SimCamera camera;
    RenderSettings s;
    s.filters = {{type, {}}};
    const SceneData& d = Depth(640, 480);
    std::vector<uint16_t> depth(d.depth.size());
    for (auto _ : state) {
        std::memcpy(depth.data(), d.depth.data(), depth.size() * 2);
        camera.ApplyFilters(s, 640, 480, depth.data(), d.ir.data());
    }
}
BENCHMARK(BM_FilterChain)
    ->ArgNames({"type"})
    ->Arg(HV_FILTER_AMPLITUDE)
    ->Arg(HV_FILTER_MEDIAN)
    ->Arg(HV_FILTER_EDGE)
    ->Arg(HV_FILTER_SPECKLE)
    ->Arg(HV_FILTER_TIME)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Every figure is single-threaded, OpenCV's routines included, so the thread's CPU time is
    // the whole cost.
    cv::setNumThreads(1);
    // Freed memory stays with the process: OpenCV's per-call temporaries are reused instead of
    // being faulted in afresh on every call.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
