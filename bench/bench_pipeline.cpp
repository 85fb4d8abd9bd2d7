// The frame pipeline: ProcessFrameData per frame set, a save request, and all default devices
// streaming end to end.
//
// OpenCV is pinned to one thread (cv::setNumThreads(1)) in this whole program, so a thread's CPU
// time is the whole cost of what it runs; every per-frame figure below is CPU time of the
// benchmark thread (thread CPU clock), with the wall time beside it where it helps.
//
// Each frame benchmark runs, in the same loop and on the same frame, the camera-library calls the
// step makes (alone) and a memcpy of the bytes the step itself writes (the floor), and reports:
//   total_ms    ProcessFrameData per frame set (total_wall_ms: its wall time)
//   library_ms  the library calls alone
//   outside_ms  total - library: copies, colour conversion, cloud assembly, bookkeeping
//   floor_ms    memcpy of the bytes the step writes outside the library
//   outside_per_floor  outside_ms / floor_ms (target <= 1.5)
//   cvt_ms      OpenCV's YUYV-to-RGB conversion alone (the established routine), where used
// The save benchmark times the request, one writer thread writing the same files, and a fresh
// four-thread pool writing them, in a rotating order within each iteration so that all three see
// the same machine; it reports medians and the parallel efficiency (single / (4 x wall)). The
// end-to-end benchmark streams all four default devices at 30 fps for 20 s and compares frames
// produced with frames dispatched; run it pinned too:
//   taskset -c 0,1 ./bench_pipeline --benchmark_filter=EndToEnd
// The streaming-cameras benchmark lets the library render all four default devices at 30 fps
// (colour devices: depth and IR 640x480, colour 1920x1080, default filters) with every view
// registered, and reports each producer thread's CPU time as a share of one core, beside the
// whole process's.
#include <benchmark/benchmark.h>

#include "BenchQtMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Configuration.h"
#include "DeviceControl.h"
#include "FrameSaveRecord.h"
#include "FrameSaveTask.h"
#include "HalvorenSim.h"
#include "ThreadPool.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double ThreadCpuMs()
{
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr uint32_t kDevice = 257;  // TR7 Dual: depth, IR and colour
constexpr int kDepthW = 640, kDepthH = 480;
constexpr int kColourW = 1920, kColourH = 1080;

class NullObserver : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet&) override { ++calls; }
    std::atomic<uint64_t> calls{0};
};

// One frame record with its own payload.
struct OwnedFrame {
    std::vector<SdkFrameInfo> infos;
    std::vector<uint8_t> payload;
    SdkFrameData record{};
    std::map<int, size_t> offsets;

    void Add(int type, int w, int h, const uint8_t* data, size_t bytes)
    {
        offsets[type] = payload.size();
        infos.push_back(SdkFrameInfo{type, h, w});
        payload.insert(payload.end(), data, data + bytes);
    }
    const SdkFrameData* Record()
    {
        record.count = static_cast<int32_t>(infos.size());
        record.infos = infos.data();
        record.payload = payload.data();
        record.payloadBytes = payload.size();
        return &record;
    }
    const uint8_t* At(int type) const { return payload.data() + offsets.at(type); }
};

// The controller with the TR7 Dual open at 640x480 depth and 1920x1080 colour, and one frame of
// the simulated scene captured from its DEPTHIRRGB stream.
struct Setup {
    DeviceControl* control = nullptr;
    std::vector<uint8_t> depth, ir, yuyv;

    static Setup& Get()
    {
        static Setup setup;
        return setup;
    }

