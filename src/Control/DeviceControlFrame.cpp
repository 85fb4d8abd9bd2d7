// DeviceControl::ProcessFrameData: one library frame record into the device's FrameSet.
//
// The record comes from the camera, so nothing in it is trusted: the entry walk takes at most
// kMaxEntries entries, skips entries of non-positive or absurd size (and colour entries of odd
// width, which YUYV cannot have), advances past each entry by the size its type and shape give,
// and keeps only entries whose payload lies wholly inside the record's payloadBytes. The colour
// entry is YUYV, width * height * 2 bytes, both for the walk and for the conversion. Each valid
// entry is processed with its own payload.
//
// Every FrameSet item owns its buffer (FrameSet::PrepareItem), so the RGBD and RGBDAI paths never
// share one; the two x, y, z point buffers and the depth-cloud colour buffer are scratch buffers
// of the acquisition thread that no item points to.
#include "DeviceControl.h"

#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "DeviceControlState.h"
#include "FrameSaveStep.h"

namespace {

constexpr int kMaxEntries = 16;  // more entries than any stream type delivers
constexpr int kMaxSide = 4096;   // larger than any sensor the library serves
constexpr uint64_t kAiBytes = sizeof(AIDetectionList);
constexpr uint64_t kTimestampBytes = sizeof(uint64_t);

// An entry whose payload lies wholly inside the record's payload.
struct FrameEntry {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* data = nullptr;
};

// The valid entries of one record, in entry order.
struct FrameEntries {
    std::array<FrameEntry, kMaxEntries> items;
    int count = 0;

    const FrameEntry* First(int32_t type) const
    {
        for (int i = 0; i < count; ++i) {
            if (items[static_cast<size_t>(i)].type == type)
                return &items[static_cast<size_t>(i)];
        }
        return nullptr;
    }
};

bool ImageShapeOk(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

FrameEntries WalkEntries(const SdkFrameData* pFrame)
{
    FrameEntries entries;
    if (!pFrame)
        return entries;
    // Read the packed record by value: its pointer members are not naturally aligned.
    const int32_t count = pFrame->count;
    const SdkFrameInfo* infos = pFrame->infos;
    const uint8_t* payload = pFrame->payload;
    const uint64_t payloadBytes = payload ? pFrame->payloadBytes : 0;
    if (count <= 0 || !infos)
        return entries;

    uint64_t offset = 0;
    for (int i = 0; i < std::min(count, kMaxEntries); ++i) {
        const SdkFrameInfo info = infos[i];
        const int32_t type = info.frameType;
        const int32_t width = info.width;
        const int32_t height = info.height;
        uint64_t size = 0;
        bool usable = false;
        switch (type) {
        case HV_FRAME_DEPTH:
        case HV_FRAME_IR:
        case HV_FRAME_COLOR:
            if (width > 0 && height > 0)
                size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2;
            usable = ImageShapeOk(width, height) && (type != HV_FRAME_COLOR || width % 2 == 0);
            break;
        case HV_FRAME_AI:
            size = kAiBytes;
            usable = true;
            break;
        case HV_FRAME_TIMESTAMP:
            size = kTimestampBytes;
            usable = true;
            break;
        default: break;  // no payload the viewer reads
        }
        if (usable && offset + size <= payloadBytes)
            entries.items[static_cast<size_t>(entries.count++)] = {type, width, height,
                                                                   payload + offset};
        offset += size;
    }
    return entries;
}

// Colour bytes to the 0..1 floats of the point clouds, as tables: the depth cloud divides by
// 255.0 in double precision, the RGB-D cloud multiplies by the float nearest to 1/255.
struct ColourTables {
    float depthCloud[256];
    float rgbdCloud[256];
    ColourTables()
    {
        for (int i = 0; i < 256; ++i) {
            depthCloud[i] = static_cast<float>(i / 255.0);
            rgbdCloud[i] = static_cast<float>(i) * 0.003921569f;
        }
    }
};
const ColourTables kColourTables;

XyzPoint* ScratchPoints(OutputBuffer& scratch, size_t pixels)
{
    if (scratch.nCount != pixels || !scratch.buffer) {
        scratch.buffer = std::make_shared<std::vector<uint8_t>>(pixels * sizeof(XyzPoint));
        scratch.nCount = static_cast<uint32_t>(pixels);
    }
    return reinterpret_cast<XyzPoint*>(scratch.buffer->data());
}

void FillCloud(float* cloud, const XyzPoint* points, const uint8_t* rgb, size_t pixels,
               const float* table)
{
    for (size_t i = 0; i < pixels; ++i) {
        float* out = cloud + 6 * i;
        out[0] = points[i].x;
        out[1] = points[i].y;
        out[2] = points[i].z;
        out[3] = table[rgb[3 * i]];
        out[4] = table[rgb[3 * i + 1]];
        out[5] = table[rgb[3 * i + 2]];
    }
}

}  // namespace

// What one frame's paths work with; built per frame on the acquisition thread.
struct FrameProcessingSteps {
    uint32_t id;
    bool wanted[11];  // requested frame kinds 1..10
    FrameSet& set;
    DeviceOutputBuffers& buffers;
    const FrameParamSnapshot& params;
    FrameSaveStep& save;

