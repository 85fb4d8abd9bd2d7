// HalvorenSDK: the camera library interface.
//
// This build of the library simulates its cameras (see HalvorenSim.h for the controls that shape
// the simulation); the interface is the one the viewer programs against.
//
// Conventions
// - Every function returns an int status: 0 success, anything else failure (HV_STATUS_*).
//   GetCurrentStreamType returns the library stream type instead.
// - Two-call reads: call once with a null buffer to get the element count through `count`; call
//   again with a buffer and `*count` set to its capacity. The library writes at most that many
//   elements and sets `*count` to the number written. Text counts include the terminating zero.
// - Every call but InitSDK and GetSDKVersion fails with HV_STATUS_NOT_INITIALISED before InitSDK
//   or after UnInitSDK. InitSDK and UnInitSDK are reference-counted.
// - Every function may be called from several threads at once.
// - Records are little-endian and packed byte for byte.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define HVSDK_API __declspec(dllexport)
#else
#define HVSDK_API __attribute__((visibility("default")))
#endif

// Status values. Callers treat every non-zero value as failure; the values only help diagnosis.
enum HvStatus : int {
    HV_STATUS_OK = 0,
    HV_STATUS_GENERAL = 1,
    HV_STATUS_NOT_INITIALISED = 2,
    HV_STATUS_BAD_ARGUMENT = 3,
    HV_STATUS_UNKNOWN_DEVICE = 4,
    HV_STATUS_NOT_OPEN = 5,
    HV_STATUS_BUSY = 6,  // busy, or not streaming when streaming is needed
    HV_STATUS_UNSUPPORTED = 7,
    HV_STATUS_BUFFER_TOO_SMALL = 8,
    HV_STATUS_NO_NEW_FRAME = 9,
    HV_STATUS_IO = 10,  // file missing, unreadable, too large or malformed
};

// Library stream types (StartStreaming, ChangeStreaming, GetCurrentStreamType).
enum HvStreamType : int {
    HV_STREAM_NONE = 0,
    HV_STREAM_IR = 1,
    HV_STREAM_DEPTH = 2,
    HV_STREAM_RGB = 3,
    HV_STREAM_DEPTHIR = 4,
    HV_STREAM_DEPTHRGB = 5,
    HV_STREAM_DEPTHIRRGB = 6,
    HV_STREAM_RGBD = 7,
    HV_STREAM_RGBDAI = 9,  // 8 has no meaning and is refused
};

// Frame entry types of SdkFrameInfo::frameType, also the frame types of SetFrameResolution
// (2 depth, 3 IR, 4 colour).
enum HvFrameType : int {
    HV_FRAME_DEPTH = 2,      // uint16 millimetres, width*height*2 bytes
    HV_FRAME_IR = 3,         // uint16 amplitude, width*height*2 bytes
    HV_FRAME_COLOR = 4,      // YUYV 4:2:2, BT.601 limited range, width*height*2 bytes
    HV_FRAME_AI = 5,         // AIDetectionList, 2568 bytes, width and height 0
    HV_FRAME_TIMESTAMP = 6,  // uint64 milliseconds since the epoch, 8 bytes
};

// Support types of QueryDeviceSupportFrameType / QueryDeviceSupportResolution.
enum HvSupportType : int { HV_SUPPORT_DEPTH = 1, HV_SUPPORT_RGB = 2, HV_SUPPORT_RGBD = 3 };

// Resolution codes: 1 320x240, 2 640x480, 3 960x540, 4 1920x1080, 5 1600x1200, 6 800x600.

// Filter types and their parameter counts: 1 median (kernel 3..5, iterations 0..5),
// 2 amplitude (0..100), 3 edge (20..200), 4 speckle (size 24..200, max difference 40..200),
// 8 time (frames 2..10), 11 IR (40..200).
enum HvFilterType : int {
    HV_FILTER_MEDIAN = 1,
    HV_FILTER_AMPLITUDE = 2,
    HV_FILTER_EDGE = 3,
    HV_FILTER_SPECKLE = 4,
    HV_FILTER_TIME = 8,
    HV_FILTER_IR = 11,
};