    Setup()
    {
        HVSim_Reset();
        control = DeviceControl::GetInstance();
        std::vector<DeviceInfo> devices;
        control->FindDevice(devices);
        control->OpenDevice(kDevice);
        ResolutionInfo depthRes{kDepthW, kDepthH, 2};
        ResolutionInfo colourRes{kColourW, kColourH, 4};
        control->SetFrameResolution(kDevice, RESOLUTION_KIND_DEPTH, &depthRes);
        control->SetFrameResolution(kDevice, RESOLUTION_KIND_RGB, &colourRes);
        control->ChangeStreaming(kDevice, STREAM_DEPTHIRRGB);
        SdkFrameData* frame = nullptr;
        while (GetLastFrameData(kDevice, &frame) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        HVSim_SetManualFrames(kDevice, true);  // nothing produced in the background from now on
        size_t offset = 0;
        for (int i = 0; i < frame->count; ++i) {
            const SdkFrameInfo info = frame->infos[i];
            const size_t bytes = info.frameType == HV_FRAME_AI ? sizeof(AIDetectionList)
                                 : info.frameType == HV_FRAME_TIMESTAMP
                                     ? 8
                                     : size_t(info.width) * info.height * 2;
            const uint8_t* p = frame->payload + offset;
            if (info.frameType == HV_FRAME_DEPTH)
                depth.assign(p, p + bytes);
            else if (info.frameType == HV_FRAME_IR)
                ir.assign(p, p + bytes);
            else if (info.frameType == HV_FRAME_COLOR)
                yuyv.assign(p, p + bytes);
            offset += bytes;
        }
    }

    OwnedFrame Frame(bool withDepth, bool withIr, bool withColour) const
    {
        OwnedFrame frame;
        if (withDepth)
            frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, depth.data(), depth.size());
        if (withIr)
            frame.Add(HV_FRAME_IR, kDepthW, kDepthH, ir.data(), ir.size());
        if (withColour)
            frame.Add(HV_FRAME_COLOR, kColourW, kColourH, yuyv.data(), yuyv.size());
        const uint64_t stamp = 1700000000000ull;
        frame.Add(HV_FRAME_TIMESTAMP, 0, 0, reinterpret_cast<const uint8_t*>(&stamp), 8);
        return frame;
    }
};

// Sums of thread CPU milliseconds (wall: ProcessFrameData's wall time).
struct Timings {
    double total = 0, wall = 0, library = 0, floor = 0, cvt = 0;
    int64_t n = 0;
    void Report(benchmark::State& state) const
    {
        const double d = double(n);
        state.counters["total_ms"] = total / d;
        state.counters["total_wall_ms"] = wall / d;
        state.counters["library_ms"] = library / d;
        state.counters["outside_ms"] = (total - library) / d;
        state.counters["floor_ms"] = floor / d;
        state.counters["outside_per_floor"] = (total - library) / floor;
        state.counters["outside_share"] = (total - library) / total;
        if (cvt > 0)
            state.counters["cvt_ms"] = cvt / d;
    }
};

void CopyFloor(const std::vector<std::pair<std::vector<uint8_t>*, std::vector<uint8_t>*>>& pairs)
{
    for (const auto& pair : pairs) {
        std::memcpy(pair.second->data(), pair.first->data(), pair.first->size());
        benchmark::DoNotOptimize(pair.second->data());
    }
    benchmark::ClobberMemory();
}

