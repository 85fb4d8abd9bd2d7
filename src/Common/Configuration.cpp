#include "Configuration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextCodec>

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
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    SaveConfiguration config;
    DepthSaveConfig& depth = config.depthConfig;
    depth.frame = readInt(settings, kGroup + QStringLiteral("/frame"));
    depth.depth = readInt(settings, kGroup + QStringLiteral("/depth")) != 0;
    depth.pcl = readInt(settings, kGroup + QStringLiteral("/pcl")) != 0;
    depth.ir = readInt(settings, kGroup + QStringLiteral("/ir")) != 0;
    depth.path = settings.value(kGroup + QStringLiteral("/depth_file_path")).toString();
    RgbSaveConfig& rgb = config.rgbConfig;
    rgb.frame = readInt(settings, kGroup + QStringLiteral("/RGBFrame"));
    rgb.path = settings.value(kGroup + QStringLiteral("/rgb_file_path")).toString();
    RgbdSaveConfig& rgbd = config.rgbdConfig;
    rgbd.frame = readInt(settings, kGroup + QStringLiteral("/RGBDFrame"));
    rgbd.rgbd = readInt(settings, kGroup + QStringLiteral("/RGBD")) != 0;
    rgbd.rgbdPcl = readInt(settings, kGroup + QStringLiteral("/RGBDPcl")) != 0;
    rgbd.path = settings.value(kGroup + QStringLiteral("/rgbd_file_path")).toString();
    return config;
}

void saveDepthConfig(const DepthSaveConfig& config)
{
    saveDepthConfig(appDir(), config);
}

void saveDepthConfig(const QString& dir, const DepthSaveConfig& config)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setValue(kGroup + QStringLiteral("/frame"), QString::number(config.frame));
    settings.setValue(kGroup + QStringLiteral("/depth"), flag(config.depth));
    settings.setValue(kGroup + QStringLiteral("/pcl"), flag(config.pcl));
    settings.setValue(kGroup + QStringLiteral("/ir"), flag(config.ir));
    settings.setValue(kGroup + QStringLiteral("/depth_file_path"), config.path);
}

void saveRgbConfig(const RgbSaveConfig& config)
{
    saveRgbConfig(appDir(), config);
}

void saveRgbConfig(const QString& dir, const RgbSaveConfig& config)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setValue(kGroup + QStringLiteral("/RGBFrame"), QString::number(config.frame));
    settings.setValue(kGroup + QStringLiteral("/rgb_file_path"), config.path);
}

void saveRgbdConfig(const RgbdSaveConfig& config)
{
    saveRgbdConfig(appDir(), config);
}

void saveRgbdConfig(const QString& dir, const RgbdSaveConfig& config)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setValue(kGroup + QStringLiteral("/RGBDFrame"), QString::number(config.frame));
    settings.setValue(kGroup + QStringLiteral("/RGBD"), flag(config.rgbd));
    settings.setValue(kGroup + QStringLiteral("/RGBDPcl"), flag(config.rgbdPcl));
    settings.setValue(kGroup + QStringLiteral("/rgbd_file_path"), config.path);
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

void initConfiguration()
{
    initConfiguration(appDir());
}

void initConfiguration(const QString& dir)
{
    const SaveConfiguration config = firstRunConfiguration(dir);
    saveDepthConfig(dir, config.depthConfig);
    saveRgbConfig(dir, config.rgbConfig);
    saveRgbdConfig(dir, config.rgbdConfig);
}

void writeIniValue(const QString& dir, const QString& group, const QString& key,
                   const QString& value)
{
    if (key.isEmpty())
        return;
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}

void saveDepthFilePath(const QString& dir, const QString& path)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setValue(kGroup + QStringLiteral("/depth_file_path"), path);
}

void saveRgbFilePath(const QString& dir, const QString& path)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setValue(kGroup + QStringLiteral("/rgb_file_path"), path);
}

void saveRgbdFilePath(const QString& dir, const QString& path)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    settings.setValue(kGroup + QStringLiteral("/rgbd_file_path"), path);
}

void readIniValue(const QString& dir, const QString& key, QString& value)
{
    QSettings settings(configurationFilePath(dir), QSettings::IniFormat);
    if (QTextCodec::codecForName("GB2312"))
        settings.setIniCodec("GB2312");
    value = settings.value(key).toString();
}

bool isDirWritable(const QString& dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/trviewer-probe-XXXXXX.tmp"));
    return probe.open();  // the probe is removed when it goes out of scope
}
