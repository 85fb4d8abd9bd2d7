// The controller's own state behind DeviceControl.h: the per-device maps, the frame handler's
// buffers and snapshot, and the save requests. Only the controller's source files include this.
//
// Locks: DeviceMaps is guarded by DeviceControl::m_deviceMutex, SaveState by
// DeviceControl::m_saveMutex (lock order in DeviceControl.h).
#pragma once

#include "DeviceParam.h"
#include "FrameDataCenter.h"
#include "HalvorenSDK.h"
#include "SaveInfo.h"

#include <QFuture>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

// A reusable per-device buffer of the frame handler. `nCount` is the pixel count it was last
// sized for (0 = never). The buffer is shared-owned, so replacing it through one holder can
// never free it under another.
struct OutputBuffer {
    uint32_t nCount = 0;
    std::shared_ptr<std::vector<uint8_t>> buffer;
    void* data() const { return buffer ? buffer->data() : nullptr; }
};

// The seven output buffers of one device.
struct DeviceOutputBuffers {
    OutputBuffer rgbdDepth;       // aligned depth, RGBD stream
    OutputBuffer rgbdColor;       // RGB-D colour image, RGBD stream
    OutputBuffer rgbdDepthColor;  // colour map of the aligned depth, RGBD stream
    OutputBuffer rgbdCloud;       // RGB-D point cloud, 6 floats per pixel
    OutputBuffer rgbdPoints;      // x, y, z scratch for the RGB-D cloud
    OutputBuffer depthCloud;      // depth point cloud, 6 floats per pixel
    OutputBuffer depthPoints;     // x, y, z scratch for the depth cloud
};

// What the frame handler reads of a device's record, copied in one look-up.
struct FrameParamSnapshot {
    bool bHasParam = false;
    bool bUndistort = false;
    bool bPointCloudUndistort = false;
    bool bMappingMode = true;       // true when the record has no mapping entry
    ResolutionInfo rgbdResolution;  // kind-5 resolution; 0 x 0 when missing
};

// The device maps, guarded by DeviceControl::m_deviceMutex.
struct DeviceMaps {
    std::vector<SdkDeviceRecord> vecSdkDevices;      // library records of the last discovery
    std::vector<DeviceInfo> vecDeviceInfo;           // last discovery, library order
    std::map<uint32_t, DeviceInfo> mapDeviceInfo;    // devices found by the last discovery
    std::map<uint32_t, DeviceParam> mapDeviceParam;  // record of each opened device
    std::map<uint32_t, FrameSet> mapFrameSet;        // never erased while the controller lives
    std::map<uint32_t, StreamType> mapStreamType;    // type recorded by start and change
    std::map<uint32_t, DeviceOutputBuffers> mapOutputBuffers;  // never erased
    // Acquisition task per device, from its start until it is known to have ended (a task told
    // to stop stays here while it runs late).
    std::map<uint32_t, QFuture<void>> mapFuture;
    // Stop request per device; never erased. Each task holds its own flag, so a flag replaced for
    // a new task never revives an old one.
    std::map<uint32_t, std::shared_ptr<std::atomic<bool>>> mapStopFlag;
    // Devices whose RGB-D stream without an RGB-D output size has been reported since their last
    // start or change (GetFrameParams), so the log gets one line per start, not one per frame.
    std::set<uint32_t> setRgbdSizeReported;
};

// The save requests, guarded by DeviceControl::m_saveMutex (also held by the frame handler for a
// whole frame of a device that has a pending request).
struct SaveState {
    QString strTofSaveDir;  // folders of the latest accepted save request
    QString strRgbSaveDir;
    QString strRgbdSaveDir;
    std::map<uint32_t, SaveInfo> mapSaveInfo;  // pending request per device
    std::set<QString> setIssuedSaveDirs;       // every folder a request was given, never reused
    uint64_t nLastRequestId = 0;               // numbers the requests that have files to write
};

// Ends a request that is about to be removed: its tally reports once its files are handled.
void EndSaveRequest(SaveInfo& info);
