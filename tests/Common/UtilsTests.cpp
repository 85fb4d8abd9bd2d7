// makeDirPath (with the Linux path rules and its reasons), paths in log lines, the punctuation
// check and IPv4 conversion.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

#include <climits>
#include <thread>

#include <unistd.h>

#include "LogCapture.h"
#include "Utils.h"

TEST(MakeDirPathTest, ExistingDirectoryIsReturnedUnchanged)
{
    QTemporaryDir dir;
    EXPECT_EQ(makeDirPath(dir.path()), dir.path());
    EXPECT_EQ(makeDirPath(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(makeDirPath(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
}

TEST(MakeDirPathTest, CreatesMissingLevelsTopDown)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a";
    ASSERT_TRUE(QDir().mkdir(a));
    const QString abc = a + "/b/c";
    EXPECT_EQ(makeDirPath(abc), abc);
    EXPECT_TRUE(QFileInfo(a + "/b").isDir());
    EXPECT_TRUE(QFileInfo(abc).isDir());
}

TEST(MakeDirPathTest, TrailingSlash)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/x/y/";
    EXPECT_EQ(makeDirPath(path), path);
    EXPECT_TRUE(QFileInfo(dir.path() + "/x/y").isDir());
}

TEST(MakeDirPathTest, FailuresReturnEmptyText)
{
    QTemporaryDir dir;
    EXPECT_TRUE(makeDirPath(QString()).isEmpty());
    EXPECT_TRUE(makeDirPath(QStringLiteral("no-such-name-without-slash-42")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("no-such-name-without-slash-42")));
}

TEST(MakeDirPathTest, RegularFileIsNotADirectory)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/file";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(makeDirPath(file).isEmpty());
    // A level that cannot be created: nothing below it is created anywhere.
    EXPECT_TRUE(makeDirPath(file + "/x/y").isEmpty());
    EXPECT_FALSE(QFileInfo::exists("x"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"file"});
}

TEST(MakeDirPathTest, AbsolutePathReachesTheRoot)
{
    // "/name": the parent is the root, which exists; the result is "/name", never "//name".
    const QString top = QStringLiteral("/tavirolumena-makedirpath-%1").arg(getpid());
    const QString result = makeDirPath(top + "/inner");
    if (access("/", W_OK) == 0) {
        EXPECT_EQ(result, top + "/inner");
        EXPECT_TRUE(QFileInfo(top + "/inner").isDir());
        QDir(top).removeRecursively();
    } else {
        EXPECT_TRUE(result.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(top));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("inner")));
}

TEST(MakeDirPathTest, ConcurrentCreatorsAllSucceed)
{
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/save/20240305/SN_tof";
        std::atomic<int> ok{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> writers;
        for (int i = 0; i < 4; ++i) {
            writers.emplace_back([&] {
                while (!go.load()) {
                }
                if (makeDirPath(path) == path)
                    ++ok;
            });
        }
        go = true;
        for (auto& w : writers)
            w.join();
        EXPECT_EQ(ok.load(), 4) << "round " << round;
    }
}

namespace {

// `base` followed by one-letter levels ("/d/d/...") up to exactly `bytes` bytes of UTF-8.
QString LevelsUpTo(const QString& base, int bytes)
{
    QString path = base;
    while (path.toUtf8().size() + 2 <= bytes)
        path += QStringLiteral("/d");
    if (path.toUtf8().size() < bytes)
        path += QStringLiteral("e");  // one byte short: lengthen the last name
    return path;
}

}  // namespace

