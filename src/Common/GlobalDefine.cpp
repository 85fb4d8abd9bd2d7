#include "GlobalDefine.h"

int g_nCurrentDeviceId = -1;
int g_nCurrentDeviceType = 0;
QString g_strCurrentDeviceSN;
int g_nFirmwareDeviceId = 0;
int g_languageIndex = 0;
int g_nOpenViewCount = 0;
QTranslator* g_translator = nullptr;

namespace {

// Row 0 is every type the program does not know; rows 1 to 7 are the models.
// clang-format off
const DeviceTypeFacts kDeviceTypes[] = {
//   name          japaneseName           known  network rgb    twin   trigger ai     undist amplitude
    {nullptr,      nullptr,               false, false,  false, false, false,  true,  false, 0},
    {"TR7 Dual",   "Twinlens BSC Dual",   true,  false,  true,  true,  false,  false, true,  2},
    {"TR7 Single", "Twinlens BSC Single", true,  false,  true,  true,  false,  false, true,  2},
    {"TR5 Dual",   "TR5 Dual",            true,  false,  false, false, false,  false, false, 2},
    {"TR5 Single", "TR5 Single",          true,  false,  false, false, false,  false, false, 2},
    {"TR5-X",      "TR5-X",               true,  true,   false, false, false,  false, true,  2},
    {"TR9",        "TR9",                 true,  true,   false, false, false,  false, true,  11},
    {"TR9MAX",     "TR9MAX",              true,  true,   true,  false, true,   false, true,  11},
};
// clang-format on

}  // namespace

const DeviceTypeFacts& DeviceTypeFactsOf(int deviceType)
{
    if (deviceType < DEVICE_TYPE_TR7_DUAL || deviceType > DEVICE_TYPE_TR9MAX)
        return kDeviceTypes[DEVICE_TYPE_UNKNOWN];
    return kDeviceTypes[deviceType];
}

QString deviceTypeName(uint32_t deviceType)
{
    // 0 and 8 name nothing; every other code outside the models is "Unknown".
    if (deviceType == 0 || deviceType == 8)
        return QString();
    if (deviceType > DEVICE_TYPE_TR9MAX)
        return QStringLiteral("Unknown");
    const DeviceTypeFacts& facts = kDeviceTypes[deviceType];
    return QString::fromLatin1(g_languageIndex == 2 ? facts.japaneseName : facts.name);
}

void ResetGlobalsForTests()
{
    g_nCurrentDeviceId = -1;
    g_nCurrentDeviceType = 0;
    g_strCurrentDeviceSN.clear();
    g_nFirmwareDeviceId = 0;
    g_languageIndex = 0;
    g_nOpenViewCount = 0;
    g_translator = nullptr;
}
