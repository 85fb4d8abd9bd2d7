// Plain records of the camera controller: what it knows of each found and opened camera, the
// value sets of stream type and resolution kind, and the result codes of its operations.
//
// DeviceControl keeps one copy of each record per device and is the only writer of those copies;
// everybody else receives copies by value (DeviceParam travels whole through queued signals, so
// it is a registered meta-type). Every container in a DeviceParam is a value, so a copy shares
// nothing with the controller's record.
//
// The packed records of the camera library (SdkDeviceRecord, SdkConfiguration, SdkFilterEntry,
// SdkEventInfo, SdkFrameData, AIDetectionList, XyzPoint) come from HalvorenSDK.h. Never take the
// address of a member of a packed record: copy the value out first (memcpy for arrays).
#pragma once

#include "HalvorenSDK.h"

#include <QMetaType>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One found camera. A default record is all zero; id 0 never names a device.
struct DeviceInfo {
    uint32_t nId = 0;
    int32_t nType = 0;  // device type 1 to 7; 0 for any other library value
    uint32_t nIp = 0;   // IPv4, first octet in the lowest byte
};

// One stream resolution. A default record is all zero.
struct ResolutionInfo {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    uint32_t nCode = 0;  // 1 320x240, 2 640x480, 3 960x540, 4 1920x1080, 5 1600x1200, 6 800x600
};

// Key of the resolution maps of DeviceParam. Its numbers match the image observer types, not
// the frame kinds of a FrameSet (where 4 is IR and 5 RGB); the map key type keeps the two apart.
enum ResolutionKind : int {
    RESOLUTION_KIND_DEPTH = 1,
    RESOLUTION_KIND_IR = 3,
    RESOLUTION_KIND_RGB = 4,
    RESOLUTION_KIND_RGBD = 5,  // size of the aligned RGB-D output
};

// Stream type as the panels request it. The library's values are the same for 1 to 7; RGBDAI is
// the library's 9, and the library's 8 has no value here.
enum StreamType : int {
    STREAM_NONE = 0,
    STREAM_IR = 1,  // no panel requests it
    STREAM_DEPTH = 2,
    STREAM_RGB = 3,
    STREAM_DEPTHIR = 4,
    STREAM_DEPTHRGB = 5,
    STREAM_DEPTHIRRGB = 6,
    STREAM_RGBD = 7,
    STREAM_RGBDAI = 8,
};

// Results of the controller's device operations.
enum ErrorCode : int {
    EC_SUCCESS = 0,
    EC_FAILED = 1,     // a library call failed, unknown device at opening, no record
                       // for the operations that say so, a refused save request
    EC_NO_DEVICE = 2,  // discovery found no device
    EC_READ_SN = 3,    // reads at opening, 3 to 10 and 25
    EC_READ_HW_VERSION = 4,
    EC_READ_FILTER = 5,
    EC_READ_MIRROR = 6,
    EC_READ_FLIP = 7,
    EC_READ_MEASURE_RANGE = 8,
    EC_READ_USER_RANGE = 9,
    EC_READ_SUPPORT = 10,             // supported frame types or resolutions
    EC_CLOSE_UNKNOWN_DEVICE = 11,     // closing a device that discovery did not find
    EC_INVALID_DEVICE = 12,           // device id 0, or no parameter record
    EC_INVALID_STREAM_TYPE = 13,      // a stream type without a library value
    EC_INVALID_RESOLUTION_KIND = 15,  // a resolution kind the operation does not take
    EC_READ_CAPABILITY = 25,  // filter list, hardware-filter-mode offer or frame-rate switch
};

// The current parameters of one opened device. Fields in this order; defaults as below.
struct DeviceParam {
    DeviceInfo devInfo;
    std::string strSN;
    std::string strHWVersion;
    std::map<ResolutionKind, std::vector<ResolutionInfo>>
        mapSupportedResolutions;                                    // depth, RGB, RGB-D
    std::map<ResolutionKind, ResolutionInfo> mapCurrentResolution;  // depth, IR, RGB, RGB-D output
    std::map<int, bool>
        mapSwitchState;  // settings section key (1 depth, 2 RGB, 3 RGB-D) -> expanded
    bool bFilterOn = false;
    bool bHasHardwareFilterMode = false;
    bool bHardwareFilterMode = false;
    std::vector<int> vecFilterList;  // filter types in chain order
    std::map<int, std::vector<float>> mapFilterParams;
    bool bMirror = false;
    bool bUndistort = false;            // undistort the depth and IR copies of each frame
    bool bPointCloudUndistort = false;  // undistort inside the depth point-cloud computation
    bool bFlip = false;
    int32_t nIntegralTimeMin = 0;
    int32_t nIntegralTimeMax = 3000;
    int32_t nIntegralTime = 0;
    int32_t nMeasureRangeMin = 0;
    int32_t nMeasureRangeMax = 3000;
    int32_t nUserRangeMin = 0;
    int32_t nUserRangeMax = 3000;
    StreamType eStreamType = STREAM_NONE;
    int32_t nFrameRate = 30;
    bool bFrameRateEnabled = false;
    std::map<uint32_t, bool> mapMappingMode;  // keyed by the record's own id; true = depth to RGB
    SdkConfiguration sdkConfig = SdkConfigurationDefault();  // last imported configuration
    bool bConfigPending = false;  // sdkConfig still to be replayed at the next stream start
    // The file of sdkConfig had a `filters` list, perhaps empty: the replay makes the camera's
    // chain that list. Without one, sdkConfig's filter count is 0 and the chain is kept.
    bool bConfigFilterListGiven = false;
    int32_t nTriggerMode = 0;
};

Q_DECLARE_METATYPE(DeviceInfo)
Q_DECLARE_METATYPE(ResolutionInfo)
Q_DECLARE_METATYPE(DeviceParam)

// Registers the records for queued signals and QVariant. The controller calls it before its first
// emission; calling it again is harmless.
inline void RegisterDeviceParamMetaTypes()
{
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<ResolutionInfo>("ResolutionInfo");
    qRegisterMetaType<DeviceParam>("DeviceParam");
}
