// Save settings in configuration.ini (directory overloads on temporary directories).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "AppStartup.h"
#include "Configuration.h"

namespace {

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString RawValue(const QString& dir, const QString& key)
{
    QSettings s(configurationFilePath(dir), QSettings::IniFormat);
    return s.value(key).toString();
}

}  // namespace

TEST(ConfigurationTest, DefaultConstructedValues)
{
    const SaveConfiguration c;
    EXPECT_EQ(c.depthConfig.frame, 0);
    EXPECT_FALSE(c.depthConfig.depth);
    EXPECT_TRUE(c.depthConfig.pcl);
    EXPECT_FALSE(c.depthConfig.ir);
    EXPECT_TRUE(c.depthConfig.path.isEmpty());
    EXPECT_EQ(c.rgbConfig.frame, 0);
    EXPECT_EQ(c.rgbdConfig.frame, 0);
    EXPECT_FALSE(c.rgbdConfig.rgbd);
    EXPECT_FALSE(c.rgbdConfig.rgbdPcl);
}

TEST(ConfigurationTest, FirstRunWritesTheElevenKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(isConfigurationMissing(dir.path()));
    EXPECT_TRUE(InitConfigurationIfMissing(dir.path()));
    ASSERT_TRUE(QFile::exists(dir.path() + "/configuration.ini"))
        << "written when the call returns";

    QSettings s(dir.path() + "/configuration.ini", QSettings::IniFormat);
    EXPECT_EQ(s.childGroups(), QStringList{"saveConfiguration"});
    s.beginGroup("saveConfiguration");
    QStringList keys = s.childKeys();
    keys.sort();
    QStringList expectedKeys{
        "frame",         "depth",     "pcl",  "ir",      "depth_file_path", "RGBFrame",
        "rgb_file_path", "RGBDFrame", "RGBD", "RGBDPcl", "rgbd_file_path"};
    expectedKeys.sort();
    EXPECT_EQ(keys, expectedKeys);
    const struct {
        const char* key;
        QString value;
    } expected[] = {{"frame", "1"},
                    {"depth", "1"},
                    {"pcl", "0"},
                    {"ir", "1"},
                    {"depth_file_path", dir.path()},
                    {"RGBFrame", "1"},
                    {"rgb_file_path", dir.path()},
                    {"RGBDFrame", "1"},
                    {"RGBD", "1"},
                    {"RGBDPcl", "0"},
                    {"rgbd_file_path", dir.path()}};
    for (const auto& e : expected)
        EXPECT_EQ(s.value(e.key).toString(), e.value) << e.key;

    const SaveConfiguration c = readSaveConfiguration(dir.path());
    EXPECT_EQ(c.depthConfig.frame, 1);
    EXPECT_TRUE(c.depthConfig.depth);
    EXPECT_FALSE(c.depthConfig.pcl);
    EXPECT_TRUE(c.depthConfig.ir);
    EXPECT_EQ(c.depthConfig.path, dir.path());
    EXPECT_EQ(c.rgbConfig.frame, 1);
    EXPECT_EQ(c.rgbConfig.path, dir.path());
    EXPECT_EQ(c.rgbdConfig.frame, 1);
    EXPECT_TRUE(c.rgbdConfig.rgbd);
    EXPECT_FALSE(c.rgbdConfig.rgbdPcl);
    EXPECT_EQ(c.rgbdConfig.path, dir.path());
}

TEST(ConfigurationTest, ExistingEvenEmptyFileIsLeftAsItIs)
{
    QTemporaryDir dir;
    WriteText(dir.path() + "/configuration.ini", QByteArray());
    EXPECT_FALSE(isConfigurationMissing(dir.path()));
    EXPECT_FALSE(InitConfigurationIfMissing(dir.path()));
    EXPECT_EQ(QFileInfo(dir.path() + "/configuration.ini").size(), 0);

    WriteText(dir.path() + "/configuration.ini", "[saveConfiguration]\nframe=7\n");
    EXPECT_FALSE(InitConfigurationIfMissing(dir.path()));
    const SaveConfiguration c = readSaveConfiguration(dir.path());
    EXPECT_EQ(c.depthConfig.frame, 7);
    EXPECT_FALSE(c.depthConfig.pcl) << "a missing key reads false, not the default true";
    EXPECT_TRUE(c.rgbConfig.path.isEmpty());
}

