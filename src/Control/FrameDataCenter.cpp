/*
 * Implements the lookup and buffer preparation of frame-set items, the clamped detection-box
 * count, and the per-device observer registry. The registry maps each device id to its observers
 * and, for each observer, the set of types it registered, all under one mutex. Dispatch holds that
 * mutex while it calls every observer of the device. GetRequestedFrameKinds holds it while it
 * merges, through the static table of KindsRequestedBy, the frame kinds of every registered type.
 */
#include "FrameDataCenter.h"

#include <algorithm>
#include <cstring>

const FrameData* FrameSet::Find(int32_t kind) const
{
    auto it = mapFrameData.find(kind);
    return it == mapFrameData.end() ? nullptr : &it->second;
}

uint8_t* FrameSet::PrepareItem(int32_t kind, int32_t width, int32_t height, size_t bytes)
{
    // operator[] adds a default item without a buffer on first use, so the first call for a kind
    // always allocates.
    FrameData& item = mapFrameData[kind];
    const bool sameSize = item.width == width && item.height == height;
    // Kind 10 reuses any buffer that is large enough. Every other kind also needs the same width
    // and height: a 640x480 depth item that becomes 320x240 gets a new buffer even though the old
    // one is larger.
    const bool reusable =
        item.buffer && item.buffer->size() >= bytes && (kind == FRAME_KIND_AI || sameSize);
    if (!reusable)
        item.buffer = std::make_shared<std::vector<uint8_t>>(bytes, uint8_t{0});
    item.kind = kind;
    item.width = width;
    item.height = height;
    item.data = item.buffer->data();
    return item.buffer->data();
}

int boxCount(const AIDetectionList& list)
{
    int32_t count = 0;
    // The count is copied out from its byte offset because the record is packed and the address of
    // its member must not be taken.
    std::memcpy(&count, reinterpret_cast<const uint8_t*>(&list) + offsetof(AIDetectionList, count),
                sizeof(count));
    // A count of -3 gives 0, and 100 gives 64.
    return std::clamp(count, 0, 64);
}

const std::vector<int>& FrameDataCenter::KindsRequestedBy(int observerType)
{
    // A static empty vector lets an unknown type return a reference that stays valid.
    static const std::vector<int> none;
    static const std::map<int, std::vector<int>> kinds = {
        {OBSERVER_DEPTH_IMAGE, {FRAME_KIND_DEPTH, FRAME_KIND_DEPTH_COLOR}},
        {OBSERVER_DEPTH_POINTCLOUD, {FRAME_KIND_DEPTH_POINTCLOUD}},
        {OBSERVER_IR, {FRAME_KIND_DEPTH, FRAME_KIND_IR}},
        {OBSERVER_RGB, {FRAME_KIND_RGB}},
        {OBSERVER_RGBD_IMAGE, {FRAME_KIND_RGBD_DEPTH, FRAME_KIND_RGBD_DEPTH_COLOR}},
        {OBSERVER_RGBD_POINTCLOUD, {FRAME_KIND_RGBD_POINTCLOUD}},
        {OBSERVER_RGBD_RGB, {FRAME_KIND_RGBD_DEPTH, FRAME_KIND_RGBD_RGB}},
        {OBSERVER_RGB_AI, {FRAME_KIND_RGBD_DEPTH, FRAME_KIND_RGBD_RGB, FRAME_KIND_AI}},
    };
    auto it = kinds.find(observerType);
    return it == kinds.end() ? none : it->second;
}

void FrameDataCenter::RegisterObserver(uint32_t nDeviceId, ObserverType type,
                                       IFrameDataObserver* pObserver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates the device and observer entries as needed, and the set ignores a type
    // that is already there.
    m_mapObservers[nDeviceId][pObserver].insert(type);
}

void FrameDataCenter::UnregisterObserver(uint32_t nDeviceId, ObserverType type,
                                         IFrameDataObserver* pObserver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = m_mapObservers.find(nDeviceId);
    if (device == m_mapObservers.end())
        return;
    auto observer = device->second.find(pObserver);
    if (observer == device->second.end())
        return;
    observer->second.erase(type);
    // Pruning empty entries keeps a device entry present only while it has an observer, which
    // GetRequestedFrameKinds relies on to return false.
    if (observer->second.empty())
        device->second.erase(observer);
    if (device->second.empty())
        m_mapObservers.erase(device);
}

void FrameDataCenter::Dispatch(uint32_t nDeviceId, const FrameSet* pFrameSet)
{
    if (!pFrameSet)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = m_mapObservers.find(nDeviceId);
    if (device == m_mapObservers.end())
        return;
    // An observer with several types still gets one call per frame set.
    for (const auto& entry : device->second) {
        if (entry.first)
            entry.first->OnFrameData(*pFrameSet);
    }
}

bool FrameDataCenter::GetRequestedFrameKinds(uint32_t nDeviceId, std::set<int>& kinds) const
{
    // Cleared before the look-up, so a false return leaves `kinds` empty.
    kinds.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = m_mapObservers.find(nDeviceId);
    if (device == m_mapObservers.end())
        return false;
    for (const auto& entry : device->second) {
        for (int type : entry.second) {
            const std::vector<int>& requested = KindsRequestedBy(type);
            kinds.insert(requested.begin(), requested.end());
        }
    }
    return true;
}