// DEPTHIRRGB with the colour-mapped depth and the point cloud requested (depth image and depth
// cloud views): kinds 1 to 5.
void BM_ProcessFrame_DepthIrRgb(benchmark::State& state)
{
    Setup& s = Setup::Get();
    s.control->ChangeStreaming(kDevice, STREAM_DEPTHIRRGB);
    NullObserver observer;
    s.control->RegisterObserver(kDevice, OBSERVER_DEPTH_IMAGE, &observer);
    s.control->RegisterObserver(kDevice, OBSERVER_DEPTH_POINTCLOUD, &observer);
    OwnedFrame frame = s.Frame(true, true, true);
    const SdkFrameData* record = frame.Record();
    const size_t n = size_t(kDepthW) * kDepthH, big = size_t(kColourW) * kColourH;

    // Library reference buffers, and the floor: the bytes of kinds 1, 3, 4 and 5.
    std::vector<uint8_t> colours(n * 3), cvtOut(big * 3);
    std::vector<XyzPoint> points(n);
    std::vector<uint8_t> s1(n * 2), d1(n * 2), s4(n * 2), d4(n * 2), s5(big * 3), d5(big * 3),
        s3(n * 24), d3(n * 24);
    const std::vector<std::pair<std::vector<uint8_t>*, std::vector<uint8_t>*>> floor = {
        {&s1, &d1}, {&s4, &d4}, {&s5, &d5}, {&s3, &d3}};
    const uint16_t* depth = reinterpret_cast<const uint16_t*>(frame.At(HV_FRAME_DEPTH));

    Timings t;
    for (auto _ : state) {
        const auto w0 = Clock::now();
        const double t0 = ThreadCpuMs();
        s.control->ProcessFrameData(kDevice, record);
        const double t1 = ThreadCpuMs();
        const auto w1 = Clock::now();
        GetDepthColor(kDevice, int(n), depth, colours.data());
        GetDepthPointCloud(kDevice, kDepthW, kDepthH, depth, points.data(), false);
        const double t2 = ThreadCpuMs();
        CopyFloor(floor);
        const double t3 = ThreadCpuMs();
        cv::cvtColor(
            cv::Mat(kColourH, kColourW, CV_8UC2, const_cast<uint8_t*>(frame.At(HV_FRAME_COLOR))),
            cv::Mat(kColourH, kColourW, CV_8UC3, cvtOut.data()), cv::COLOR_YUV2RGB_YUYV);
        const double t4 = ThreadCpuMs();
        t.total += t1 - t0;
        t.wall += Ms(w1 - w0);
        t.library += t2 - t1;
        t.floor += t3 - t2;
        t.cvt += t4 - t3;
        ++t.n;
        state.SetIterationTime((t1 - t0) * 1e-3);
    }
    t.Report(state);
    s.control->UnregisterObserver(kDevice, OBSERVER_DEPTH_IMAGE, &observer);
    s.control->UnregisterObserver(kDevice, OBSERVER_DEPTH_POINTCLOUD, &observer);
}
BENCHMARK(BM_ProcessFrame_DepthIrRgb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// RGBD with both RGB-D products requested (RGB-D image and RGB-D cloud views), at the output
// size given by the argument pair.
void BM_ProcessFrame_Rgbd(benchmark::State& state)
{
    Setup& s = Setup::Get();
    const int outW = int(state.range(0)), outH = int(state.range(1));
    ResolutionInfo out{uint32_t(outW), uint32_t(outH), outW == 640 ? 2u : 4u};
    s.control->SetFrameResolution(kDevice, RESOLUTION_KIND_RGBD, &out);
    s.control->ChangeStreaming(kDevice, STREAM_RGBD);
    NullObserver observer;
    s.control->RegisterObserver(kDevice, OBSERVER_RGBD_IMAGE, &observer);
    s.control->RegisterObserver(kDevice, OBSERVER_RGBD_POINTCLOUD, &observer);
    OwnedFrame frame = s.Frame(true, false, true);
    const SdkFrameData* record = frame.Record();
    const size_t n = size_t(outW) * outH;

    std::vector<uint16_t> aligned(n);
    std::vector<uint8_t> alignedRgb(n * 3), depthColour(n * 3);
    std::vector<XyzPoint> points(n);
    std::vector<uint8_t> s8(n * 24), d8(n * 24);
    const std::vector<std::pair<std::vector<uint8_t>*, std::vector<uint8_t>*>> floor = {{&s8, &d8}};
    const uint16_t* depth = reinterpret_cast<const uint16_t*>(frame.At(HV_FRAME_DEPTH));

    Timings t;
    for (auto _ : state) {
        const auto w0 = Clock::now();
        const double t0 = ThreadCpuMs();
        s.control->ProcessFrameData(kDevice, record);
        const double t1 = ThreadCpuMs();
        const auto w1 = Clock::now();
        GetRGBD(kDevice, kDepthW, kDepthH, depth, kColourW, kColourH, frame.At(HV_FRAME_COLOR),
                outW, outH, aligned.data(), alignedRgb.data(), true);
        GetDepthPointCloud(kDevice, outW, outH, aligned.data(), points.data(), false);
        GetDepthColor(kDevice, int(n), aligned.data(), depthColour.data());
        const double t2 = ThreadCpuMs();
        CopyFloor(floor);
        const double t3 = ThreadCpuMs();
        t.total += t1 - t0;
        t.wall += Ms(w1 - w0);
        t.library += t2 - t1;
        t.floor += t3 - t2;
        ++t.n;
        state.SetIterationTime((t1 - t0) * 1e-3);
    }
    t.Report(state);
    s.control->UnregisterObserver(kDevice, OBSERVER_RGBD_IMAGE, &observer);
    s.control->UnregisterObserver(kDevice, OBSERVER_RGBD_POINTCLOUD, &observer);
}
BENCHMARK(BM_ProcessFrame_Rgbd)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

int CountFiles(const QString& dir)
{
    int files = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

// A request of 10 frames with depth image, point cloud and IR at 640x480 on a DEPTHIR stream whose
// only view is the IR view (so the colour map and cloud are made for the request alone).
void BM_SaveRequest(benchmark::State& state)
{
    Setup& s = Setup::Get();
    s.control->ChangeStreaming(kDevice, STREAM_DEPTHIR);
    NullObserver observer;
    s.control->RegisterObserver(kDevice, OBSERVER_IR, &observer);
    OwnedFrame frame = s.Frame(true, true, false);
    const SdkFrameData* record = frame.Record();
    QTemporaryDir config, out;
    saveDepthConfig(config.path(), DepthSaveConfig{10, true, true, true, out.path()});
    s.control->SetSaveConfigurationDir(config.path());

    // The same 60 files as records, for the single-thread and pool-only references.
    const size_t n = size_t(kDepthW) * kDepthH;
    const uint16_t* depth = reinterpret_cast<const uint16_t*>(frame.At(HV_FRAME_DEPTH));
    const uint16_t* ir = reinterpret_cast<const uint16_t*>(frame.At(HV_FRAME_IR));
    std::vector<uint8_t> colours(n * 3), grey(n * 3);
    std::vector<XyzPoint> points(n);
    std::vector<float> cloud(n * 6);
    GetDepthColor(kDevice, int(n), depth, colours.data());
    GetDepthPointCloud(kDevice, kDepthW, kDepthH, depth, points.data(), false);
    for (size_t i = 0; i < n; ++i) {
        cloud[6 * i] = points[i].x;
        cloud[6 * i + 1] = points[i].y;
        cloud[6 * i + 2] = points[i].z;
        for (size_t c = 0; c < 3; ++c)
            cloud[6 * i + 3 + c] = float(colours[3 * i + c] / 255.0);
        grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = uint8_t(std::min(ir[i] >> 1, 255));
    }
    auto records = [&](const QString& dir) {
        std::vector<FrameSaveRecord> list;
        for (int f = 1; f <= 10; ++f) {
            const QString k = QString::number(f);
            list.push_back(FrameSaveRecord::MakePng(dir + "/Depth[" + k + "].png", colours.data(),
                                                    kDepthW, kDepthH));
            list.push_back(FrameSaveRecord::MakePointCloud(dir + "/PointCloud[" + k + "].pcd",
                                                           cloud.data(), kDepthW, kDepthH));
            list.push_back(FrameSaveRecord::MakeRaw(dir + "/Depth[" + k + "].raw", depth, int(n)));
            list.push_back(FrameSaveRecord::MakeRaw(dir + "/IR[" + k + "].raw", ir, int(n)));
            list.push_back(FrameSaveRecord::MakePng(dir + "/IR[" + k + "].png", grey.data(),
                                                    kDepthW, kDepthH));
        }
        return list;
    };

    int64_t lost = 0;
    std::vector<double> wall, single, singleCpu, pool;
    // The request: ten frames through ProcessFrameData with the request active, until the pool
    // has written every file.
    const auto request = [&] {
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        const auto t0 = Clock::now();
        s.control->StartSaveFrames(kDevice, 7);
        for (int f = 0; f < 10; ++f)
            s.control->ProcessFrameData(kDevice, record);
        while (s.control->IsSaving(0))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        wall.push_back(Ms(Clock::now() - t0));
        lost += 60 - CountFiles(out.path());
    };
    // The same 60 files written by this thread alone.
    const auto oneWriter = [&] {
        QTemporaryDir refDir;
        std::vector<FrameSaveRecord> list = records(refDir.path() + "/single");
        const double c0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        for (FrameSaveRecord& r : list)
            saveFrameItem(r);
        single.push_back(Ms(Clock::now() - t0));
        singleCpu.push_back(ThreadCpuMs() - c0);
        lost += 60 - CountFiles(refDir.path() + "/single");
    };
    // The same files through a fresh four-thread pool alone.
    const auto poolOnly = [&] {
        QTemporaryDir refDir;
        std::vector<FrameSaveRecord> list = records(refDir.path() + "/pool");
        {
            ThreadPool<FrameSaveTask> writers(4);
            const auto t0 = Clock::now();
            for (FrameSaveRecord& r : list)
                writers.Append(new FrameSaveTask(std::move(r)));
            while (writers.Pending() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            pool.push_back(Ms(Clock::now() - t0));
        }
        lost += 60 - CountFiles(refDir.path() + "/pool");
    };
    const std::function<void()> jobs[3] = {request, oneWriter, poolOnly};
    int64_t round = 0;
    for (auto _ : state) {
        // A rotating order: each job runs first, second and third across three iterations.
        for (int k = 0; k < 3; ++k)
            jobs[(round + k) % 3]();
        ++round;
        state.SetIterationTime(wall.back() * 1e-3);
    }
    const double wallMs = Median(wall), singleMs = Median(single), poolMs = Median(pool);
    state.counters["request_wall_ms"] = wallMs;
    state.counters["single_thread_ms"] = singleMs;
    state.counters["single_thread_cpu_ms"] = Median(singleCpu);
    state.counters["pool_wall_ms"] = poolMs;
    state.counters["efficiency_request"] = singleMs / (4.0 * wallMs);
    state.counters["efficiency_pool"] = singleMs / (4.0 * poolMs);
    state.counters["files_lost"] = double(lost);
    s.control->UnregisterObserver(kDevice, OBSERVER_IR, &observer);
    s.control->SetSaveConfigurationDir(QString());
}
BENCHMARK(BM_SaveRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// All four default devices streaming their richest stream type at 30 fps, with every view of
// that stream open, for 20 s. Each camera's frames are handed to the library by a pacing thread
// (manual frame mode, one frame every 1/30 s: the scene frames captured above, the time-stamp
// entry carrying a sequence number), so the count is exact: every produced frame must be
// dispatched, and the observers check that no sequence number is skipped.
class SequenceObserver : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet& set) override
    {
        // Sequence numbers skipped after the first second: losses once the stream has settled
        // (the first frame of a stream pays for its buffers and the library's tables).
        if (set.nTimestamp > 30 && set.nTimestamp > last + 1)
            lateGaps += std::min<uint64_t>(set.nTimestamp - last - 1, set.nTimestamp - 31);
        last = set.nTimestamp;
        ++calls;
    }
    uint64_t last = 0;  // acquisition thread only
    std::atomic<uint64_t> lateGaps{0};
    std::atomic<uint64_t> calls{0};
};

void BM_EndToEnd(benchmark::State& state)
{
    Setup& s = Setup::Get();
    s.control->StopStreaming(kDevice);
    struct Stream {
        uint32_t id;
        StreamType type;
        std::vector<ObserverType> views;
        bool ir, colour, ai;
    };
    const std::vector<Stream> streams = {
        {263,
         STREAM_DEPTHIRRGB,
         {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR, OBSERVER_RGB},
         true,
         true,
         false},
        {257,
         STREAM_DEPTHIRRGB,
         {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR, OBSERVER_RGB},
         true,
         true,
         false},
        {261,
         STREAM_DEPTHIR,
         {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR},
         true,
         false,
         false},
        {268,
         STREAM_RGBDAI,
         {OBSERVER_RGB_AI, OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD},
         false,
         true,
         true},
    };
    std::map<uint32_t, SequenceObserver> observers;
    for (const Stream& st : streams) {
        s.control->OpenDevice(st.id);
        HVSim_SetManualFrames(st.id, true);
        for (ObserverType v : st.views)
            s.control->RegisterObserver(st.id, v, &observers[st.id]);
    }
    const AIDetectionList ai{};
    std::map<uint32_t, int64_t> produced, dispatched, lateGaps;
    for (auto _ : state) {
        std::map<uint32_t, uint64_t> producedAt;
        for (const Stream& st : streams) {
            s.control->StartStreaming(st.id, st.type);
            producedAt[st.id] = HVSim_FramesProduced(st.id);
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> cameras;
        for (const Stream& st : streams) {
            cameras.emplace_back([&, st] {
                uint64_t sequence = 0;
                auto next = Clock::now();
                const auto period = std::chrono::microseconds(33333);
                const auto end = next + std::chrono::seconds(20);
                while (!stop && next < end) {
                    ++sequence;
                    std::vector<HvSimFrameEntry> entries;
                    entries.push_back(
                        {HV_FRAME_DEPTH, kDepthW, kDepthH, s.depth.data(), s.depth.size()});
                    if (st.ir)
                        entries.push_back(
                            {HV_FRAME_IR, kDepthW, kDepthH, s.ir.data(), s.ir.size()});
                    if (st.colour)
                        entries.push_back(
                            {HV_FRAME_COLOR, kColourW, kColourH, s.yuyv.data(), s.yuyv.size()});
                    if (st.ai)
                        entries.push_back({HV_FRAME_AI, 0, 0, &ai, sizeof ai});
                    entries.push_back({HV_FRAME_TIMESTAMP, 0, 0, &sequence, sizeof sequence});
                    HVSim_PushFrame(st.id, int(entries.size()), entries.data());
                    next += period;
                    std::this_thread::sleep_until(next);
                }
            });
        }
        for (std::thread& t : cameras)
            t.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last frames' turn
        for (const Stream& st : streams) {
            produced[st.id] = int64_t(HVSim_FramesProduced(st.id) - producedAt[st.id]);
            dispatched[st.id] = int64_t(observers[st.id].calls.load());
            lateGaps[st.id] = int64_t(observers[st.id].lateGaps.load());
            s.control->StopStreaming(st.id);
        }
    }
    int64_t missed = 0, missedLate = 0;
    for (const Stream& st : streams) {
        const std::string id = std::to_string(st.id);
        state.counters["produced_" + id] = double(produced[st.id]);
        state.counters["dispatched_" + id] = double(dispatched[st.id]);
        missed += produced[st.id] - dispatched[st.id];
        missedLate += lateGaps[st.id];
        for (ObserverType v : st.views)
            s.control->UnregisterObserver(st.id, v, &observers[st.id]);
        HVSim_SetManualFrames(st.id, false);
    }
    state.counters["missed"] = double(missed);
    state.counters["missed_after_1s"] = double(missedLate);
}
BENCHMARK(BM_EndToEnd)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// CPU time of every thread of this process, by thread id: its name and nanoseconds on a CPU
// (schedstat, nanosecond resolution).
struct ThreadCpu {
    std::string name;
    double ms = 0;
};

std::map<int, ThreadCpu> ReadThreadCpu()
{
    std::map<int, ThreadCpu> threads;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return threads;
    while (dirent* e = readdir(dir)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0)
            continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        ThreadCpu t;
        std::ifstream comm(base + "/comm");
        std::getline(comm, t.name);
        std::ifstream schedstat(base + "/schedstat");
        double ns = 0;
        if (schedstat >> ns)
            t.ms = ns * 1e-6;
        threads[tid] = t;
    }
    closedir(dir);
    return threads;
}

// The four default devices rendering their own frames at 30 fps (colour devices: depth and IR
// 640x480 with the default filters, colour 1920x1080), each on its richest stream type with every
// view of that stream registered, for 15 s after 2 s to settle. Reported per device: the producer
// thread's CPU time as a share of one core (producer_pct_<id>) and frames produced; for the whole
// process its CPU share (process_pct, all threads: producers, acquisition, the rest).
void BM_StreamingCameras(benchmark::State& state)
{
    Setup& s = Setup::Get();
    s.control->StopStreaming(kDevice);
    HVSim_SetManualFrames(kDevice, false);
    struct Stream {
        uint32_t id;
        StreamType type;
        std::vector<ObserverType> views;
    };
    const std::vector<Stream> streams = {
        {263,
         STREAM_DEPTHIRRGB,
         {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR, OBSERVER_RGB}},
        {257,
         STREAM_DEPTHIRRGB,
         {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR, OBSERVER_RGB}},
        {261, STREAM_DEPTHIR, {OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD, OBSERVER_IR}},
        {268, STREAM_RGBDAI, {OBSERVER_RGB_AI, OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD}},
    };
    std::map<uint32_t, NullObserver> observers;
    for (const Stream& st : streams) {
        s.control->OpenDevice(st.id);
        HVSim_SetManualFrames(st.id, false);
        ResolutionInfo depthRes{kDepthW, kDepthH, 2};
        ResolutionInfo colourRes{kColourW, kColourH, 4};
        s.control->SetFrameResolution(st.id, RESOLUTION_KIND_DEPTH, &depthRes);
        s.control->SetFrameResolution(st.id, RESOLUTION_KIND_RGB, &colourRes);
        for (ObserverType v : st.views)
            s.control->RegisterObserver(st.id, v, &observers[st.id]);
    }
    constexpr double kWindowMs = 15000;
    std::map<uint32_t, double> producerPct;
    std::map<uint32_t, int64_t> produced;
    std::vector<double> allProducers;
    double processPct = 0;
    for (auto _ : state) {
        for (const Stream& st : streams)
            s.control->StartStreaming(st.id, st.type);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::map<uint32_t, uint64_t> producedAt;
        for (const Stream& st : streams)
            producedAt[st.id] = HVSim_FramesProduced(st.id);
        const std::map<int, ThreadCpu> before = ReadThreadCpu();
        const double process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const auto w0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(int(kWindowMs)));
        const std::map<int, ThreadCpu> after = ReadThreadCpu();
        const double windowMs = Ms(Clock::now() - w0);
        processPct = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / windowMs * 100.0;
        for (const Stream& st : streams) {
            produced[st.id] = int64_t(HVSim_FramesProduced(st.id) - producedAt[st.id]);
            const std::string name = "hv-prod-" + std::to_string(st.id);
            for (const auto& [tid, t] : after) {
                const auto was = before.find(tid);
                if (t.name == name && was != before.end())
                    producerPct[st.id] = (t.ms - was->second.ms) / windowMs * 100.0;
            }
        }
        // Every producer thread, also where the library names them alike: ascending shares.
        allProducers.clear();
        for (const auto& [tid, t] : after) {
            const auto was = before.find(tid);
            if (t.name.rfind("hv-prod", 0) == 0 && was != before.end())
                allProducers.push_back((t.ms - was->second.ms) / windowMs * 100.0);
        }
        std::sort(allProducers.begin(), allProducers.end());
        for (const Stream& st : streams)
            s.control->StopStreaming(st.id);
    }
    for (std::size_t k = 0; k < allProducers.size(); ++k)
        state.counters["producer_pct_rank" + std::to_string(k + 1)] = allProducers[k];
    for (const Stream& st : streams) {
        const std::string id = std::to_string(st.id);
        if (producerPct.count(st.id))
            state.counters["producer_pct_" + id] = producerPct[st.id];
        state.counters["produced_" + id] = double(produced[st.id]);
        for (ObserverType v : st.views)
            s.control->UnregisterObserver(st.id, v, &observers[st.id]);
    }
    state.counters["process_pct"] = processPct;
    HVSim_SetManualFrames(kDevice, true);
}
BENCHMARK(BM_StreamingCameras)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Every OpenCV routine runs on its caller's thread, so thread CPU times are whole costs.
    cv::setNumThreads(1);
    return RunQtBenchmarks(argc, argv);  // drops the per-frame timing lines
}