TEST(ConfigurationTest, ReaderConversions)
{
    QTemporaryDir dir;
    WriteText(dir.path() + "/configuration.ini",
              "[saveConfiguration]\nframe=abc\ndepth=true\nir=2\nRGBFrame=12\nRGBD=0\n"
              "RGBDPcl=\nrgb_file_path=/data/rgb\n");
    const SaveConfiguration c = readSaveConfiguration(dir.path());
    EXPECT_EQ(c.depthConfig.frame, 0) << "text that is no number gives 0";
    EXPECT_FALSE(c.depthConfig.depth) << "\"true\" is no number: false";
    EXPECT_FALSE(c.depthConfig.pcl) << "missing";
    EXPECT_TRUE(c.depthConfig.ir) << "any integer other than 0";
    EXPECT_EQ(c.rgbConfig.frame, 12);
    EXPECT_EQ(c.rgbConfig.path, "/data/rgb");
    EXPECT_FALSE(c.rgbdConfig.rgbd);
    EXPECT_FALSE(c.rgbdConfig.rgbdPcl);
}

TEST(ConfigurationTest, WritersStoreTextAndRoundTripNonAscii)
{
    QTemporaryDir dir;
    const QString nonAscii = QString::fromUtf8("/data/深度 データ/ü");
    DepthSaveConfig depth;
    depth.frame = 25;
    depth.depth = false;
    depth.pcl = true;
    depth.ir = true;
    depth.path = nonAscii;
    saveDepthConfig(dir.path(), depth);
    RgbSaveConfig rgb;
    rgb.frame = 3;
    rgb.path = "/rgb";
    saveRgbConfig(dir.path(), rgb);
    RgbdSaveConfig rgbd;
    rgbd.frame = 4;
    rgbd.rgbd = false;
    rgbd.rgbdPcl = true;
    rgbd.path = "/rgbd";
    saveRgbdConfig(dir.path(), rgbd);

    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/frame"), "25");
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/depth"), "0");
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/pcl"), "1");
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/RGBDPcl"), "1");

    const SaveConfiguration c = readSaveConfiguration(dir.path());
    EXPECT_EQ(c.depthConfig.path, nonAscii);
    EXPECT_EQ(c.depthConfig.frame, 25);
    EXPECT_TRUE(c.depthConfig.pcl);
    EXPECT_FALSE(c.depthConfig.depth);
    EXPECT_EQ(c.rgbConfig.frame, 3);
    EXPECT_EQ(c.rgbdConfig.frame, 4);
    EXPECT_TRUE(c.rgbdConfig.rgbdPcl);
    EXPECT_EQ(c.rgbdConfig.path, "/rgbd");
}

TEST(ConfigurationTest, WriteIniValue)
{
    QTemporaryDir dir;
    writeIniValue(dir.path(), "saveConfiguration", "frame", "9");
    EXPECT_EQ(readSaveConfiguration(dir.path()).depthConfig.frame, 9);
    writeIniValue(dir.path(), "saveConfiguration", "", "x");
    QSettings s(configurationFilePath(dir.path()), QSettings::IniFormat);
    EXPECT_EQ(s.allKeys(), QStringList{"saveConfiguration/frame"}) << "an empty key writes nothing";

    saveRgbFilePath(dir.path(), "/p");
    QString value;
    readIniValue(dir.path(), "saveConfiguration/rgb_file_path", value);
    EXPECT_EQ(value, "/p");
}

TEST(ConfigurationTest, IsDirWritableNeverTouchesAnExistingFile)
{
    QTemporaryDir dir;
    WriteText(dir.path() + "/trviewer.txt", "user data");
    EXPECT_TRUE(isDirWritable(dir.path()));
    QFile f(dir.path() + "/trviewer.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("user data"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"trviewer.txt"});
    EXPECT_FALSE(isDirWritable(dir.path() + "/missing"));
}

TEST(ConfigurationTest, ApplicationDirectoryOverloads)
{
    EXPECT_EQ(configurationFilePath(),
              QCoreApplication::applicationDirPath() + "/configuration.ini");
}
