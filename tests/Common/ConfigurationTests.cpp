// Save settings in configuration.ini (directory overloads on temporary directories).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "AppStartup.h"
#include "Configuration.h"
#include "NonRegularFiles.h"
#include "LogCapture.h"

namespace {

// Writes raw bytes so a test can set up a file exactly as a hand edit would. A failed ASSERT
// returns only from this helper, not from the calling test.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Reads through QSettings directly, skipping readSaveConfiguration's conversions and bounds, to
// show the text the writers stored. The key carries its group, as in "saveConfiguration/frame".
QString RawValue(const QString& dir, const QString& key)
{
    QSettings s(configurationFilePath(dir), QSettings::IniFormat);
    return s.value(key).toString();
}

}  // namespace

TEST(ConfigurationTest, DefaultConstructedValues)
{
    // These defaults differ from a first-run file: pcl is true here, but the file written at start
    // holds pcl=0, which reads back false.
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
    // Returns true because it wrote the file; the next test shows it returns false when a file
    // already exists.
    EXPECT_TRUE(InitConfigurationIfMissing(dir.path()));
    ASSERT_TRUE(QFile::exists(dir.path() + "/configuration.ini"))
        << "written when the call returns";

    QSettings s(dir.path() + "/configuration.ini", QSettings::IniFormat);
    // The file has a single group holding exactly eleven keys. Both lists are sorted because
    // childKeys does not keep the order the keys were written in.
    EXPECT_EQ(s.childGroups(), QStringList{"saveConfiguration"});
    s.beginGroup("saveConfiguration");
    QStringList keys = s.childKeys();
    keys.sort();
    QStringList expectedKeys{
        "frame",         "depth",     "pcl",  "ir",      "depth_file_path", "RGBFrame",
        "rgb_file_path", "RGBDFrame", "RGBD", "RGBDPcl", "rgbd_file_path"};
    expectedKeys.sort();
    EXPECT_EQ(keys, expectedKeys);
    // Booleans are stored as the text "1" or "0", and every path defaults to the directory that
    // was passed in.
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

    // Reading the defaults back turns "1"/"0" into bools and keeps each path as written.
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
    // An empty file counts as present: its existence decides, not its content. A size of 0
    // afterwards shows nothing was appended.
    WriteText(dir.path() + "/configuration.ini", QByteArray());
    EXPECT_FALSE(isConfigurationMissing(dir.path()));
    EXPECT_FALSE(InitConfigurationIfMissing(dir.path()));
    EXPECT_EQ(QFileInfo(dir.path() + "/configuration.ini").size(), 0);

    // Only frame is present; the other keys read as 0, false or empty rather than the
    // default-constructed values.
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
    // One conversion per line: "abc" gives 0, "true" reads false because booleans are parsed as
    // integers, ir=2 reads true, RGBFrame=12 is bounded to 10, and an empty RGBDPcl reads false.
    WriteText(dir.path() + "/configuration.ini",
              "[saveConfiguration]\nframe=abc\ndepth=true\nir=2\nRGBFrame=12\nRGBD=0\n"
              "RGBDPcl=\nrgb_file_path=/data/rgb\n");
    const SaveConfiguration c = readSaveConfiguration(dir.path());
    EXPECT_EQ(c.depthConfig.frame, 0) << "text that is no number gives 0";
    EXPECT_FALSE(c.depthConfig.depth) << "\"true\" is no number: false";
    EXPECT_FALSE(c.depthConfig.pcl) << "missing";
    EXPECT_TRUE(c.depthConfig.ir) << "any integer other than 0";
    EXPECT_EQ(c.rgbConfig.frame, 10) << "12 is beyond the save panel's bound";
    EXPECT_EQ(c.rgbConfig.path, "/data/rgb");
    EXPECT_FALSE(c.rgbdConfig.rgbd);
    EXPECT_FALSE(c.rgbdConfig.rgbdPcl);
}

TEST(ConfigurationTest, WritersStoreTextAndRoundTripNonAscii)
{
    QTemporaryDir dir;
    // CJK and umlaut characters must survive the write and the read through QSettings unchanged.
    const QString nonAscii = QString::fromUtf8("/data/深度 データ/ü");
    DepthSaveConfig depth;
    depth.frame = 25;
    depth.depth = false;
    depth.pcl = true;
    depth.ir = true;
    depth.path = nonAscii;
    // All three writers share one group but write different frame keys (frame, RGBFrame,
    // RGBDFrame), so the distinct values read back below show that none overwrote another.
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

    // The raw text shows that 25 is stored without bounding and that booleans are stored as 0 or
    // 1.
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/frame"), "25");
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/depth"), "0");
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/pcl"), "1");
    EXPECT_EQ(RawValue(dir.path(), "saveConfiguration/RGBDPcl"), "1");

    const SaveConfiguration c = readSaveConfiguration(dir.path());
    EXPECT_EQ(c.depthConfig.path, nonAscii);
    EXPECT_EQ(c.depthConfig.frame, 10) << "25 is written as given, read within the bounds";
    EXPECT_TRUE(c.depthConfig.pcl);
    EXPECT_FALSE(c.depthConfig.depth);
    EXPECT_EQ(c.rgbConfig.frame, 3);
    EXPECT_EQ(c.rgbdConfig.frame, 4);
    EXPECT_TRUE(c.rgbdConfig.rgbdPcl);
    EXPECT_EQ(c.rgbdConfig.path, "/rgbd");
}

