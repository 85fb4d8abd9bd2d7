#include "GlobalDefine.h"

int g_nCurrentDeviceId = -1;
int g_nCurrentDeviceType = 0;
QString g_strCurrentDeviceSN;
int g_nFirmwareDeviceId = 0;
int g_languageIndex = 0;
int g_nOpenViewCount = 0;
QTranslator* g_translator = nullptr;

QString deviceTypeName(uint32_t deviceType)
{
    const bool japanese = g_languageIndex == 2;
    switch (deviceType) {
    case 0: return QString();
    case 1: return japanese ? QStringLiteral("Twinlens BSC Dual") : QStringLiteral("TR7 Dual");
    case 2: return japanese ? QStringLiteral("Twinlens BSC Single") : QStringLiteral("TR7 Single");
    case 3: return QStringLiteral("TR5 Dual");
    case 4: return QStringLiteral("TR5 Single");
    case 5: return QStringLiteral("TR5-X");
    case 6: return QStringLiteral("TR9");
    case 7: return QStringLiteral("TR9MAX");
    case 8: return QString();
    default: return QStringLiteral("Unknown");
    }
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
