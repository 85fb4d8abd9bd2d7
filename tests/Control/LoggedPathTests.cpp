// A user's path reaches the log file and standard output in the lines that name it. A name may
// hold anything a file system takes: an escape sequence would act on the terminal, a line feed
// forge a log line, a bidirectional control reorder the rest of the line. Each such character is
// shown as '?' in every line that names a path: a configuration import or export that failed, a
// frame file not written, a folder not made, a temporary file left behind.
#include "DeviceControlTestSupport.h"
#include "FrameProcessingTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include "FrameFileWriter.h"
#include "FrameSaveRecord.h"

using namespace control_test;

namespace {

// The first character a terminal or an editor would act on instead of showing it (a C0 control,
// DEL, a C1 control, a bidirectional control, a line or paragraph separator), or a byte outside
// valid UTF-8: its description; empty when the line shows as text.
std::string RawCharacter(const std::string& line)
{
    const QByteArray bytes(line.data(), static_cast<int>(line.size()));
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return "a byte outside UTF-8";
    for (const uint code : text.toUcs4()) {
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
            (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029)
            return "U+" + QString::number(code, 16).toUpper().toStdString();
    }
    return std::string();
}

// The log's rule for a path longer than 160 characters: its ends of 64 and its length.
QString Shortened(const QString& shown)
{
    if (shown.size() <= 160)
        return shown;
    return shown.left(64) + "..." + shown.right(64) + " (" + QString::number(shown.size()) +
           " characters)";
}

struct HostileName {
    std::string name;
    QByteArray raw;  // the name's bytes on the file system
    QString shown;   // as a log line shows it
};

std::vector<HostileName> HostileNames()
{
    std::vector<HostileName> names = {
        {"colour escape", "a\x1b[31mred\x1b[0m", "a?[31mred?[0m"},
        {"carriage return", "safe\rEVIL", "safe?EVIL"},
        {"line feed, a forged log line", "x\n[ERROR] forged", "x?[ERROR] forged"},
        {"bell and backspace",
         "a\x07\x08"
         "b",
         "a??b"},
        {"delete",
         "a\x7f"
         "b",
         "a?b"},
        {"C1 control sequence introducer",
         "a\xc2\x9b"
         "31m",
         "a?31m"},
        {"next line (C1)",
         "a\xc2\x85"
         "b",
         "a?b"},
        {"text beyond ASCII stays", "Kamera über € \xf0\x9f\x98\x80",
         QString::fromUtf8("Kamera über € \xf0\x9f\x98\x80")},
    };
    // Each bidirectional control, and the line and paragraph separators.
    for (const char16_t code : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066',
                                u'\u2067', u'\u2068', u'\u2069', u'\u2028', u'\u2029'}) {
        const QString name = QStringLiteral("txt") + QChar(code) + QStringLiteral("gpj.exe");
        names.push_back({"U+" + QString::number(code, 16).toUpper().toStdString(), name.toUtf8(),
                         QStringLiteral("txt?gpj.exe")});
    }
    // Controls near both ends of a path the log shortens (one name a file system takes).
    names.push_back({"long, controls near both ends",
                     "\x1b]0;" + QByteArray(230, 'l') + "\r\n\xe2\x80\xae",
                     "?]0;" + QString(230, 'l') + "???"});
    return names;
}

// Bytes that are no UTF-8: only a configuration path (the bytes the library takes) holds them; a
// path the viewer saves to is text.
const std::vector<HostileName> kNotUtf8 = {
    {"bytes that begin no character",
     "a\xff\xfe"
     "b",
     "a??b"},
    {"overlong slash",
     "a\xc0\xaf"
     "b",
     "a??b"},
    {"encoded surrogate",
     "a\xed\xa0\x80"
     "b",
     "a???b"},
    {"character cut off", "a\xe2\x82", "a??"},
    {"stray continuation byte",
     "a\x80"
     "b",
     "a?b"},
};

// Lifts the writers' test seams when it ends.
struct WriterFaults {
    WriterFaults()
    {
        FrameFileWriter::SetByteBudgetForTests(0);  // a full disk
        FrameFileWriter::FailTemporaryRemovalForTests(true);
    }
    ~WriterFaults()
    {
        FrameFileWriter::SetByteBudgetForTests(-1);
        FrameFileWriter::FailTemporaryRemovalForTests(false);
    }
    WriterFaults(const WriterFaults&) = delete;
    WriterFaults& operator=(const WriterFaults&) = delete;
};

}  // namespace