// A hand-edited count is read with the bounds the save panel allows (0 to 10), so a request never
// queues more frames than the panel could ask for; a count beyond them is logged.
TEST(ConfigurationTest, FrameCountsAreReadWithinThePanelsBounds)
{
    // Each case gives the key's text, the count expected after reading, and whether a bounds
    // message is logged. "11" reads 10 and logs; "-1" reads 0 and logs; "abc" and "" read 0
    // silently as no number; spaces and a leading plus still parse; a 20-digit value reads 10 and
    // logs.
    const struct {
        const char* text;
        int frames;
        bool logged;
    } cases[] = {
        {"0", 0, false},   {"1", 1, false},      {"10", 10, false},
        {" 7 ", 7, false}, {"11", 10, true},     {"100000", 10, true},
        {"-1", 0, true},   {"-100000", 0, true}, {"99999999999999999999", 10, true},
        {"abc", 0, false}, {"", 0, false},       {"+3", 3, false},
    };
    // The same table runs for all three frame keys, each in a fresh directory so one case's file
    // never leaks into the next.
    for (const char* key : {"frame", "RGBFrame", "RGBDFrame"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + " = '" + c.text + "'");
            QTemporaryDir dir;
            WriteText(dir.path() + "/configuration.ini",
                      QByteArray("[saveConfiguration]\n") + key + "=" + c.text + "\n");
            LogCapture log;
            const SaveConfiguration config = readSaveConfiguration(dir.path());
            const int frames = std::string(key) == "frame"      ? config.depthConfig.frame
                               : std::string(key) == "RGBFrame" ? config.rgbConfig.frame
                                                                : config.rgbdConfig.frame;
            EXPECT_EQ(frames, c.frames);
            ASSERT_TRUE(log.Settle());
            EXPECT_EQ(log.Count("is outside 0..10"), c.logged ? 1 : 0);
        }
    }
}

// A settings write that does not reach the file is reported and logged, never taken for done.
TEST(ConfigurationTest, WritesThatCannotReachTheFileReturnFalseAndAreLogged)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A regular file used as a path component makes any directory below it impossible, so no
    // configuration file can be created there.
    WriteText(root.path() + "/plainfile", "x");  // a folder below it cannot exist
    // mkpath turns configuration.ini itself into a folder.
    ASSERT_TRUE(QDir(root.path()).mkpath("ini_is_a_folder/configuration.ini"));
    ASSERT_TRUE(QDir(root.path()).mkpath("read_only"));
    WriteText(root.path() + "/read_only/configuration.ini", "[saveConfiguration]\nframe=3\n");
    QFile::setPermissions(root.path() + "/read_only/configuration.ini",
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The superuser writes a read-only file all the same; that case is tested where it holds.
    const bool readOnlyHolds =
        access(qPrintable(root.path() + "/read_only/configuration.ini"), W_OK) != 0;

    std::vector<QString> dirs = {root.path() + "/plainfile/below",
                                 root.path() + "/ini_is_a_folder"};
    if (readOnlyHolds)
        dirs.push_back(root.path() + "/read_only");
    for (const QString& dir : dirs) {
        SCOPED_TRACE(dir.toStdString());
        LogCapture log;
        // Every writer must return false here, and the count below expects seven messages naming
        // this file from these five calls.
        EXPECT_FALSE(writeIniValue(dir, "saveConfiguration", "frame", "5"));
        EXPECT_FALSE(saveDepthConfig(dir, DepthSaveConfig{4, true, true, true, "/d"}));
        EXPECT_FALSE(saveRgbConfig(dir, RgbSaveConfig{4, "/r"}));
        EXPECT_FALSE(saveRgbdConfig(dir, RgbdSaveConfig{4, true, true, "/rd"}));
        EXPECT_FALSE(initConfiguration(dir));
        const std::string file = configurationFilePath(dir).toStdString();
        ASSERT_TRUE(log.Settle());
        EXPECT_EQ(log.Count("Cannot write " + file), 7) << "each write logged with its file";
    }
    if (readOnlyHolds) {
        // The failed writes left the read-only file's frame=3 intact.
        EXPECT_EQ(readSaveConfiguration(root.path() + "/read_only").depthConfig.frame, 3)
            << "the file keeps its value";
    }

    QTemporaryDir writable;
    LogCapture log;
    // Control case: in a writable directory the same calls return true, including the empty-key
    // write that stores nothing, and nothing is logged.
    EXPECT_TRUE(writeIniValue(writable.path(), "saveConfiguration", "frame", "5"));
    EXPECT_TRUE(writeIniValue(writable.path(), "saveConfiguration", "", "x"));
    EXPECT_TRUE(initConfiguration(writable.path()));
    ASSERT_TRUE(log.Settle());
    EXPECT_EQ(log.Count("Cannot write"), 0);
}