    bool Wants(int kind) const { return wanted[kind]; }

    // Depth or IR samples copied into the item, undistorted when the device asks for it (a
    // failing undistortion leaves the plain copy). True when the copy was undistorted.
    bool CopySamples(const FrameEntry& entry, uint16_t* target)
    {
        const size_t bytes = static_cast<size_t>(entry.width) * entry.height * 2;
        const uint16_t* source = reinterpret_cast<const uint16_t*>(entry.data);
        if (params.bHasParam && params.bUndistort &&
            Undistort(id, source, entry.width, entry.height, true, target) == 0)
            return true;
        std::memcpy(target, source, bytes);
        return false;
    }

    void DepthEntry(const FrameEntry& entry)
    {
        const int32_t w = entry.width, h = entry.height;
        const size_t n = static_cast<size_t>(w) * h;
        const uint16_t* raw = reinterpret_cast<const uint16_t*>(entry.data);
        uint16_t* depth =
            reinterpret_cast<uint16_t*>(set.PrepareItem(FRAME_KIND_DEPTH, w, h, n * 2));
        const bool undistorted = CopySamples(entry, depth);

        const uint8_t* colourMap = nullptr;
        if (Wants(FRAME_KIND_DEPTH_COLOR) || Wants(FRAME_KIND_DEPTH_POINTCLOUD) ||
            save.WantsDepthImage()) {
            uint8_t* rgb = set.PrepareItem(FRAME_KIND_DEPTH_COLOR, w, h, n * 3);
            if (GetDepthColor(id, static_cast<int>(n), depth, rgb) == 0) {
                colourMap = rgb;
                save.DepthImage(rgb, w, h);
            }
        }

        if (Wants(FRAME_KIND_DEPTH_POINTCLOUD) || save.WantsPointCloud()) {
            // The cloud is coloured from the raw samples. Without undistortion the colour map
            // just made is exactly that, so it is not computed twice.
            const uint8_t* colours = undistorted ? nullptr : colourMap;
            if (!colours) {
                thread_local std::vector<uint8_t> scratch;
                scratch.resize(n * 3);
                if (GetDepthColor(id, static_cast<int>(n), raw, scratch.data()) != 0)
                    std::fill(scratch.begin(), scratch.end(), 0);
                colours = scratch.data();
            }
            XyzPoint* points = ScratchPoints(buffers.depthPoints, n);
            const bool undistort = params.bHasParam && params.bPointCloudUndistort;
            if (GetDepthPointCloud(id, w, h, raw, points, undistort) == 0) {
                float* cloud = reinterpret_cast<float*>(
                    set.PrepareItem(FRAME_KIND_DEPTH_POINTCLOUD, w, h, n * 6 * sizeof(float)));
                FillCloud(cloud, points, colours, n, kColourTables.depthCloud);
                save.PointCloud(cloud, w, h);
            }
        }
        save.DepthFrame(depth, w, h);
    }

    void IrEntry(const FrameEntry& entry)
    {
        const int32_t w = entry.width, h = entry.height;
        const size_t n = static_cast<size_t>(w) * h;
        uint16_t* ir = reinterpret_cast<uint16_t*>(set.PrepareItem(FRAME_KIND_IR, w, h, n * 2));
        CopySamples(entry, ir);
        save.IrFrame(ir, w, h);
    }