// Event types passed to IHVEventObserver::OnEvent.
enum HvEventType : unsigned int { HV_EVENT_DEVICE_LOST = 2 };

#pragma pack(push, 1)
struct SdkDeviceRecord {   // 52 bytes
    uint32_t id;           // never 0
    int32_t type;          // library device type
    uint8_t reserved[40];  // model name, zero-padded; not needed by callers
    uint32_t ipv4;         // first octet in the lowest byte; 0 for USB devices
};

struct SdkFilterEntry {  // 48 bytes
    uint32_t nFilterType;
    float fParams[10];
    int32_t nParamCount;  // 0..10
};

struct SdkConfiguration {          // 507 bytes; see SdkConfigurationDefault()
    int32_t reserved;              // format version, not read by callers
    int32_t nDepthResolutionCode;  // 0 = not given
    int32_t nRgbResolutionCode;    // 0 = not given
    int32_t nFrameRate;            // -1 = not given
    int32_t nIntegralTime;         // -1 = not given
    bool bMirror;
    bool bFlip;
    bool bFilterOn;
    SdkFilterEntry filters[10];
    // 0..10 when the file has a `filters` list, 0 for `filters: []`. ParseConfiguration leaves
    // it (and `filters`) as the caller set it when the file has no `filters` key, so a caller
    // that must tell an empty list from none starts it at a value the parser never writes (-1).
    int32_t nFilterCount;
};

struct SdkEventInfo {  // 12 bytes on 64-bit targets
    uint32_t reserved;
    void* data;  // HV_EVENT_DEVICE_LOST: points to the uint32 device id
};

struct SdkFrameInfo {   // 12 bytes
    int32_t frameType;  // HvFrameType
    int32_t height;     // height before width
    int32_t width;
};

struct SdkFrameData {  // 28 bytes
    int32_t count;     // number of entries in `infos`
    SdkFrameInfo* infos;
    uint8_t* payload;       // the entries' payloads back to back, in entry order
    uint64_t payloadBytes;  // total size of `payload`, bounds any walk over it
};

struct AIDetectionBox {  // 40 bytes
    uint8_t reserved0[4];
    char label[16];          // zero-terminated UTF-8
    int32_t x1, x2, y1, y2;  // colour-image pixels; note the order x1, x2, y1, y2
    uint8_t reserved1[4];
};

struct AIDetectionList {  // 2568 bytes
    uint8_t reserved[4];
    int32_t count;  // 0..64
    AIDetectionBox boxes[64];
};
#pragma pack(pop)

struct XyzPoint {  // element of GetDepthPointCloud's output, millimetres
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
};

static_assert(sizeof(SdkDeviceRecord) == 52, "SdkDeviceRecord layout");
static_assert(sizeof(SdkFilterEntry) == 48, "SdkFilterEntry layout");
static_assert(sizeof(SdkConfiguration) == 507, "SdkConfiguration layout");
static_assert(sizeof(SdkFrameInfo) == 12, "SdkFrameInfo layout");
static_assert(sizeof(AIDetectionBox) == 40, "AIDetectionBox layout");
static_assert(sizeof(AIDetectionList) == 2568, "AIDetectionList layout");
static_assert(sizeof(XyzPoint) == 12, "XyzPoint layout");

namespace Halvoren {
// Receives library events. OnEvent runs on the library's own event thread, never while the
// library holds a lock of its own; `info` and its data are valid during the call only.
class IHVEventObserver {
public:
    virtual void OnEvent(unsigned int eventType, SdkEventInfo* info) = 0;

protected:
    ~IHVEventObserver() = default;
};
}  // namespace Halvoren

