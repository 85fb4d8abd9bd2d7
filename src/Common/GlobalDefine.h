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

// Model name of a device-type code: 1 "TR7 Dual", 2 "TR7 Single", 3 "TR5 Dual", 4 "TR5 Single",
// 5 "TR5-X", 6 "TR9", 7 "TR9MAX" (1 and 2 read "Twinlens BSC Dual"/"Twinlens BSC Single" while
// g_languageIndex is 2); 0 and 8 empty; 9 and above "Unknown". Built on every call.
QString deviceTypeName(uint32_t deviceType);

// Test-only: every value above back to its initial value (g_translator is only set to null).
void ResetGlobalsForTests();
