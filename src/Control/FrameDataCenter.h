// The hub between the frame pipeline and the stream views: the frame set of a device, its items,
// and the registry of frame observers per device.
//
// Threads
// - RegisterObserver / UnregisterObserver: the GUI thread.
// - Dispatch and GetRequestedFrameKinds: the device's acquisition thread (one per streaming device),
//   so dispatches of several devices may wait for the one registry mutex.
// - OnFrameData runs on the acquisition thread with the registry mutex held (and the controller's
//   save mutex not held). It must return promptly, must not register, unregister or dispatch, and
//   must not wait for the GUI thread (which may be blocked in UnregisterObserver on the same
//   mutex). Because Dispatch holds the mutex until every observer has returned, an observer is
//   never called after its UnregisterObserver has returned.
//
// Buffers: the set and every item buffer are valid during OnFrameData only. The next frame
// rewrites a buffer in place, and a size change replaces it. An observer copies what it keeps and
// reads only the kinds its type requests, looked up by key and checked for presence.
#pragma once

#include "HalvorenSDK.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Key of a FrameSet item.
enum FrameKind : int {
    FRAME_KIND_DEPTH = 1,             // uint16 per pixel, millimetres
    FRAME_KIND_DEPTH_COLOR = 2,       // RGB888 colour map of kind 1
    FRAME_KIND_DEPTH_POINTCLOUD = 3,  // 6 floats per pixel: x, y, z, r, g, b (r, g, b in 0..1)
    FRAME_KIND_IR = 4,                // uint16 per pixel
    FRAME_KIND_RGB = 5,               // RGB888
    FRAME_KIND_RGBD_DEPTH = 6,        // uint16 per pixel, depth aligned to the RGB-D output size
    FRAME_KIND_RGBD_DEPTH_COLOR = 7,  // RGB888 colour map of kind 6
    FRAME_KIND_RGBD_POINTCLOUD = 8,   // 6 floats per pixel
    FRAME_KIND_RGBD_RGB = 9,          // RGB888 at the RGB-D output size
    FRAME_KIND_AI = 10,               // AIDetectionList (2568 bytes); width and height 0
};

// Tag of a registration, also the view type of the show-graph event.
enum ObserverType : int {
    OBSERVER_DEPTH_IMAGE = 1,       // requests kinds 1, 2
    OBSERVER_DEPTH_POINTCLOUD = 2,  // 3
    OBSERVER_IR = 3,                // 1, 4
    OBSERVER_RGB = 4,               // 5
    OBSERVER_RGBD_IMAGE = 5,        // 6, 7
    OBSERVER_RGBD_POINTCLOUD = 6,   // 8
    OBSERVER_RGBD_RGB = 7,          // 6, 9 (RGB of an RGB-D stream with depth readout)
    OBSERVER_RGB_AI = 8,            // 6, 9, 10 (RGB with detection boxes)
};

// One item of a frame set. `data` points into `buffer`, which the item owns (shared with copies
// of the item, never with another item). A default item is all zero with no buffer.
struct FrameData {
    int32_t kind = 0;
    int32_t width = 0;
    int32_t height = 0;
    void* data = nullptr;
    std::shared_ptr<std::vector<uint8_t>> buffer;
};

// The frames of one device, reused for every frame. Items are added and never removed, so a set
// may hold kinds the current stream no longer refreshes; a copy shares the item buffers.
struct FrameSet {
    std::map<int32_t, FrameData> mapFrameData;
    std::shared_ptr<std::mutex> pMutex;  // taken by the controller while it releases the buffers
    uint64_t nTimestamp = 0;             // camera time stamp, ms since the epoch; 0 until given

    // The item of `kind`, or null.
    const FrameData* Find(int32_t kind) const;

    // Makes sure the item of `kind` exists with this size and a buffer of at least `bytes`, and
    // returns the buffer. The buffer is reused while width and height stay the same (kind 10: any
    // existing buffer); otherwise the item gets a new zero-filled buffer of `bytes`, replacing the
    // old one. Called by the device's acquisition task only.
    uint8_t* PrepareItem(int32_t kind, int32_t width, int32_t height, size_t bytes);
};

// Number of detection boxes a reader may take from a block: its count clamped to 0..64.
int boxCount(const AIDetectionList& list);

class IFrameDataObserver {
public:
    virtual void OnFrameData(const FrameSet& frameSet) = 0;

protected:
    ~IFrameDataObserver() = default;
};

// Observer registry per device; a plain (non-polymorphic) base of DeviceControl.
class FrameDataCenter {
public:
    FrameDataCenter() = default;
    FrameDataCenter(const FrameDataCenter&) = delete;
    FrameDataCenter& operator=(const FrameDataCenter&) = delete;

    // Adds `type` to the observer's types for the device (a type already there stays once).
    void RegisterObserver(uint32_t nDeviceId, ObserverType type, IFrameDataObserver* pObserver);
    // Removes `type`; drops the observer when it has no type left and the device when it has no
    // observer left. Anything not registered changes nothing. Once it returns, the observer gets
    // no further frame set for that registration.
    void UnregisterObserver(uint32_t nDeviceId, ObserverType type, IFrameDataObserver* pObserver);
    // Calls OnFrameData once per non-null observer of the device, in registry order, whatever
    // types it registered. A device without observers: nothing happens.
    void Dispatch(uint32_t nDeviceId, const FrameSet* pFrameSet);
    // False when the device has no observer. Otherwise true, with `kinds` set to the union of the
    // frame kinds requested by every type of every observer of the device.
    bool GetRequestedFrameKinds(uint32_t nDeviceId, std::set<int>& kinds) const;

    // The frame kinds one observer type requests (empty for any other type).
    static const std::vector<int>& KindsRequestedBy(int observerType);

protected:
    ~FrameDataCenter() = default;

private:
    mutable std::mutex m_mutex;  // guards m_mapObservers; held while observers are called
    std::map<uint32_t, std::map<IFrameDataObserver*, std::set<int>>> m_mapObservers;
};