extern "C" {

// Lifecycle and discovery ---------------------------------------------------------------------
HVSDK_API int InitSDK(void);
// Stops every stream, joins every library thread and calls no observer afterwards. Frame records
// handed out by GetLastFrameData are freed here at the latest.
HVSDK_API int UnInitSDK(void);
HVSDK_API int GetSDKVersion(int* len, char* buf);
HVSDK_API int RegisterEventObserver(Halvoren::IHVEventObserver* observer);
// Waits until a callback already running for this observer has returned.
HVSDK_API int UnRegisterEventObserver(Halvoren::IHVEventObserver* observer);
// Two-call: present (not lost) devices in a stable order with stable ids.
HVSDK_API int FindDevice(int* count, SdkDeviceRecord* records);
// Opens the device named by record->id (the type is not checked). Opening an open device is 0.
HVSDK_API int OpenDevice(const SdkDeviceRecord* record);
// A streaming device stops first. The last frame record handed out stays valid.
HVSDK_API int CloseDevice(uint32_t id);
HVSDK_API int GetDeviceSN(uint32_t id, int* len, char* buf);
HVSDK_API int GetDeviceHWVersion(uint32_t id, int* len, char* buf);
HVSDK_API int ChangeDeviceIP(uint32_t id, uint32_t ipv4);

// Capabilities and resolutions ------------------------------------------------------------------
HVSDK_API int QueryDeviceSupportFrameType(uint32_t id, int* count, int* supportTypes);
HVSDK_API int QueryDeviceSupportResolution(uint32_t id, int supportType, int* count, int* codes);
// Takes effect at the next StartStreaming or ChangeStreaming.
HVSDK_API int SetFrameResolution(uint32_t id, int frameType, int code);

// Streaming and frames --------------------------------------------------------------------------
// Library stream type; 0 when idle, closed, lost or unknown (id 0 names no device).
HVSDK_API int GetCurrentStreamType(uint32_t id);
HVSDK_API int StartStreaming(uint32_t id, int streamType);
// On an open idle device this starts the stream.
HVSDK_API int ChangeStreaming(uint32_t id, int streamType);
HVSDK_API int StopStreaming(uint32_t id);
// Returns 0 and sets *frame only for a frame newer than the last one handed out for this device,
// HV_STATUS_NO_NEW_FRAME otherwise; waits at most a few milliseconds. The record and its payload
// stay valid until the next GetLastFrameData for the same device or UnInitSDK.
HVSDK_API int GetLastFrameData(uint32_t id, SdkFrameData** frame);

// Pure computations; they read a snapshot of the device's settings and may run concurrently.
// rgbOut receives pixelCount*3 bytes of RGB888; 0 samples are black.
HVSDK_API int GetDepthColor(uint32_t id, int pixelCount, const uint16_t* depth, uint8_t* rgbOut);
// width*height points in row order, millimetres; 0 samples give (0,0,0).
HVSDK_API int GetDepthPointCloud(uint32_t id, int width, int height, const uint16_t* depth,
                                 XyzPoint* out, bool undistort);
// Depth and colour aligned and resampled to outW x outH. depthToRgb: depth reprojected into the
// colour camera (z-buffered); otherwise colour sampled at each depth pixel. Holes are 0 / black.
HVSDK_API int GetRGBD(uint32_t id, int depthW, int depthH, const uint16_t* depth, int colorW,
                      int colorH, const uint8_t* yuyv, int outW, int outH, uint16_t* outDepth,
                      uint8_t* outRgb, bool depthToRgb);
// Removes the lens distortion of a depth or IR image (nearest neighbour; `nearest` is advisory).
HVSDK_API int Undistort(uint32_t id, const uint16_t* src, int width, int height, bool nearest,
                        uint16_t* dst);

// Filters and image settings (need an open device) -----------------------------------------------
HVSDK_API int GetFilter(uint32_t id, bool* on);
HVSDK_API int SetFilter(uint32_t id, bool on);
HVSDK_API int GetFilterList(uint32_t id, int* count, int* types);  // count 0: empty list
HVSDK_API int AddFilter(uint32_t id, int type);
HVSDK_API int DeleteFilter(uint32_t id, int index);
HVSDK_API int ClearFilter(uint32_t id);
HVSDK_API int SetDefaultFilter(uint32_t id);
// `count` must be the filter type's own parameter count (see HvFilterType); values outside a
// parameter's range are clamped into it.
HVSDK_API int SetFilterParam(uint32_t id, int type, int count, const float* values);
HVSDK_API int GetFilterParam(uint32_t id, int type, int* count, float* values);
HVSDK_API int HaveHardWareFilterMode(uint32_t id, bool* has);
HVSDK_API int SetHardWareFilterMode(uint32_t id, bool on);
HVSDK_API int GetHardWareFilterMode(uint32_t id, bool* on);
HVSDK_API int GetMirror(uint32_t id, bool* on);
HVSDK_API int SetMirror(uint32_t id, bool on);
HVSDK_API int GetFlip(uint32_t id, bool* on);
HVSDK_API int SetFlip(uint32_t id, bool on);
HVSDK_API int GetIntegralTime(uint32_t id, int* us);
HVSDK_API int SetIntegralTime(uint32_t id, int us);
HVSDK_API int GetIntegralTimeRange(uint32_t id, int depthResolutionCode, int* min, int* max);
HVSDK_API int GetDistanceMeasureRange(uint32_t id, int* min, int* max);
HVSDK_API int GetDistanceUserRange(uint32_t id, int* min, int* max);
HVSDK_API int SetDistanceUserRange(uint32_t id, int min, int max);
HVSDK_API int IsFrameRateEnabled(uint32_t id, bool* enabled);
HVSDK_API int GetFrameRate(uint32_t id, int* fps);
HVSDK_API int SetFrameRate(uint32_t id, int fps);

// Trigger and time synchronisation ---------------------------------------------------------------
HVSDK_API int GetTriggerMode(uint32_t id, int* mode);  // 0 continuous, 1 hardware, 2 software
HVSDK_API int SetTriggerMode(uint32_t id, int mode);
HVSDK_API int SendTriggerSignal(uint32_t id);       // streaming in mode 2 only
HVSDK_API int SetSyncMode(int mode, int reserved);  // 0 off, 1 on
HVSDK_API int GetSyncMode(int* mode);
HVSDK_API int StartNTPServer(void);
HVSDK_API int StopNTPServer(void);

// Configuration files (YAML). Paths are zero-terminated UTF-8; the length is advisory. --------
// Fills only the settings the file gives into `out` and leaves the others as the caller set them;
// a `filters` key, even `filters: []`, always sets nFilterCount, and no `filters` key never does.
// A file with an unknown or repeated key, a value out of range, no setting at all or one filter
// type with two different parameter sets is refused whole with HV_STATUS_IO and `out` untouched;
// the reason goes to standard error.
HVSDK_API int ParseConfiguration(int pathLength, const char* utf8Path, SdkConfiguration* out);
// The file is complete or absent: it is written under a temporary name in the same folder and
// renamed only once it is whole. A failed write (HV_STATUS_IO, the reason on standard error)
// leaves nothing behind and a file already at the path unchanged.
HVSDK_API int ExportConfiguration(uint32_t id, int pathLength, const char* utf8Path);

// Firmware upload: Count, Info, chunks by offset, SingleCompleted (MD5 checked), Execute. --------
HVSDK_API int UpdateFirmwareFileCount(uint32_t id, int count);
HVSDK_API int UpdateFirmwareFileInfo(uint32_t id, int index, uint32_t size, const uint8_t* md5,
                                     const char* name);
HVSDK_API int UpdateFirmwareFile(uint32_t id, uint32_t offset, const uint8_t* data,
                                 uint32_t length);
HVSDK_API int UpdateFirmwareFileSingleCompleted(uint32_t id);
HVSDK_API int UpdateFirmwareFileExecute(uint32_t id);

// AI model upload: Info, then chunks by offset; no completion call is required. --------------
HVSDK_API int UpdateAIModelFileInfo(uint32_t id, int index, int type, const void* data, float nms,
                                    float box);
HVSDK_API int UpdateAIModelFile(uint32_t id, uint32_t offset, const uint8_t* data, uint32_t length);
HVSDK_API int UpdateAIModelFileCompleted(uint32_t id);
HVSDK_API int UpdateAILabelInfo(uint32_t id, const uint8_t* data, uint32_t length);

}  // extern "C"

// A configuration block with nothing given: all zero, frame rate and integration time -1.
inline SdkConfiguration SdkConfigurationDefault()
{
    SdkConfiguration config{};
    config.nFrameRate = -1;
    config.nIntegralTime = -1;
    return config;
}
