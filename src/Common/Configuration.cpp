#include "Configuration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextCodec>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "FileOpening.h"
#include "LogEvent.h"
#include "Utils.h"

namespace {

const QString kGroup = QStringLiteral("saveConfiguration");

QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

int readInt(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int value = settings.value(key).toString().toInt(&ok);
    return ok ? value : 0;
}

// Whether the text is a decimal integer: an optional sign, then digits only (any number of them).
bool isInteger(const QString& text)
{
    const int first =
        text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (text.size() <= first)
        return false;
    for (int i = first; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A frame count within the save panel's bounds. The file may be edited by hand: a count beyond
// them (however many digits) is logged and read as the nearer bound, so no request asks for more
// frames than the panel could; text that is no number reads 0, as every integer key does.
int readFrameCount(const QSettings& settings, const QString& key)
{
    const QString text = settings.value(key).toString().trimmed();
    if (!isInteger(text))
        return 0;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (ok && value >= 0 && value <= kMaxSaveFrames)
        return static_cast<int>(value);
    const int bounded = negative ? 0 : kMaxSaveFrames;
    LOG_ERROR << "configuration.ini: " << key.toStdString() << " = " << text.left(40).toStdString()
              << " is outside 0.." << kMaxSaveFrames << "; " << bounded << " is used;";
    return bounded;
}

using KeyValues = std::initializer_list<std::pair<QString, QString>>;

// Writes the keys (each with its group in the key text) to <dir>/configuration.ini and says
// whether that worked, logging why not. QSettings opens the file by its path and reads it whole
// first, so a path that names no regular file (a FIFO would hold the GUI thread for ever, a
// device never ends) is refused before QSettings sees it.
bool writeKeys(const QString& dir, KeyValues values)
{
    const QString file = configurationFilePath(dir);
    QString reason;
    if (NamesRegularFileOrNothing(file, &reason)) {
        QSettings settings(file, QSettings::IniFormat);
        for (const auto& value : values)
            settings.setValue(value.first, value.second);
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return true;
        reason = settings.status() == QSettings::AccessError
                     ? QStringLiteral("the file cannot be written")
                     : QStringLiteral("the file is not in INI format");
    }
    // What follows a failure depends on Qt's cache of the file: a value it could not write may
    // still go out with a later write of the same file that succeeds, or be dropped.
    LOG_ERROR << "Cannot write " << PathForLog(file).toStdString() << ": " << reason.toStdString()
              << "; the file does not hold this setting now: the panel still shows it, and a "
                 "later write of the file that succeeds may store it;";
    return false;
}

QString groupKey(const char* name)
{
    return kGroup + QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

QString configurationFilePath(const QString& dir)
{
    return dir + QStringLiteral("/configuration.ini");
}

QString configurationFilePath()
{
    return configurationFilePath(appDir());
}

bool isConfigurationMissing(const QString& dir)
{
    return !QFileInfo::exists(configurationFilePath(dir));
}

SaveConfiguration readSaveConfiguration()
{
    return readSaveConfiguration(appDir());
}

SaveConfiguration readSaveConfiguration(const QString& dir)
{
    const QString file = configurationFilePath(dir);
    QString reason;
    if (!NamesRegularFileOrNothing(file, &reason)) {
        LOG_ERROR << "Cannot read " << PathForLog(file).toStdString() << ": "
                  << reason.toStdString() << "; every save setting reads as not set;";
        SaveConfiguration unset;  // what a file without the keys gives
        unset.depthConfig.pcl = false;
        return unset;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    SaveConfiguration config;
    DepthSaveConfig& depth = config.depthConfig;
    depth.frame = readFrameCount(settings, kGroup + QStringLiteral("/frame"));
    depth.depth = readInt(settings, kGroup + QStringLiteral("/depth")) != 0;
    depth.pcl = readInt(settings, kGroup + QStringLiteral("/pcl")) != 0;
    depth.ir = readInt(settings, kGroup + QStringLiteral("/ir")) != 0;
    depth.path = settings.value(kGroup + QStringLiteral("/depth_file_path")).toString();
    RgbSaveConfig& rgb = config.rgbConfig;
    rgb.frame = readFrameCount(settings, kGroup + QStringLiteral("/RGBFrame"));
    rgb.path = settings.value(kGroup + QStringLiteral("/rgb_file_path")).toString();
    RgbdSaveConfig& rgbd = config.rgbdConfig;
    rgbd.frame = readFrameCount(settings, kGroup + QStringLiteral("/RGBDFrame"));
    rgbd.rgbd = readInt(settings, kGroup + QStringLiteral("/RGBD")) != 0;
    rgbd.rgbdPcl = readInt(settings, kGroup + QStringLiteral("/RGBDPcl")) != 0;
    rgbd.path = settings.value(kGroup + QStringLiteral("/rgbd_file_path")).toString();
    return config;
}

bool saveDepthConfig(const DepthSaveConfig& config)
{
    return saveDepthConfig(appDir(), config);
}

bool saveDepthConfig(const QString& dir, const DepthSaveConfig& config)
{
    return writeKeys(dir, {{groupKey("frame"), QString::number(config.frame)},
                           {groupKey("depth"), flag(config.depth)},
                           {groupKey("pcl"), flag(config.pcl)},
                           {groupKey("ir"), flag(config.ir)},
                           {groupKey("depth_file_path"), config.path}});
}

bool saveRgbConfig(const RgbSaveConfig& config)
{
    return saveRgbConfig(appDir(), config);
}

bool saveRgbConfig(const QString& dir, const RgbSaveConfig& config)
{
    return writeKeys(dir, {{groupKey("RGBFrame"), QString::number(config.frame)},
                           {groupKey("rgb_file_path"), config.path}});
}

bool saveRgbdConfig(const RgbdSaveConfig& config)
{
    return saveRgbdConfig(appDir(), config);
}

bool saveRgbdConfig(const QString& dir, const RgbdSaveConfig& config)
{
    return writeKeys(dir, {{groupKey("RGBDFrame"), QString::number(config.frame)},
                           {groupKey("RGBD"), flag(config.rgbd)},
                           {groupKey("RGBDPcl"), flag(config.rgbdPcl)},
                           {groupKey("rgbd_file_path"), config.path}});
}

SaveConfiguration firstRunConfiguration(const QString& dir)
{
    SaveConfiguration config;
    config.depthConfig.frame = 1;
    config.depthConfig.depth = true;
    config.depthConfig.pcl = false;
    config.depthConfig.ir = true;
    config.depthConfig.path = dir;
    config.rgbConfig.frame = 1;
    config.rgbConfig.path = dir;
    config.rgbdConfig.frame = 1;
    config.rgbdConfig.rgbd = true;
    config.rgbdConfig.rgbdPcl = false;
    config.rgbdConfig.path = dir;
    return config;
}

bool initConfiguration()
{
    return initConfiguration(appDir());
}

bool initConfiguration(const QString& dir)
{
    const SaveConfiguration config = firstRunConfiguration(dir);
    const bool depth = saveDepthConfig(dir, config.depthConfig);
    const bool rgb = saveRgbConfig(dir, config.rgbConfig);
    const bool rgbd = saveRgbdConfig(dir, config.rgbdConfig);
    return depth && rgb && rgbd;
}

bool writeIniValue(const QString& dir, const QString& group, const QString& key,
                   const QString& value)
{
    if (key.isEmpty())
        return true;
    return writeKeys(dir, {{group + QLatin1Char('/') + key, value}});
}

bool saveDepthFilePath(const QString& dir, const QString& path)
{
    return writeKeys(dir, {{groupKey("depth_file_path"), path}});
}

bool saveRgbFilePath(const QString& dir, const QString& path)
{
    return writeKeys(dir, {{groupKey("rgb_file_path"), path}});
}

bool saveRgbdFilePath(const QString& dir, const QString& path)
{
    return writeKeys(dir, {{groupKey("rgbd_file_path"), path}});
}

void readIniValue(const QString& dir, const QString& key, QString& value)
{
    const QString file = configurationFilePath(dir);
    value.clear();
    if (!NamesRegularFileOrNothing(file))
        return;
    QSettings settings(file, QSettings::IniFormat);
    if (QTextCodec::codecForName("GB2312"))
        settings.setIniCodec("GB2312");
    value = settings.value(key).toString();
}

bool isDirWritable(const QString& dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/trviewer-probe-XXXXXX.tmp"));
    return probe.open();  // the probe is removed when it goes out of scope
}
