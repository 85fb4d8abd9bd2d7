// The stream views: the work a depth view does on the acquisition thread per frame, the renderer's
// upload, and four simulated cameras streaming into their views with the GUI thread measured.
//
// Frame benchmarks run, in the same loop on the same frame, a memcpy of the bytes the step reads
// (the floor) and, where one exists, the established routine for the same job (OpenCV's RGB to
// 32-bit conversion, which is what making the pixmap does), and report:
//   view_ms     OnFrameData per frame (image over the samples, pixmap, readout sample, signal)
//   floor_ms    memcpy of the frame's colour bytes (w x h x 3)
//   view_per_floor  view_ms / floor_ms (goal: at most 3)
//   cvt_ms      cv::cvtColor RGB -> BGRA of the same image
// The IR, RGB (plain and with detection boxes) and RGB-D 2D views report view_ms, floor_ms and
// view_per_floor the same way, the floor being a memcpy of the plane they turn into a picture.
// BM_FourCamerasIntoAllViews streams the four cameras into all nine views their streams feed.
// The upload benchmark reports updatePointCloud of 307,200 points against a memcpy of their
// 7.4 MB. The streaming benchmark runs four cameras at 30 fps into depth views for a few seconds
// and reports the GUI thread's busy share, the age of the newest frame at each paint (p50, p95)
// and how many frames were dispatched and painted.
//
// Needs a display for the GL parts: xvfb-run -a ./bench_views (QT_QPA_PLATFORM=xcb).
#include <benchmark/benchmark.h>

#include "BenchQtMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "DeviceControl.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "HVOpenGLWidget.h"
#include "HalvorenSim.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One hand-made 2D frame set: colour map and depth of w x h.
void Fill2d(FrameSet& set, int w, int h)
{
    uint8_t* rgb = set.PrepareItem(FRAME_KIND_DEPTH_COLOR, w, h, size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h * 3; ++i)
        rgb[i] = uint8_t(i * 31 + (i >> 9));
    auto* depth =
        reinterpret_cast<uint16_t*>(set.PrepareItem(FRAME_KIND_DEPTH, w, h, size_t(w) * h * 2));
    for (size_t i = 0; i < size_t(w) * h; ++i)
        depth[i] = uint16_t(500 + i % 3000);
}