    void ColourEntry(const FrameEntry& entry)
    {
        QElapsedTimer timer;
        timer.start();
        const int32_t w = entry.width, h = entry.height;
        uint8_t* rgb = set.PrepareItem(FRAME_KIND_RGB, w, h, static_cast<size_t>(w) * h * 3);
        // Converted straight into the item: the target header matches, so nothing is allocated.
        const cv::Mat yuyv(h, w, CV_8UC2, const_cast<uint8_t*>(entry.data));
        cv::Mat target(h, w, CV_8UC3, rgb);
        cv::cvtColor(yuyv, target, cv::COLOR_YUV2RGB_YUYV);
        save.RgbFrame(rgb, w, h);
        qDebug() << "rgb time:" << timer.elapsed() << "milliseconds";
    }

    void PerEntryPath(const FrameEntries& entries)
    {
        for (int i = 0; i < entries.count; ++i) {
            const FrameEntry& entry = entries.items[static_cast<size_t>(i)];
            switch (entry.type) {
            case HV_FRAME_DEPTH: DepthEntry(entry); break;
            case HV_FRAME_IR: IrEntry(entry); break;
            case HV_FRAME_COLOR: ColourEntry(entry); break;
            default: break;
            }
        }
    }

    // The RGB-D output size: the colour entry's (mapping on) or the depth entry's, replaced by
    // the record's RGB-D resolution when the device has a record (0 x 0 when it has none).
    void OutputSize(const FrameEntry& depth, const FrameEntry& colour, bool mapping, int32_t& width,
                    int32_t& height) const
    {
        width = mapping ? colour.width : depth.width;
        height = mapping ? colour.height : depth.height;
        if (params.bHasParam) {
            // Out of range (the size is ours, not the camera's): treated as no size at all.
            const uint32_t limit = kMaxSide + 1;
            width = static_cast<int32_t>(std::min(params.rgbdResolution.nWidth, limit));
            height = static_cast<int32_t>(std::min(params.rgbdResolution.nHeight, limit));
            if (!ImageShapeOk(width, height))
                width = height = 0;
        }
    }

    // Fuses into kinds 6 and 9; false when the library refused.
    bool Fuse(const FrameEntry& depth, const FrameEntry& colour, int32_t w, int32_t h, bool mapping,
              uint16_t*& alignedDepth, uint8_t*& alignedRgb)
    {
        const size_t n = static_cast<size_t>(w) * h;
        alignedDepth =
            reinterpret_cast<uint16_t*>(set.PrepareItem(FRAME_KIND_RGBD_DEPTH, w, h, n * 2));
        alignedRgb = set.PrepareItem(FRAME_KIND_RGBD_RGB, w, h, n * 3);
        return GetRGBD(id, depth.width, depth.height, reinterpret_cast<const uint16_t*>(depth.data),
                       colour.width, colour.height, colour.data, w, h, alignedDepth, alignedRgb,
                       mapping) == 0;
    }

    void RgbdCloud(const uint16_t* alignedDepth, const uint8_t* alignedRgb, int32_t w, int32_t h)
    {
        if (!Wants(FRAME_KIND_RGBD_POINTCLOUD) && !save.WantsRgbdPointCloud())
            return;
        const size_t n = static_cast<size_t>(w) * h;
        XyzPoint* points = ScratchPoints(buffers.rgbdPoints, n);
        if (GetDepthPointCloud(id, w, h, alignedDepth, points, false) != 0)
            return;
        float* cloud = reinterpret_cast<float*>(
            set.PrepareItem(FRAME_KIND_RGBD_POINTCLOUD, w, h, n * 6 * sizeof(float)));
        FillCloud(cloud, points, alignedRgb, n, kColourTables.rgbdCloud);
        save.RgbdPointCloud(cloud, w, h);
    }

    void RgbdColourMap(const uint16_t* alignedDepth, int32_t w, int32_t h)
    {
        if (!Wants(FRAME_KIND_RGBD_DEPTH_COLOR) && !save.WantsRgbdImage())
            return;
        const size_t n = static_cast<size_t>(w) * h;
        uint8_t* rgb = set.PrepareItem(FRAME_KIND_RGBD_DEPTH_COLOR, w, h, n * 3);
        if (GetDepthColor(id, static_cast<int>(n), alignedDepth, rgb) == 0)
            save.RgbdDepthImage(rgb, w, h);
    }