TEST_F(ControllerTest, HostilePathsAreShownMaskedInEveryLineThatNamesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString top = dir.path();
    Open(kType7);
    std::vector<HostileName> names = HostileNames();
    const size_t textNames = names.size();
    names.insert(names.end(), kNotUtf8.begin(), kNotUtf8.end());
    const std::vector<uint16_t> samples(12, 0x1234);
    for (size_t i = 0; i < names.size(); ++i) {
        const HostileName& n = names[i];
        SCOPED_TRACE(n.name);
        const QString folder = top + "/" + QString::number(i);
        ASSERT_TRUE(QDir().mkdir(folder));
        const QByteArray rawFolder = QFile::encodeName(folder);
        pipeline_test::LogCapture log;
        std::vector<std::pair<const char*, QString>> expected;

        // A configuration that is not there, and an export into a folder that is not there.
        const QByteArray imported = rawFolder + "/" + n.raw + ".yaml";
        const QByteArray exported = rawFolder + "/" + n.raw + "/c.yaml";
        testing::internal::CaptureStderr();
        EXPECT_EQ(EC_FAILED,
                  m_control->ImportConfiguration(kType7, imported.size(), imported.constData()));
        EXPECT_EQ(1, m_control->ExportConfiguration(kType7, exported.size(), exported.constData()));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << "two lines: " << said;
        said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
        EXPECT_EQ(RawCharacter(said), "") << "the library's reasons: " << said;
        expected.push_back(
            {"configuration file ", Shortened(folder + "/" + n.shown + ".yaml") +
                                        " refused by the camera library (status 10"});
        expected.push_back({"export of the configuration to ",
                            Shortened(folder + "/" + n.shown + "/c.yaml") + " failed (status 10"});

        if (i < textNames) {
            const QString name = QString::fromUtf8(n.raw);
            // A frame file on a full disk whose temporary file then cannot be removed.
            {
                WriterFaults faults;
                FrameSaveRecord record = FrameSaveRecord::MakeRaw(
                    folder + "/" + name + "/Frame.raw", samples.data(), 12);
                EXPECT_EQ(saveFrameItem(record), 1);
            }
            const QStringList left =
                QDir(folder + "/" + name).entryList(QDir::Files | QDir::Hidden | QDir::System);
            ASSERT_EQ(left.size(), 1) << "the temporary file stays";
            expected.push_back(
                {"Save frame: cannot write ", Shortened(folder + "/" + n.shown + "/Frame.raw") +
                                                  ": No space left on device (write);"});
            expected.push_back(
                {"Save frame: cannot remove the temporary file ",
                 Shortened(folder + "/" + n.shown + "/" + left[0]) + ": Permission denied;"});

            // A folder that cannot be made: a file is in the way.
            QFile blocker(folder + "/file" + name);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            FrameSaveRecord blocked = FrameSaveRecord::MakeRaw(
                folder + "/file" + name + "/sub/Frame.raw", samples.data(), 12);
            EXPECT_EQ(saveFrameItem(blocked), 1);
            expected.push_back({"Save frame: cannot write ",
                                Shortened(folder + "/file" + n.shown + "/sub/Frame.raw") +
                                    ": cannot create folder: a file is in the way at " +
                                    Shortened(folder + "/file" + n.shown) + ";"});
        }

        ASSERT_TRUE(log.Settle());
        for (const auto& [head, rest] : expected) {
            const std::string line = head + rest.toStdString();
            int found = 0;
            for (const std::string& message : log.Messages(head))
                found += message.find(line) != std::string::npos ? 1 : 0;
            EXPECT_EQ(found, 1) << "expected: " << line << "\nlogged:\n"
                                << [&] {
                                       std::string all;
                                       for (const std::string& m : log.Messages(head))
                                           all += m + "\n";
                                       return all;
                                   }();
        }
        for (const std::string& message : log.Messages(""))
            EXPECT_EQ(RawCharacter(message), "") << message;
    }
}