void BM_DepthView2dFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    FrameSet set;
    set.nTimestamp = 1700000000000ULL;
    Fill2d(set, w, h);
    const FrameData* colour = set.Find(FRAME_KIND_DEPTH_COLOR);
    const size_t bytes = size_t(w) * h * 3;
    std::vector<uint8_t> copy(bytes);
    GraphCloudWidget view;
    view.resize(640, 480);
    cv::Mat bgra;
    double total = 0, floor = 0, cvt = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view.OnFrameData(set);
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), colour->data, bytes);
        benchmark::DoNotOptimize(copy.data());
        const auto t2 = Clock::now();
        cv::cvtColor(cv::Mat(h, w, CV_8UC3, colour->data), bgra, cv::COLOR_RGB2BGRA);
        const auto t3 = Clock::now();
        total += Ms(t1 - t0);
        floor += Ms(t2 - t1);
        cvt += Ms(t3 - t2);
        ++n;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (n % 16 == 0) {
            state.PauseTiming();
            ProcessEvents();  // let the view take its update as the GUI thread would
            state.ResumeTiming();
        }
    }
    state.counters["view_ms"] = total / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["view_per_floor"] = total / floor;
    state.counters["cvt_ms"] = cvt / n;
    state.counters["view_per_cvt"] = total / cvt;
}
BENCHMARK(BM_DepthView2dFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_DepthView3dFrame(benchmark::State& state)
{
    const int w = 640, h = 480;
    FrameSet set;
    auto* points = reinterpret_cast<float*>(
        set.PrepareItem(FRAME_KIND_DEPTH_POINTCLOUD, w, h, size_t(w) * h * 6 * sizeof(float)));
    for (size_t i = 0; i < size_t(w) * h * 6; ++i)
        points[i] = float(i % 1000);
    const size_t bytes = size_t(w) * h * 6 * sizeof(float);
    std::vector<uint8_t> copy(bytes);
    GraphCloudWidget view;
    view.findChild<QPushButton*>("btn_3d")->click();
    double total = 0, floor = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view.OnFrameData(set);
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), points, bytes);
        benchmark::DoNotOptimize(copy.data());
        const auto t2 = Clock::now();
        total += Ms(t1 - t0);
        floor += Ms(t2 - t1);
        ++n;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["view_ms"] = total / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["view_per_floor"] = total / floor;
}
BENCHMARK(BM_DepthView3dFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- IR, RGB and RGB-D views: OnFrameData against a memcpy of the frame's input bytes ----------

// Times view.OnFrameData(set) per frame against a memcpy of `bytes` bytes from `source` (the
// plane the view turns into its picture) and, as a second reference, a memcpy of the 32-bit
// picture it makes (w x h x 4, "out_floor_ms"), letting the GUI thread take the queued updates
// now and then, outside the timing.
template <typename View>
void RunViewFrame(benchmark::State& state, View& view, const FrameSet& set, const void* source,
                  size_t bytes)
{
    std::vector<uint8_t> copy(bytes);
    const size_t outBytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    std::vector<uint8_t> picture(outBytes, 1), pictureCopy(outBytes);
    double total = 0, floor = 0, outFloor = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view.OnFrameData(set);
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), source, bytes);
        benchmark::DoNotOptimize(copy.data());
        const auto t2 = Clock::now();
        std::memcpy(pictureCopy.data(), picture.data(), outBytes);
        benchmark::DoNotOptimize(pictureCopy.data());
        const auto t3 = Clock::now();
        total += Ms(t1 - t0);
        floor += Ms(t2 - t1);
        outFloor += Ms(t3 - t2);
        ++n;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (n % 16 == 0) {
            state.PauseTiming();
            ProcessEvents();
            state.ResumeTiming();
        }
    }
    state.counters["view_ms"] = total / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["view_per_floor"] = total / floor;
    state.counters["out_floor_ms"] = outFloor / n;
    state.counters["view_per_out_floor"] = total / outFloor;
}

uint8_t* FillBytes(FrameSet& set, int kind, int w, int h, size_t bytesPerPixel)
{
    const size_t bytes = size_t(w) * h * bytesPerPixel;
    uint8_t* p = set.PrepareItem(kind, w, h, bytes);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = uint8_t(i * 31 + (i >> 9));
    return p;
}

void FillDepth(FrameSet& set, int kind, int w, int h)
{
    auto* depth = reinterpret_cast<uint16_t*>(set.PrepareItem(kind, w, h, size_t(w) * h * 2));
    for (size_t i = 0; i < size_t(w) * h; ++i)
        depth[i] = uint16_t(500 + i % 3000);
}