// configuration.ini that names no file (a FIFO nobody writes, a device, a folder) is never opened:
// the start writes no defaults over it, every key reads as missing and every write fails, each
// logged with the reason, and the path keeps what it names.
TEST(ConfigurationTest, AFileThatIsNoRegularFileIsNeitherReadNorWritten)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char* kind : {"fifo", "zero", "folder"})
        ASSERT_TRUE(QDir(root.path()).mkdir(kind));
    // Each subdirectory gets a configuration.ini that is no regular file: a FIFO, a symlink to a
    // device, and a folder.
    GuardedFifo fifo(configurationFilePath(root.path() + "/fifo"));
    ASSERT_TRUE(fifo.Made());
    const QString device = NeverEndingDevice(root.path() + "/folder");
    ASSERT_EQ(symlink(qPrintable(device), qPrintable(configurationFilePath(root.path() + "/zero"))),
              0);
    ASSERT_TRUE(QDir(root.path()).mkpath("folder/configuration.ini"));

    for (const char* kind : {"fifo", "zero", "folder"}) {
        const QString dir = root.path() + "/" + kind;
        SCOPED_TRACE(kind);
        LogCapture log;
        // The path counts as present, so start-up writes no defaults over it.
        EXPECT_FALSE(isConfigurationMissing(dir));
        EXPECT_FALSE(InitConfigurationIfMissing(dir));
        const SaveConfiguration read = readSaveConfiguration(dir);
        EXPECT_EQ(read.depthConfig.frame, 0);
        EXPECT_FALSE(read.depthConfig.pcl) << "a missing key, not the default-constructed value";
        EXPECT_TRUE(read.depthConfig.path.isEmpty());
        EXPECT_EQ(read.rgbdConfig.frame, 0);
        // The value starts non-empty, so the empty check proves readIniValue clears it rather than
        // leaving it untouched.
        QString value = "stale";
        readIniValue(dir, "saveConfiguration/frame", value);
        EXPECT_TRUE(value.isEmpty());
        EXPECT_FALSE(writeIniValue(dir, "saveConfiguration", "ir", "0"));
        EXPECT_FALSE(saveDepthConfig(dir, DepthSaveConfig{4, true, true, true, "/d"}));
        EXPECT_FALSE(saveRgbConfig(dir, RgbSaveConfig{4, "/r"}));
        EXPECT_FALSE(saveRgbdConfig(dir, RgbdSaveConfig{4, true, true, "/rd"}));
        EXPECT_FALSE(saveDepthFilePath(dir, "/d"));
        const std::string file = configurationFilePath(dir).toStdString();
        ASSERT_TRUE(log.Settle());
        // Five write calls give five write messages, and each also says the panel still shows the
        // value.
        EXPECT_EQ(log.Count("Cannot read " + file + ": not a regular file;"), 1);
        EXPECT_EQ(log.Count("Cannot write " + file + ": not a regular file;"), 5);
        EXPECT_EQ(log.Count("the panel still shows it"), 5);
    }
    // Afterwards each path still names what it did before: a FIFO, a symlink, a folder.
    struct stat info;
    ASSERT_EQ(stat(qPrintable(configurationFilePath(root.path() + "/fifo")), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(configurationFilePath(root.path() + "/zero")).isSymLink());
    EXPECT_TRUE(QFileInfo(configurationFilePath(root.path() + "/folder")).isDir());
    EXPECT_FALSE(fifo.HadToRelease()) << "an open waited";
}

TEST(ConfigurationTest, WriteIniValue)
{
    QTemporaryDir dir;
    writeIniValue(dir.path(), "saveConfiguration", "frame", "9");
    EXPECT_EQ(readSaveConfiguration(dir.path()).depthConfig.frame, 9);
    writeIniValue(dir.path(), "saveConfiguration", "", "x");
    QSettings s(configurationFilePath(dir.path()), QSettings::IniFormat);
    // allKeys carries the group prefix; the empty-key write added nothing beside frame.
    EXPECT_EQ(s.allKeys(), QStringList{"saveConfiguration/frame"}) << "an empty key writes nothing";

    // saveRgbFilePath stores rgb_file_path in the same group, read back raw here by readIniValue.
    saveRgbFilePath(dir.path(), "/p");
    QString value;
    readIniValue(dir.path(), "saveConfiguration/rgb_file_path", value);
    EXPECT_EQ(value, "/p");
}

TEST(ConfigurationTest, IsDirWritableNeverTouchesAnExistingFile)
{
    QTemporaryDir dir;
    // A user file already exists; isDirWritable must leave its content alone and leave no other
    // file behind.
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
    // With no directory argument, the file lives beside the executable, the same directory main
    // passes at start-up.
    EXPECT_EQ(configurationFilePath(),
              QCoreApplication::applicationDirPath() + "/configuration.ini");
}
