// HalvorenSim: controls of the simulated camera library.
//
// Tests (and users who want other cameras) shape the simulation through these calls; the viewer
// itself never includes this header. Every call is safe from any thread.
//
// The device table can also be replaced at InitSDK by a YAML file named by the environment
// variable HALVOREN_SIM_CONFIG (see the README for its format). It is read by the first InitSDK
// after process start or HVSim_Reset, unless HVSim_SetDevices replaced the table first; a file
// that cannot be used makes that InitSDK fail with HV_STATUS_IO (the reason goes to stderr).
//
// Frame time stamps are the host's wall clock in milliseconds plus, while sync mode is off, a
// fixed per-device offset of 1000 + (id % 1000) ms.
#pragma once

#include "HalvorenSDK.h"

#include <string>
#include <vector>

// One simulated camera.
struct HvSimDeviceDesc {
    uint32_t id = 0;           // never 0
    int32_t type = 0;          // library device type
    char model[40] = {};       // zero-terminated
    char serial[32] = {};      // zero-terminated
    char hwVersion[48] = {};   // zero-terminated
    uint32_t ipv4 = 0;         // first octet in the lowest byte; 0 for USB
    int supportTypes[3] = {};  // HvSupportType values in library order
    int supportTypeCount = 0;
    // Resolution codes in library order; the camera starts on the first of each list.
    int depthCodes[6] = {};  // support type 1
    int depthCodeCount = 0;
    int rgbCodes[6] = {};  // support type 2
    int rgbCodeCount = 0;
    int rgbdCodes[6] = {};  // support type 3
    int rgbdCodeCount = 0;
    int streamTypes[9] = {};  // library stream types the device accepts
    int streamTypeCount = 0;
    int measureMin = 0;  // measuring range, millimetres
    int measureMax = 0;
    bool frameRateEnabled = false;
    bool hardwareFilterMode = false;  // offers the hardware filter mode
    bool trigger = false;             // offers trigger modes 1 and 2
    bool network = false;             // IP can be changed
};

// One entry of a hand-fed frame. `bytes` of `data` are copied as the entry's payload; width and
// height are reported as given, so a test can hand the caller inconsistent records on purpose.
struct HvSimFrameEntry {
    int32_t frameType = 0;
    int32_t width = 0;
    int32_t height = 0;
    const void* data = nullptr;
    uint64_t bytes = 0;
};