// IR: 16-bit samples to grey and pixmap; the floor copies the 2 bytes per pixel it reads.
void BM_IRViewFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    FrameSet set;
    const uint8_t* ir = FillBytes(set, FRAME_KIND_IR, w, h, 2);
    GraphIRWidget view(nullptr);
    RunViewFrame(state, view, set, ir, size_t(w) * h * 2);
}
BENCHMARK(BM_IRViewFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// RGB view, variant 4 (the RGB stream's picture).
void BM_RGBViewFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    FrameSet set;
    const uint8_t* rgb = FillBytes(set, FRAME_KIND_RGB, w, h, 3);
    GraphRGBWidget view(nullptr);
    RunViewFrame(state, view, set, rgb, size_t(w) * h * 3);
}
BENCHMARK(BM_RGBViewFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// RGB view, variant 8: the RGB-D path's picture with two detection boxes and their depths drawn
// on the view's own copy.
void BM_RGBAIViewFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    FrameSet set;
    const uint8_t* rgb = FillBytes(set, FRAME_KIND_RGBD_RGB, w, h, 3);
    FillDepth(set, FRAME_KIND_RGBD_DEPTH, w, h);
    AIDetectionList list{};
    const int32_t count = 2;
    std::memcpy(reinterpret_cast<uint8_t*>(&list) + offsetof(AIDetectionList, count), &count,
                sizeof count);
    for (int i = 0; i < count; ++i) {
        AIDetectionBox box{};
        std::snprintf(box.label, sizeof box.label, "%s", i ? "ball" : "box");
        box.x1 = w / 8 + i * w / 2;
        box.x2 = box.x1 + w / 4;
        box.y1 = h / 4;
        box.y2 = h / 4 + h / 3;
        std::memcpy(reinterpret_cast<uint8_t*>(&list) + offsetof(AIDetectionList, boxes) +
                        size_t(i) * sizeof box,
                    &box, sizeof box);
    }
    std::memcpy(set.PrepareItem(FRAME_KIND_AI, 0, 0, sizeof list), &list, sizeof list);
    GraphRGBWidget view(nullptr);
    view.SetDeviceId(-1);
    view.AttachToFrameCenter(OBSERVER_RGB_AI);
    RunViewFrame(state, view, set, rgb, size_t(w) * h * 3);
    view.DetachFromFrameCenter();
}
BENCHMARK(BM_RGBAIViewFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// RGB-D view, 2D page: the colour-mapped aligned depth and the readout sample.
void BM_RGBDView2dFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    FrameSet set;
    const uint8_t* colour = FillBytes(set, FRAME_KIND_RGBD_DEPTH_COLOR, w, h, 3);
    FillDepth(set, FRAME_KIND_RGBD_DEPTH, w, h);
    GraphRGBDWidget view(nullptr);
    RunViewFrame(state, view, set, colour, size_t(w) * h * 3);
}
BENCHMARK(BM_RGBDView2dFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// updatePointCloud writes a line per upload; keep it out of the benchmark's output.
struct SilenceStdout {
    SilenceStdout() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~SilenceStdout() { std::cout.rdbuf(old); }
    std::ostringstream sink;
    std::streambuf* old;
};

void BM_UpdatePointCloud(benchmark::State& state)
{
    constexpr int kPoints = 640 * 480;  // 307,200
    std::vector<float> points(size_t(kPoints) * 6);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = float(i % 977);
    const size_t bytes = points.size() * sizeof(float);
    std::vector<uint8_t> copy(bytes);
    HVOpenGLWidget gl;
    gl.resize(640, 480);
    gl.show();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!gl.IsGLReady() && Clock::now() < deadline)
        ProcessEvents();
    if (!gl.IsGLReady()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    float* const data = points.data();
    SilenceStdout quiet;
    double total = 0, floor = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        gl.updatePointCloud(data, kPoints);
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), data, bytes);
        benchmark::DoNotOptimize(copy.data());
        const auto t2 = Clock::now();
        total += Ms(t1 - t0);
        floor += Ms(t2 - t1);
        ++n;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        ProcessEvents();  // the paint the upload scheduled
        state.ResumeTiming();
    }
    state.counters["upload_ms"] = total / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["upload_per_floor"] = total / floor;
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_UpdatePointCloud)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- four cameras streaming into their views ----------------------------------------------

// Registered beside each view: the time of the newest dispatch of its device.
class DispatchProbe : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet&) override
    {
        latest = Clock::now().time_since_epoch().count();
        ++count;
    }
    std::atomic<Clock::rep> latest{0};
    std::atomic<uint64_t> count{0};
};

// Watches one view's image area: the age of the newest dispatched frame at each paint.
class PaintProbe : public QObject {
public:
    PaintProbe(QWidget* page, DispatchProbe* dispatch) : m_dispatch(dispatch)
    {
        page->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const Clock::rep latest = m_dispatch->latest;
            if (latest != 0 && latest != m_lastSeen) {
                m_lastSeen = latest;
                ages.push_back(Ms(Clock::now().time_since_epoch() - Clock::duration(latest)));
            }
        }
        return false;
    }
    std::vector<double> ages;