// A save directory comes from a hand-editable file: its depth must never cost the writer thread
// its stack, and a path the system cannot hold is refused, logged, with nothing created.
TEST(MakeDirPathTest, PathsAtOrBeyondTheSystemLimitAreRefusedAndLogged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString deep = dir.path();
    for (int level = 0; level < 12000; ++level)
        deep += QStringLiteral("/d");
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"12,000 levels", deep},
        {"PATH_MAX bytes", LevelsUpTo(dir.path(), PATH_MAX)},
        {"one long name", dir.path() + "/" + QString(PATH_MAX, QLatin1Char('n'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        QString result = QStringLiteral("not called");
        // A writer thread's stack, as the frame files are written on one.
        std::thread writer([&] { result = makeDirPath(c.path); });
        writer.join();
        EXPECT_TRUE(result.isEmpty());
        EXPECT_TRUE(log.WaitFor("longer than the system allows"));
        EXPECT_LE(log.LongestMessage(), 300u) << "the path is shown by its ends";
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << "nothing is created";
    }
}

TEST(MakeDirPathTest, DeepPathBelowTheLimitIsCreatedLevelByLevel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = LevelsUpTo(dir.path(), PATH_MAX - 1);
    ASSERT_EQ(path.toUtf8().size(), PATH_MAX - 1);
    QString result;
    std::thread writer([&] { result = makeDirPath(path); });
    writer.join();
    EXPECT_EQ(result, path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(makeDirPath(path), path) << "an existing deep path is returned unchanged";
}

// Each failure says why, naming the level where it failed, and creates nothing below it. A
// read-only folder refuses only a user other than the superuser: that row runs where it holds.
TEST(MakeDirPathTest, FailuresSayWhyAtTheLevelThatFailed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + "/file";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString readOnly = dir.path() + "/read_only";
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool readOnlyHolds = access(qPrintable(readOnly), W_OK) != 0;
    const QString longName = dir.path() + "/" + QString(300, QLatin1Char('n')) + "/x";

    struct Case {
        const char* name;
        QString path;
        QString reason;  // the reason starts with this
    };
    std::vector<Case> cases = {
        {"the folder is a file", file, "a file is in the way at " + file},
        {"a path through a file", file + "/x/y", "a file is in the way at " + file},
        {"a name longer than a folder name may be", longName,
         "cannot look at " + PathForLog(longName) + ": File name too long"},
        {"a path the system cannot hold", LevelsUpTo(dir.path(), PATH_MAX),
         QString::number(PATH_MAX) + " bytes, longer than the system allows"},
        {"a relative name with nothing above it", "no-such-name-without-slash-42",
         "no-such-name-without-slash-42 does not exist and has no parent folder"},
        {"a NUL character", dir.path() + "/a" + QChar(0) + "b", "the path holds a NUL character"},
    };
    if (readOnlyHolds)
        cases.push_back({"a read-only folder", readOnly + "/x/y",
                         "cannot create " + readOnly + "/x: Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_TRUE(makeDirPath(c.path, &reason).isEmpty());
        EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
    }
    QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"file", "read_only"})) << "nothing is created";
    EXPECT_TRUE(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QFile::setPermissions(readOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QString reason = QStringLiteral("untouched");
    EXPECT_EQ(makeDirPath(dir.path() + "/made", &reason), dir.path() + "/made");
    EXPECT_EQ(reason, QStringLiteral("untouched")) << "success leaves the reason alone";
}

// User-chosen paths reach the log: whole while short, by their ends and length when long, never
// cut inside a character.
TEST(PathForLogTest, ShortPathsWholeLongOnesByTheirEndsAndLength)
{
    const QString limit = "/" + QString(159, QLatin1Char('a'));
    EXPECT_EQ(PathForLog(QStringLiteral("/tmp/a/20240101_SN_tof")),
              QStringLiteral("/tmp/a/20240101_SN_tof"));
    EXPECT_EQ(PathForLog(limit), limit);
    EXPECT_EQ(PathForLog(QString()), QString());

    const QString huge = "/home/user/" + QString(131072, QLatin1Char('x')) + "/20240101_SN_tof";
    EXPECT_EQ(PathForLog(huge), "/home/user/" + QString(53, QLatin1Char('x')) + "..." +
                                    QString(48, QLatin1Char('x')) + "/20240101_SN_tof (" +
                                    QString::number(huge.size()) + " characters)");
    EXPECT_EQ(PathForLog(limit + "b").size(), 64 + 3 + 64 + 17);

    // A character outside the BMP (two UTF-16 units) across either cut stays whole or goes.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString pairs = QString(63, QLatin1Char('a')) + face + QString(200, QLatin1Char('b')) +
                          face + QString(63, QLatin1Char('c'));
    const QString shown = PathForLog(pairs);
    EXPECT_EQ(QString::fromUtf8(shown.toUtf8()), shown) << "no half character";
    EXPECT_TRUE(shown.startsWith(QString(63, QLatin1Char('a')) + "..."));
    EXPECT_TRUE(shown.contains("..." + QString(63, QLatin1Char('c')) + " ("))
        << shown.toStdString();
}

// The masked text keeps its length; a "%1" in a long path is text, not a place for the length;
// half a surrogate pair is no character and is masked. (The lines that show paths are checked
// with hostile names in the controller's tests.)
TEST(PathForLogTest, MasksOneForOneAndKeepsPercentSigns)
{
    const QString tab = QStringLiteral("/a\tb/\x1b[1m");
    EXPECT_EQ(PathForLog(tab), QStringLiteral("/a?b/?[1m"));
    const QString percent = "/%1/" + QString(200, QLatin1Char('p')) + "/%2%3";
    EXPECT_EQ(PathForLog(percent), "/%1/" + QString(60, QLatin1Char('p')) + "..." +
                                       QString(59, QLatin1Char('p')) + "/%2%3 (209 characters)");
    const QString lone = QStringLiteral("/a") + QChar(0xD83D) + "b" + QChar(0xDE00);
    EXPECT_EQ(PathForLog(lone), QStringLiteral("/a?b?"));
    EXPECT_EQ(PathBytesForLog(QByteArray("/a\xff\x1b\xc3\xa9")), QString::fromUtf8("/a??\xc3\xa9"));
    // A byte order mark is a character of the path, at its start as anywhere else.
    const QChar mark(0xFEFF);
    EXPECT_EQ(PathBytesForLog(QByteArray("\xef\xbb\xbf/a")), mark + QStringLiteral("/a"));
    EXPECT_EQ(PathBytesForLog(QByteArray("/a\xef\xbb\xbf")), QStringLiteral("/a") + mark);
}

TEST(FullWidthPunctuationTest, TheSixteenMarks)
{
    const char16_t marks[] = {0x0022, 0x300B, 0x300A, 0xFFE5, 0xFF09, 0xFF08, 0xFF0C, 0x3002,
                              0xFF1F, 0xFF1B, 0x201C, 0x3001, 0x2026, 0x3011, 0x3010, 0x00B7};
    for (const char16_t m : marks) {
        const QString path = QStringLiteral("/data/a") + QChar(static_cast<ushort>(m)) + "b";
        EXPECT_TRUE(hasFullWidthPunctuation(path)) << std::hex << static_cast<int>(m);
    }
    EXPECT_FALSE(hasFullWidthPunctuation(QStringLiteral("/data/a (1),b.c")));
    EXPECT_TRUE(hasFullWidthPunctuation(QString::fromUtf8("/data/a （1）")));
    EXPECT_TRUE(hasFullWidthPunctuation(QStringLiteral("/data/\"q\"")));
    EXPECT_FALSE(hasFullWidthPunctuation(QString::fromUtf8("/data/”")));  // U+201D not in set
    EXPECT_FALSE(hasFullWidthPunctuation(QString()));
}

TEST(CjkIdeographTest, Range)
{
    EXPECT_TRUE(hasCjkIdeograph(QString::fromUtf8("/data/深度")));
    EXPECT_TRUE(hasCjkIdeograph(QString(QChar(0x4E00))));
    EXPECT_TRUE(hasCjkIdeograph(QString(QChar(0x9FA5))));
    EXPECT_FALSE(hasCjkIdeograph(QString(QChar(0x9FA6))));
    EXPECT_FALSE(hasCjkIdeograph(QString::fromUtf8("/data/データ")));
}

TEST(IpConversionTest, Table)
{
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"10.1.2.3", 0x0302010Au},
        {"10.0.0.1", 0x0100000Au},
        {"192.168.1.100", 0x6401A8C0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0u},
        {"", 0u},
        {"10.1", 0x0000010Au},       // missing parts leave their bytes 0
        {"10.1.2.", 0x0002010Au},    // a trailing '.' ends the last part
        {" 7.8.9.10", 0x0A090807u},  // leading blanks
        {"256.1.1.1", 0x01010100u},  // masked to 8 bits: never reaches the next byte
        {"-1.0.0.0", 0x000000FFu},   // a negative part sets only its own byte
        {"1.2.3.4.5", 0x04030201u},  // parts beyond the fourth are ignored
        {"a.b.c.d", 0u},             // no digits gives 0
        {"99999999999999999999.1.1.1", 0x010101FFu},  // beyond 64 bits saturates, no throw
        {"1..3.4", 0x04030001u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ipToUint(c.text), c.value) << c.text;
}

TEST(IpConversionTest, BackToText)
{
    EXPECT_EQ(uintToIp(0), "0.0.0.0");
    EXPECT_EQ(uintToIp(0xFFFFFFFFu), "255.255.255.255");
    EXPECT_EQ(uintToIp(0x0302010Au), "10.1.2.3");
    for (const char* ip : {"10.1.2.3", "192.168.0.1", "1.0.0.255", "0.0.0.0"})
        EXPECT_EQ(uintToIp(ipToUint(ip)), ip);
}