extern "C" {

// Device table -----------------------------------------------------------------------------------
// Restores everything: the default device table, no faults, automatic frames, an empty call log,
// the default seed, sync mode off. Open devices are closed without events.
HVSDK_API void HVSim_Reset(void);
// Two-call read of the default device table.
HVSDK_API int HVSim_GetDefaultDevices(int* count, HvSimDeviceDesc* descs);
// Replaces the device table (count 0 leaves no device). Devices not in the new table are closed.
// A device whose description is unchanged keeps its state; one whose description changes is a
// new device.
// HV_STATUS_BAD_ARGUMENT (table untouched) for a description that cannot be simulated: id 0 or above
// 0x7FFFFFFF, a repeated id, an unterminated text, a serial outside [A-Z0-9], an unknown code,
// support type or stream type, a stream without the resolutions it needs, an empty range.
HVSDK_API int HVSim_SetDevices(int count, const HvSimDeviceDesc* descs);

// Faults -----------------------------------------------------------------------------------------
// The next `times` calls of `function` (its exported name) for device `id` (0: any device) return
// `code` without any effect. Every export honours faults, InitSDK included; calls without a device
// id match only id 0. GetCurrentStreamType returns `code` as the stream type it reports.
HVSDK_API void HVSim_FailNext(const char* function, uint32_t id, int times, int code);
// Every call of `function` for `id` (0: any) returns `code` until HVSim_ClearFaults.
HVSDK_API void HVSim_FailAlways(const char* function, uint32_t id, int code);
// Upload chunks: the next `times` calls of `function` ("UpdateFirmwareFile" or
// "UpdateAIModelFile") for device `id` (0: any) whose offset is `offset` return `code` without
// any effect. Logged like every call.
HVSDK_API void HVSim_FailChunk(const char* function, uint32_t id, uint32_t offset, int times,
                               int code);
// While held, every call of the upload chunk function `function` waits, after it was logged,
// until the hold is released (hold false, HVSim_ClearFaults or HVSim_Reset). Lets a test act
// while an upload is inside a chunk call.
HVSDK_API void HVSim_HoldCalls(const char* function, bool hold);
// A full disk: every file the library writes (ExportConfiguration) takes at most `bytes` bytes, and
// the write that would go further fails with ENOSPC. A negative value lifts the limit.
HVSDK_API void HVSim_LimitFileWrites(int64_t bytes);
// While set, removing the temporary file of a failed file write fails with EACCES, the way it
// fails in a folder made read-only during the write: the temporary file stays.
HVSDK_API void HVSim_FailTemporaryFileRemoval(bool fail);
// Clears every fault, chunk fault, hold, file-write limit and removal failure.
HVSDK_API void HVSim_ClearFaults(void);

// Lost devices -----------------------------------------------------------------------------------
// The device disappears: its stream stops, it leaves discovery, every call with its id fails, and
// a HV_EVENT_DEVICE_LOST event is delivered on the event thread.
// HV_STATUS_UNKNOWN_DEVICE when the device is unknown or already lost.
HVSDK_API int HVSim_LoseDevice(uint32_t id);
// The device is discoverable again (closed).
HVSDK_API int HVSim_RestoreDevice(uint32_t id);
// Returns once every event queued so far has been delivered.
HVSDK_API void HVSim_WaitEvents(void);

// Frames -----------------------------------------------------------------------------------------
// Manual mode: nothing is produced on a clock; each HVSim_PushFrame makes one frame available.
// The setting stays until HVSim_Reset (or the device leaves the table), streaming or not.
HVSDK_API int HVSim_SetManualFrames(uint32_t id, bool manual);
// Queues one frame for a streaming device in manual mode (the latest push wins if not yet read).
// HV_STATUS_BUSY when the device is not streaming or not in manual mode; HV_STATUS_BAD_ARGUMENT
// for more than 64 entries, a negative count, missing data or more than 512 MiB.
HVSDK_API int HVSim_PushFrame(uint32_t id, int count, const HvSimFrameEntry* entries);
// Trigger mode 1: makes one frame available (HV_STATUS_BUSY unless streaming in mode 1).
HVSDK_API int HVSim_HardwareTrigger(uint32_t id);
// Frames produced for the device since InitSDK (automatic and manual); 0 for an unknown id.
HVSDK_API uint64_t HVSim_FramesProduced(uint32_t id);
// Seed of the scene noise.
HVSDK_API void HVSim_SetSeed(uint64_t seed);

// Time synchronisation ----------------------------------------------------------------------------
// The state the library's time calls left behind (no socket is opened): whether the NTP server
// runs, and the sync mode (0 off, 1 on). Both are reset by HVSim_Reset; faults of StartNTPServer,
// StopNTPServer and SetSyncMode leave them unchanged.
HVSDK_API bool HVSim_IsNTPServerRunning(void);
HVSDK_API int HVSim_GetSyncMode(void);

// Geometry ground truth --------------------------------------------------------------------------
// Pinhole intrinsics of the device's depth (camera 0) or colour (camera 1) camera at width x height,
// and its radial distortion k1, k2.
HVSDK_API int HVSim_GetIntrinsics(uint32_t id, int camera, int width, int height, double* fx,
                                  double* fy, double* cx, double* cy, double* k1, double* k2);
// Rigid transform from the depth camera to the colour camera: row-major 3x3 rotation and a
// translation in millimetres.
HVSDK_API int HVSim_GetExtrinsics(uint32_t id, double* rotation9, double* translation3);

// Call log ---------------------------------------------------------------------------------------
// Every exported call (not the HVSim_ ones) is logged as one line: the function name, then for
// device calls the device id, then the arguments that matter, separated by single spaces, for
// example "OpenDevice 257", "SetFilterParam 257 1 2 3 1", "StartStreaming 263 6".
// GetLastFrameData, GetCurrentStreamType and the pure computations are logged only while
// HVSim_SetLogFrameCalls(true).
HVSDK_API void HVSim_ClearCallLog(void);
HVSDK_API int HVSim_GetCallLog(int* len, char* buf);  // two-call text, lines end with '\n'
HVSDK_API void HVSim_SetLogFrameCalls(bool on);

}  // extern "C"

// The call log as lines.
inline std::vector<std::string> HVSim_CallLog()
{
    std::vector<std::string> lines;
    int len = 0;
    if (HVSim_GetCallLog(&len, nullptr) != 0 || len <= 0)
        return lines;
    std::string text(static_cast<size_t>(len), '\0');
    if (HVSim_GetCallLog(&len, text.data()) != 0)
        return lines;
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