private:
    DispatchProbe* m_dispatch;
    Clock::rep m_lastSeen = 0;
};

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_FourCamerasIntoViews(benchmark::State& state)
{
    HVSim_Reset();
    DeviceControl::ResetForTests();
    DeviceControl* control = DeviceControl::GetInstance();
    std::vector<DeviceInfo> devices;
    if (control->FindDevice(devices) != EC_SUCCESS || devices.empty()) {
        state.SkipWithError("no simulated device");
        return;
    }
    QWidget area;
    area.resize(1280, 960);
    std::vector<std::unique_ptr<DispatchProbe>> dispatch;
    std::vector<std::unique_ptr<PaintProbe>> paints;
    std::vector<uint32_t> streaming;
    int index = 0;
    for (const DeviceInfo& device : devices) {
        const uint32_t id = device.nId;
        if (control->OpenDevice(id) != EC_SUCCESS)
            continue;
        auto* view = new GraphCloudWidget(&area);
        view->setGeometry((index % 2) * 640, (index / 2) * 480, 640, 480);
        view->SetDeviceId(int(id));
        view->AttachToFrameCenter();
        dispatch.push_back(std::make_unique<DispatchProbe>());
        control->RegisterObserver(id, OBSERVER_DEPTH_IMAGE, dispatch.back().get());
        paints.push_back(std::make_unique<PaintProbe>(view->findChild<QWidget*>("page_2d"),
                                                      dispatch.back().get()));
        if (control->StartStreaming(id, STREAM_DEPTH) == EC_SUCCESS)
            streaming.push_back(id);
        ++index;
    }
    area.show();

    // The GUI thread's own CPU time over the wall time: everything it does, painting included.
    double busyMs = 0, wallMs = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        QEventLoop loop;  // sleeps while there is nothing to do, as the application's loop
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        wallMs = Ms(Clock::now() - t0);
        busyMs = ThreadCpuMs() - cpu0;
        state.SetIterationTime(wallMs / 1000.0);
    }

    std::vector<double> ages;
    uint64_t dispatched = 0;
    for (const auto& p : paints)
        ages.insert(ages.end(), p->ages.begin(), p->ages.end());
    for (const auto& d : dispatch)
        dispatched += d->count;
    std::sort(ages.begin(), ages.end());
    auto pct = [&](double q) { return ages.empty() ? 0.0 : ages[size_t(q * (ages.size() - 1))]; };
    state.counters["cameras"] = double(streaming.size());
    state.counters["gui_busy_share"] = busyMs / wallMs;
    state.counters["age_p50_ms"] = pct(0.50);
    state.counters["age_p95_ms"] = pct(0.95);
    state.counters["dispatched"] = double(dispatched);
    state.counters["painted"] = double(ages.size());

    for (uint32_t id : streaming)
        control->StopStreaming(id);
    for (size_t i = 0; i < dispatch.size(); ++i)
        control->UnregisterObserver(devices[i].nId, OBSERVER_DEPTH_IMAGE, dispatch[i].get());
}
BENCHMARK(BM_FourCamerasIntoViews)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The four default cameras on their richest streams, each into every view its stream feeds:
// 263 DEPTHIRRGB (depth, IR, RGB), 261 DEPTHIR (depth, IR), 257 RGBD (RGB-D, RGB with depth
// readout), 268 RGBDAI (RGB-D, RGB with detection boxes); nine tiles. Same counters as above,
// over every view.
void BM_FourCamerasIntoAllViews(benchmark::State& state)
{
    HVSim_Reset();
    DeviceControl::ResetForTests();
    DeviceControl* control = DeviceControl::GetInstance();
    std::vector<DeviceInfo> devices;
    if (control->FindDevice(devices) != EC_SUCCESS || devices.empty()) {
        state.SkipWithError("no simulated device");
        return;
    }
    struct Camera {
        uint32_t id;
        StreamType stream;
        std::vector<int> views;  // observer types
    };
    const Camera cameras[] = {
        {263, STREAM_DEPTHIRRGB, {OBSERVER_DEPTH_IMAGE, OBSERVER_IR, OBSERVER_RGB}},
        {261, STREAM_DEPTHIR, {OBSERVER_DEPTH_IMAGE, OBSERVER_IR}},
        {257, STREAM_RGBD, {OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_RGB}},
        {268, STREAM_RGBDAI, {OBSERVER_RGBD_IMAGE, OBSERVER_RGB_AI}},
    };
    QWidget area;
    area.resize(1278, 960);
    std::vector<std::unique_ptr<DispatchProbe>> dispatch;
    std::vector<std::pair<uint32_t, ObserverType>> probeTypes;
    std::vector<std::unique_ptr<PaintProbe>> paints;
    std::vector<uint32_t> streaming;
    int tile = 0;
    ResolutionInfo vga;
    vga.nWidth = 640;
    vga.nHeight = 480;
    vga.nCode = 2;
    for (const Camera& camera : cameras) {
        if (control->OpenDevice(camera.id) != EC_SUCCESS)
            continue;
        control->SetFrameResolution(camera.id, RESOLUTION_KIND_RGBD, &vga);
        if (camera.stream == STREAM_RGBDAI)  // detections are in colour pixels: same size
            control->SetFrameResolution(camera.id, RESOLUTION_KIND_RGB, &vga);
        dispatch.push_back(std::make_unique<DispatchProbe>());
        const auto probeType = static_cast<ObserverType>(camera.views.front());
        control->RegisterObserver(camera.id, probeType, dispatch.back().get());
        probeTypes.emplace_back(camera.id, probeType);
        for (int type : camera.views) {
            QWidget* view = nullptr;
            QWidget* page = nullptr;
            if (type == OBSERVER_DEPTH_IMAGE) {
                auto* v = new GraphCloudWidget(&area);
                v->SetDeviceId(int(camera.id));
                v->AttachToFrameCenter();
                view = v;
                page = v->findChild<QWidget*>("page_2d");
            } else if (type == OBSERVER_IR) {
                auto* v = new GraphIRWidget(&area);
                v->SetDeviceId(int(camera.id));
                v->AttachToFrameCenter();
                view = v;
                page = v->findChild<QWidget*>("view_widget");
            } else if (type == OBSERVER_RGBD_IMAGE) {
                auto* v = new GraphRGBDWidget(&area);
                v->SetDeviceId(int(camera.id));
                v->AttachToFrameCenter();
                view = v;
                page = v->findChild<QWidget*>("page_2d");
            } else {
                auto* v = new GraphRGBWidget(&area);
                v->SetDeviceId(int(camera.id));
                v->AttachToFrameCenter(type);
                view = v;
                page = v->findChild<QWidget*>("view_widget");
            }
            view->setGeometry((tile % 3) * 426, (tile / 3) * 320, 426, 320);
            paints.push_back(std::make_unique<PaintProbe>(page, dispatch.back().get()));
            ++tile;
        }
        if (control->StartStreaming(camera.id, camera.stream) == EC_SUCCESS)
            streaming.push_back(camera.id);
    }
    area.show();

    double busyMs = 0, wallMs = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        QEventLoop loop;  // sleeps while there is nothing to do, as the application's loop
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        wallMs = Ms(Clock::now() - t0);
        busyMs = ThreadCpuMs() - cpu0;
        state.SetIterationTime(wallMs / 1000.0);
    }

    std::vector<double> ages;
    uint64_t dispatched = 0;
    for (const auto& p : paints)
        ages.insert(ages.end(), p->ages.begin(), p->ages.end());
    for (const auto& d : dispatch)
        dispatched += d->count;
    std::sort(ages.begin(), ages.end());
    auto pct = [&](double q) { return ages.empty() ? 0.0 : ages[size_t(q * (ages.size() - 1))]; };
    state.counters["cameras"] = double(streaming.size());
    state.counters["views"] = double(tile);
    state.counters["gui_busy_share"] = busyMs / wallMs;  // CPU time of the GUI thread
    state.counters["age_p50_ms"] = pct(0.50);
    state.counters["age_p95_ms"] = pct(0.95);
    state.counters["dispatched"] = double(dispatched);
    state.counters["painted"] = double(ages.size());

    for (uint32_t id : streaming)
        control->StopStreaming(id);
    for (size_t i = 0; i < dispatch.size(); ++i)
        control->UnregisterObserver(probeTypes[i].first, probeTypes[i].second, dispatch[i].get());
}
BENCHMARK(BM_FourCamerasIntoAllViews)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunQtBenchmarks(argc, argv);
}