    void RgbdPath(const FrameEntries& entries)
    {
        const FrameEntry* depth = entries.First(HV_FRAME_DEPTH);
        const FrameEntry* colour = entries.First(HV_FRAME_COLOR);
        if (!depth || !colour)
            return;
        int32_t w = 0, h = 0;
        OutputSize(*depth, *colour, params.bMappingMode, w, h);
        QElapsedTimer timer;
        timer.start();
        uint16_t* alignedDepth = nullptr;
        uint8_t* alignedRgb = nullptr;
        if (!Fuse(*depth, *colour, w, h, params.bMappingMode, alignedDepth, alignedRgb))
            return;
        qDebug() << "GetRGBD time:" << timer.elapsed() << "milliseconds";
        RgbdCloud(alignedDepth, alignedRgb, w, h);
        RgbdColourMap(alignedDepth, w, h);
        save.RgbdFrame(alignedDepth, alignedRgb, w, h);
    }

    void RgbdAiPath(const FrameEntries& entries)
    {
        const FrameEntry* depth = entries.First(HV_FRAME_DEPTH);
        const FrameEntry* colour = entries.First(HV_FRAME_COLOR);
        if (!depth || !colour)
            return;
        int32_t w = 0, h = 0;
        OutputSize(*depth, *colour, true, w, h);
        uint16_t* alignedDepth = nullptr;
        uint8_t* alignedRgb = nullptr;
        const bool fused = Fuse(*depth, *colour, w, h, true, alignedDepth, alignedRgb);
        uint8_t* boxes = set.PrepareItem(FRAME_KIND_AI, 0, 0, kAiBytes);
        if (!fused)
            return;  // the previous frame's boxes stay with the previous image
        // A frame without a detection entry has no boxes: stale boxes would mark a new image.
        const FrameEntry* ai = entries.First(HV_FRAME_AI);
        if (ai)
            std::memcpy(boxes, ai->data, kAiBytes);
        else
            std::memset(boxes, 0, kAiBytes);
        RgbdColourMap(alignedDepth, w, h);
        RgbdCloud(alignedDepth, alignedRgb, w, h);
        save.RgbdFrame(alignedDepth, alignedRgb, w, h);
    }
};

void DeviceControl::ProcessFrameData(uint32_t nDeviceId, const SdkFrameData* pFrame)
{
    std::set<int> kinds;
    if (!GetRequestedFrameKinds(nDeviceId, kinds))
        return;
    FrameSet* pSet = AcquireFrameSet(nDeviceId);
    if (!pSet)
        return;

    const FrameEntries entries = WalkEntries(pFrame);
    for (int i = 0; i < entries.count; ++i) {
        const FrameEntry& entry = entries.items[static_cast<size_t>(i)];
        if (entry.type == HV_FRAME_TIMESTAMP)
            std::memcpy(&pSet->nTimestamp, entry.data, kTimestampBytes);
    }

    DeviceOutputBuffers* pBuffers = AcquireOutputBuffers(nDeviceId);
    StreamType type = STREAM_NONE;
    if (pBuffers && GetRecordedStreamType(nDeviceId, type)) {
        const FrameParamSnapshot params = GetFrameParams(nDeviceId);
        // The save mutex is held for the whole frame only while the device has a request, which
        // the save step reads and counts down. Other frames run without it, so one device's slow
        // frame (a first fusion builds the library's tables) never holds up another device.
        std::unique_lock<std::mutex> saveLock(m_saveMutex);
        auto request = m_saves->mapSaveInfo.find(nDeviceId);
        SaveInfo* pInfo = request == m_saves->mapSaveInfo.end() ? nullptr : &request->second;
        if (pInfo)  // the stream may have changed since the request was made
            FrameSaveStep::DropUndeliverable(*pInfo, true, type);
        else
            saveLock.unlock();
        QElapsedTimer timer;
        timer.start();

        FrameSaveStep save(*this, pInfo);
        FrameProcessingSteps steps{nDeviceId, {}, *pSet, *pBuffers, params, save};
        for (int kind : kinds) {
            if (kind >= 1 && kind <= 10)
                steps.wanted[kind] = true;
        }
        switch (type) {
        case STREAM_RGBD: steps.RgbdPath(entries); break;
        case STREAM_RGBDAI: steps.RgbdAiPath(entries); break;
        default: steps.PerEntryPath(entries); break;
        }

        if (pInfo && FrameSaveStep::IsDone(*pInfo)) {
            EndSaveRequest(*pInfo);
            m_saves->mapSaveInfo.erase(request);
        }
        if (saveLock.owns_lock())
            saveLock.unlock();
        qDebug() << "GetRGBDTotal time:" << timer.elapsed() << "milliseconds";
    }
    Dispatch(nDeviceId, pSet);
}
