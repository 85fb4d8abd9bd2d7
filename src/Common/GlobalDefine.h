// Device-type names and the program-wide current-device values.
//
// Plain globals, written and read on the GUI thread (g_nFirmwareDeviceId is also read by upload
// tasks started after the write). Not stored between runs.
#pragma once

#include <QString>

#include <cstdint>

class QTranslator;

extern int g_nCurrentDeviceId;        // -1 until a device is first selected
extern int g_nCurrentDeviceType;      // 0; set when the settings column is filled
extern QString g_strCurrentDeviceSN;  // empty; set when the settings column is filled
extern int g_nFirmwareDeviceId;       // 0; set by the device card before the firmware dialog
extern int g_languageIndex;           // 0 English, 1 Chinese, 2 Japanese
extern int g_nOpenViewCount;          // number of open stream views
extern QTranslator* g_translator;     // the installed translator; null at start

// Device-type codes of DeviceInfo: the seven models, 0 for any type the program does not know.
enum DeviceTypeCode : int {
    DEVICE_TYPE_UNKNOWN = 0,
    DEVICE_TYPE_TR7_DUAL = 1,
    DEVICE_TYPE_TR7_SINGLE = 2,
    DEVICE_TYPE_TR5_DUAL = 3,
    DEVICE_TYPE_TR5_SINGLE = 4,
    DEVICE_TYPE_TR5X = 5,
    DEVICE_TYPE_TR9 = 6,
    DEVICE_TYPE_TR9MAX = 7,
};

// What the program knows of a device type: one row per model, in one table with the names
// deviceTypeName gives. Rules that differ by model read these facts rather than type numbers.
struct DeviceTypeFacts {
    const char* name;          // model name; null for an unknown type
    const char* japaneseName;  // model name while g_languageIndex is 2
    bool known;                // one of the seven models
    bool network;              // networked: its IPv4 address is shown and can be changed, its card
                               // carries the firmware button, its frame-rate writes are deferred
    bool rgb;                  // has an RGB camera: RGB and RGB-D streams and save options
    bool twinLens;             // twin-lens TR7: the parameter panel picks its resolutions apart
    bool trigger;              // offers the trigger modes
    bool ai;                   // may stream RGB-D with AI detection (no model of the seven does)
    bool undistortion;         // depth and point-cloud undistortion can be switched
    int amplitudeFilter;       // its amplitude-kind filter: 2 AMPLITUDE, 11 IR; 0 when unknown
};

// The facts of a device-type code; every code outside 1 to 7 gets the row of an unknown type.
const DeviceTypeFacts& DeviceTypeFactsOf(int deviceType);

// Model name of a device-type code: 1 "TR7 Dual", 2 "TR7 Single", 3 "TR5 Dual", 4 "TR5 Single",
// 5 "TR5-X", 6 "TR9", 7 "TR9MAX" (1 and 2 read "Twinlens BSC Dual"/"Twinlens BSC Single" while
// g_languageIndex is 2); 0 and 8 empty; 9 and above "Unknown". Built on every call.
QString deviceTypeName(uint32_t deviceType);

// Test-only: every value above back to its initial value (g_translator is only set to null).
void ResetGlobalsForTests();
