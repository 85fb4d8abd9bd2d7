// Log events, level texts, time and thread-id formatting, the record layout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <unistd.h>

#include "LogEvent.h"

namespace {

// Runs a body with TZ=UTC so that local-time formatting is predictable.
class ScopedUtc {
public:
    ScopedUtc()
    {
        const char* tz = getenv("TZ");
        // Keeps "TZ was unset" apart from "TZ was set", so the destructor can restore whichever
        // state it found.
        m_had = tz != nullptr;
        if (m_had)
            m_old = tz;
        setenv("TZ", "UTC", 1);
        // tzset makes the new zone take effect for the local-time conversions that follow.
        tzset();
    }
    ~ScopedUtc()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        // Re-reads the restored zone, so later tests format in it again.
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// 2024-03-05 07:08:09 UTC
constexpr int64_t kTime = 1709622489;

}  // namespace

TEST(LogLevelText, KnownAndUnknownLevels)
{
    const struct {
        int level;
        const char* text;
    } cases[] = {{1, "DEBUG"}, {2, "INFO "},  {3, "WARN "},  {4, "ERROR"},
                 {5, "FATAL"}, {0, "UNKNOW"}, {6, "UNKNOW"}, {-1, "UNKNOW"}};
    // Known levels give five-character texts ("INFO " and "WARN " are padded); 0, 6 and -1 all
    // give the six-letter "UNKNOW".
    for (const auto& c : cases)
        EXPECT_STREQ(LogLevelToString(static_cast<LogLevel>(c.level)), c.text) << c.level;
}

TEST(LogLevelText, FromStringIsCaseInsensitiveAndExact)
{
    const struct {
        const char* text;
        int level;
    } cases[] = {{"debug", 1}, {"Info", 2}, {"WARN", 3}, {"eRrOr", 4}, {"error", 4},
                 {"FATAL", 5}, {"ERR", 0},  {"", 0},     {"INFO ", 0}, {"warning", 0}};
    // The match ignores case but must cover the whole text: "ERR", "", "INFO " with its trailing
    // blank and "warning" all give 0.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(LogLevelFromString(c.text)), c.level) << c.text;
}

TEST(ThreadIdText, PaddedToSixOrWrittenWhole)
{
    const struct {
        uint32_t id;
        const char* text;
    } cases[] = {{7, "7     "},        {4312, "4312  "}, {123456, "123456"},
                 {1234567, "1234567"}, {0, "0     "},    {4294967295u, "4294967295"}};
    // Ids shorter than six digits are padded with trailing blanks to six characters; longer ids
    // are written whole, for example 1234567 as seven digits.
    for (const auto& c : cases)
        EXPECT_EQ(ThreadIdToString(c.id), c.text) << c.id;
}

TEST(FormatTimeTest, RecordAndRotationFormats)
{
    // FormatTime formats in local time, so TZ is pinned to UTC to make the expected text fixed.
    ScopedUtc utc;
    EXPECT_EQ(FormatTime(kTime, "%Y-%m-%d %H:%M:%S"), "2024-03-05 07:08:09");
    EXPECT_EQ(FormatTime(kTime, "%Y%m%d%H%M%S"), "20240305070809");
}

TEST(GetCurrentSecondsTest, MatchesTheSystemClock)
{
    // Bracketed by the clock it reads: time() reads the kernel's coarse clock, which enters a new
    // second a few milliseconds after the real-time clock does.
    const auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = seconds();
    const int64_t now = GetCurrentSeconds();
    const int64_t after = seconds();
    // The call's result must lie between the two readings of the system clock taken around it.
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(LogRecord, LayoutOfTheRecordExample)
{
    ScopedUtc utc;
    LogEvent event(LogLevel::ERROR, "/build/src/MainFrame.cpp", 32, kTime);
    // A fixed thread id makes the record's padding predictable.
    event.SetThreadIdForTest(4312);
    event.GetStream() << "Stop device:" << 2 << " streaming failed";
    // The record is built from the content, not from the stream, so the streamed text has to be
    // copied into it.
    event.SetContent(event.GetStream().str());
    // The fields are time, level, thread id padded to six and then a blank, and file:line:content.
    // For example, "4312" padded to "4312  " plus the separator gives the three blanks before the
    // path. The record ends in CRLF.
    EXPECT_EQ(FormatLogRecord(event),
              "2024-03-05 07:08:09 ERROR 4312   /build/src/MainFrame.cpp:32:Stop device:2 "
              "streaming failed\r\n");
}

TEST(LogRecord, PaddingCases)
{
    ScopedUtc utc;
    const struct {
        int level;
        uint32_t thread;
        const char* content;
        const char* expected;
    } cases[] = {
        {1, 7, "x", "2024-03-05 07:08:09 DEBUG 7      f.cpp:1:x\r\n"},
        {2, 1234567, "x", "2024-03-05 07:08:09 INFO  1234567 f.cpp:1:x\r\n"},
        {3, 123456, "", "2024-03-05 07:08:09 WARN  123456 f.cpp:1:\r\n"},
        {6, 42, "a\r\nb", "2024-03-05 07:08:09 UNKNOW 42     f.cpp:1:a\r\nb\r\n"},
        {0, 42, "y", "2024-03-05 07:08:09 UNKNOW 42     f.cpp:1:y\r\n"},
    };
    // "UNKNOW" is six letters, so it pushes the rest of its record one column to the right. A CRLF
    // inside the content is written as it is, and empty content still leaves "f.cpp:1:" followed
    // by CRLF.
    for (const auto& c : cases) {
        LogEvent event(static_cast<LogLevel>(c.level), "f.cpp", 1, kTime);
        event.SetThreadIdForTest(c.thread);
        event.SetContent(c.content);
        EXPECT_EQ(FormatLogRecord(event), c.expected);
    }
}

TEST(LogEventTest, RecordsTheCallingThreadAndSourceLocation)
{
    uint32_t otherId = 0;
    // Starts at 1, not at otherId's 0, so an event that never set its thread id cannot pass the
    // equality check.
    uint32_t otherEventId = 1;
    std::thread t([&] {
        otherId = GetCurrentThreadId32();
        LogEvent event(LogLevel::DEBUG, __FILE__, __LINE__, 0);
        otherEventId = event.GetThreadId();
    });
    t.join();
    EXPECT_EQ(otherId, otherEventId);
    EXPECT_NE(otherId, GetCurrentThreadId32());

    LogEvent event(LogLevel::ERROR, __FILE__, 77, 5);
    EXPECT_EQ(event.GetThreadId(), GetCurrentThreadId32());
    // The line and the time come from the constructor's arguments, not from the clock.
    EXPECT_EQ(event.GetLine(), 77u);
    EXPECT_EQ(event.GetTime(), 5);
    EXPECT_EQ(event.GetLevel(), LogLevel::ERROR);
    // The build path: its suffix is the source path within the repository.
    const std::string file = event.GetFile();
    const std::string suffix = "tests/Common/LogEventTests.cpp";
    // Checked first because a shorter path would make the substr position wrap around, and substr
    // would then throw.
    ASSERT_GE(file.size(), suffix.size());
    EXPECT_EQ(file.substr(file.size() - suffix.size()), suffix);
    EXPECT_TRUE(event.GetContent().empty());
}

TEST(LogEventTest, PartOfASplitClassRecordsItsClassSource)
{
    struct Case {
        const char* file;
        const char* baseFile;
        const char* recorded;
    };
    const Case cases[] = {
        {"/b/src/Widget/ControlBar_Refresh.cpp", "/b/src/Widget/ControlBar_Refresh.cpp",
         "/b/src/Widget/ControlBar.cpp"},
        {"../../src/Widget/ControlBar_Refresh.cpp", "../../src/Widget/ControlBar_Refresh.cpp",
         "../../src/Widget/ControlBar.cpp"},
        {"C:\\b\\src\\Widget\\ControlBar_Refresh.cpp", "C:\\b\\src\\Widget\\ControlBar_Refresh.cpp",
         "C:\\b\\src\\Widget\\ControlBar.cpp"},
        {"ControlBar_Refresh.cpp", "ControlBar_Refresh.cpp", "ControlBar.cpp"},
        // A header the part includes keeps its own name.
        {"/b/src/Common/Helper.h", "/b/src/Widget/ControlBar_Refresh.cpp",
         "/b/src/Common/Helper.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // When the file is the part's own source, only the last path component is replaced by the
        // class's file name; separators and folders are kept. A different file, such as an
        // included header, is recorded unchanged.
        EXPECT_EQ(c.recorded, LogSourceOfPart(c.file, c.baseFile, "ControlBar.cpp"));
    }
}

TEST(LogEventTest, StreamsNumbersInDecimal)
{
    LogEvent event(LogLevel::DEBUG, "f", 1, 0);
    // 4000000000u is streamed as an unsigned value, not wrapped to a negative one.
    event.GetStream() << "Device_" << 12 << " u" << 4000000000u << " n" << -3;
    EXPECT_EQ(event.GetStream().str(), "Device_12 u4000000000 n-3");
}

TEST(LogEventTest, FormatUsesItsOwnArgumentCopies)
{
    LogEvent event(LogLevel::DEBUG, "f", 1, 0);
    event.Format("%s=%d, %s again", "v", 42, "v");
    // Each Format call appends to the stream. "%05.1f" with 3.14159 gives one decimal, zero-padded
    // to a width of 5: "003.1".
    event.Format("|%05.1f", 3.14159);
    EXPECT_EQ(event.GetStream().str(), "v=42, v again|003.1");

    char* out = nullptr;
    // Returns the length of the formatted text (7 for "7-seven") and allocates the buffer, which
    // the caller releases with free.
    const int length = FormatAlloc(&out, "%d-%s", 7, "seven");
    ASSERT_EQ(length, 7);
    EXPECT_STREQ(out, "7-seven");
    free(out);
}

TEST(GetFileSizeBytesTest, ChecksItsStat)
{
    EXPECT_EQ(GetFileSizeBytes("/nonexistent/definitely/missing.txt"), -1);
    // mkstemp replaces the six X's with a unique suffix and creates the file, so runs do not
    // collide.
    char name[] = "/tmp/tavirolumena-size-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "12345", 5), 5);
    close(fd);
    EXPECT_EQ(GetFileSizeBytes(name), 5);
    unlink(name);
}
