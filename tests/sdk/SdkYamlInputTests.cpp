// Hostile text for the library's two YAML readers: a camera configuration (ParseConfiguration)
// and the device table named by HALVOREN_SIM_CONFIG (read by InitSDK). Both must refuse such a
// file at once, with a reason on standard error that a terminal shows as text.
#include "SdkFixture.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace sdktest;

namespace {

// What a reader did in its child process (sdk/SdkYamlReader.cpp).
struct ChildRun {
    bool started = false;
    bool ended = false;  // false: still running after kPatience, and killed
    int exitCode = -1;   // its exit status, -1 when a signal ended it
    int signal = 0;      // the signal that ended it
    std::string err;     // what it wrote to standard error (the first 64 KiB)
};

void Drain(int fd, std::string* out)
{
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        if (out->size() < 65536)
            out->append(buffer, static_cast<size_t>(n));
}

// Reads the file at `path` with `reader` ("configuration" or "device-table") in a child process,
// and captures its standard error. A child still running after kPatience is killed, so that a
// reader that loops fails the test instead of blocking the run; the child bounds its own memory.
ChildRun RunReader(const char* reader, const std::string& path, const char* times = nullptr)
{
    ChildRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    const std::string program = SDK_YAML_READER;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(reader),
                    const_cast<char*>(path.c_str()), const_cast<char*>(times), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    run.started = true;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        Drain(fds[0], &run.err);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(fds[0]);
            return run;
        }
        pollfd ready{fds[0], POLLIN, 0};
        poll(&ready, 1, 1);
    }
    Drain(fds[0], &run.err);
    close(fds[0]);
    run.ended = true;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

struct Reader {
    const char* name;  // as the child program takes it
    const char* said;  // what standard error says before the file's path
};

const Reader kReaders[] = {
    {"configuration", "HalvorenSDK: ParseConfiguration "},
    {"device-table", "HalvorenSDK: HALVOREN_SIM_CONFIG "},
};

}  // namespace

// A document followed by a ',' outside any collection (or by a '?' after a tagged top-level
// scalar) once made yaml-cpp's reading of "all documents" report an empty document on every
// call without moving on, so the parse never ended and took memory at about 1 GB a second. Each
// such file is refused at once, with where the stray text starts; so is a second document. Each
// file is read in a child process that is killed at the patience bound, so a reader that loops
// again fails this test instead of blocking the run.
TEST(SdkYamlInput, TextAfterTheDocumentIsRefusedAtOnceByBothReaders)
{
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // what standard error says after the file's path
    };
    const std::vector<Case> files = {
        {"comma after a list", "[],", "line 1, column 3: stray text after the end of the document"},
        {"comma after a map", "{},", "line 1, column 3: stray text after the end of the document"},
        {"comma after a text", "\"x\",",
         "line 1, column 4: stray text after the end of the document"},
        {"comma and a text after a list", "[a],b",
         "line 1, column 4: stray text after the end of the document"},
        {"a comma alone", ",", "line 1, column 1: stray text after the end of the document"},
        {"two commas", "[],,", "line 1, column 3: stray text after the end of the document"},
        {"comma after a blank", "[] ,",
         "line 1, column 4: stray text after the end of the document"},
        {"comma on the next line", "[]\n,",
         "line 2, column 1: stray text after the end of the document"},
        {"comma after a nested list", "[[[]]],",
         "line 1, column 7: stray text after the end of the document"},
        {"comma after a block list", "- a\n,",
         "line 2, column 1: stray text after the end of the document"},
        {"comma after an explicit end", "{mirror: true}\n...\n,",
         "line 3, column 1: stray text after the end of the document"},
        {"key indicator after a tagged text", "! a\n? ",
         "line 2, column 1: stray text after the end of the document"},
        {"key indicator after a tagged block text", "!>\n? x\n",
         "line 2, column 1: stray text after the end of the document"},
        {"configuration in flow style, then a comma",
         "{mirror: true, filters: [{type: 1, params: [3, 1]}]},",
         "line 1, column 53: stray text after the end of the document"},
        {"device table in flow style, then a comma", "{devices: [{id: 300, type: 7}]},",
         "line 1, column 32: stray text after the end of the document"},
        {"device table in block style, then a comma", "devices:\n  - {id: 300, type: 7}\n...\n,\n",
         "line 4, column 1: stray text after the end of the document"},
        {"second document", "mirror: true\n---\nflip: true\n",
         "line 2: expected one YAML document"},
        {"second document after an explicit end", "devices: []\n...\ndevices: []\n",
         "line 3: expected one YAML document"},
        {"illegal flow end", "{devices: [{id: 300, type: 7}]}]},", "not valid YAML"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int index = 0;
    for (const Case& c : files) {
        const std::string path = dir.filePath(QString("file%1.yaml").arg(index++)).toStdString();
        std::ofstream(path, std::ios::binary) << c.text;
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            const ChildRun run = RunReader(reader.name, path);
            ASSERT_TRUE(run.started) << SDK_YAML_READER;
            // A reader that loops or runs out of memory ends the test at once.
            ASSERT_TRUE(run.ended) << "still reading at the patience bound (a loop), killed";
            ASSERT_EQ(run.signal, 0) << run.err;
            ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 10 || run.exitCode == 99)
                << "ended by its sanitizer (out of memory?) with " << run.exitCode << ":\n"
                << run.err;
            EXPECT_EQ(run.exitCode, 10) << "0 or 99: the file was taken\n" << run.err;
            EXPECT_EQ(run.err.rfind(reader.said + path + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
    }
}

// Why a file is not read at all, told apart, by both readers. What is no regular file (a FIFO
// without a writer, a directory, a link to a FIFO) is refused at once: a reader that opened a
// FIFO and waited for a writer would be killed at the patience bound and fail here.
TEST(SdkYamlInput, AFileNotReadIsRefusedAtOnceWithItsReasonByBothReaders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString() + "/";
    ASSERT_EQ(mkfifo((base + "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", (base + "to_fifo").c_str()), 0);
    ASSERT_EQ(symlink("loop_b", (base + "loop_a").c_str()), 0);
    ASSERT_EQ(symlink("loop_a", (base + "loop_b").c_str()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.yaml"));
    std::ofstream(base + "large.yaml", std::ios::binary)
        << "mirror: true\n"
        << std::string(64 * 1024 - 13, '#') << "\n";
    std::ofstream(base + "plain", std::ios::binary) << "x";
    const std::vector<std::pair<std::string, std::string>> files = {
        {base + "none.yaml", "missing"},
        {base + "plain/below.yaml", "missing"},
        {base + "fifo", "not a regular file"},
        {base + "to_fifo", "not a regular file"},
        {base + "folder.yaml", "not a regular file"},
        {"/dev/null", "not a regular file"},
        {base + "loop_a", "not readable (Too many levels of symbolic links)"},
        // A regular file whose reading fails: the reader's own memory at address 0.
        {"/proc/self/mem", "not readable (Input/output error)"},
        {base + "large.yaml", "larger than 64 KiB"},
    };
    for (const auto& [path, reason] : files) {
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(path + ", " + reader.name);
            const ChildRun run = RunReader(reader.name, path);
            ASSERT_TRUE(run.started) << SDK_YAML_READER;
            ASSERT_TRUE(run.ended) << "still reading at the patience bound (blocked), killed";
            EXPECT_EQ(run.exitCode, 10) << run.err;
            EXPECT_EQ(run.err, reader.said + path + ": " + reason + "\n");
        }
    }
}

// The file is checked as opened, not before: a path that a link swaps between a file and a
// FIFO while the reader reads it over and over once blocked a reader in its open (within 3000
// reads). Each read now takes the file or refuses the FIFO, and the reading ends.
TEST(SdkYamlInput, APathSwappedToAFifoWhileReadNeverBlocksTheReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString() + "/";
    std::ofstream(base + "file.yaml", std::ios::binary) << "mirror: true\n";
    ASSERT_EQ(mkfifo((base + "fifo").c_str(), 0644), 0);
    const std::string link = base + "link.yaml";
    const std::string next = base + "next";
    ASSERT_EQ(symlink("file.yaml", link.c_str()), 0);
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        for (bool toFifo = true; !stop.load(); toFifo = !toFifo) {
            ::unlink(next.c_str());
            if (symlink(toFifo ? "fifo" : "file.yaml", next.c_str()) == 0 &&
                rename(next.c_str(), link.c_str()) == 0)
                ++swaps;
        }
    });
    const ChildRun run = RunReader("configuration", link, "4000");
    stop = true;
    swapper.join();
    ASSERT_TRUE(run.started) << SDK_YAML_READER;
    EXPECT_TRUE(run.ended) << "blocked on the FIFO, killed at the patience bound";
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    EXPECT_GT(swaps.load(), 0);
    for (size_t start = 0, end = 0; (end = run.err.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = run.err.substr(start, end - start);
        EXPECT_EQ(line, "HalvorenSDK: ParseConfiguration " + link + ": not a regular file");
        if (line != "HalvorenSDK: ParseConfiguration " + link + ": not a regular file")
            break;
    }
}

namespace {

class SdkYamlReasons : public SdkTest {};

// Whether a terminal shows `said` as text: lines that end with a newline, and no other control
// character (C0, DEL, C1), no bidirectional control, no line or paragraph separator and no byte
// outside valid UTF-8.
testing::AssertionResult ShownAsText(const std::string& said)
{
    if (said.empty() || said.back() != '\n')
        return testing::AssertionFailure() << "no line: " << said;
    const QString text = QString::fromUtf8(said.data(), static_cast<int>(said.size()));
    if (text.toUtf8() != QByteArray(said.data(), static_cast<int>(said.size())))
        return testing::AssertionFailure() << "not valid UTF-8: " << said;
    for (const uint code : text.toUcs4())
        if ((code != '\n' && QChar::category(code) == QChar::Other_Control) ||
            (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
            code == 0x2028 || code == 0x2029)
            return testing::AssertionFailure()
                   << "raw control character U+" << std::hex << code << " in: " << said;
    return testing::AssertionSuccess();
}

}  // namespace

// A key or value holding control characters reaches a refusal's reason on standard error; a
// terminal would act on it (colour, cursor moves, a new window title, a line overwritten by a
// carriage return). Both readers show every control character as '?' and keep other text.
TEST_F(SdkYamlReasons, ControlCharactersInFileTextAreShownMasked)
{
    struct Text {
        const char* name;
        std::string yaml;   // as written in the file
        std::string shown;  // as the reason quotes it
    };
    const std::vector<Text> texts = {
        {"colour escape", "\"\\e[31mred\\e[0m\"", "?[31mred?[0m"},
        {"window title", "\"\\e]0;owned\\a\"", "?]0;owned?"},
        {"carriage return", "\"safe\\rEVIL\"", "safe?EVIL"},
        {"backspace and delete", "\"ab\\b\\b\\x7f\"", "ab???"},
        {"NUL", "\"a\\0b\"", "a?b"},
        {"tab, vertical tab, form feed and line feed", "\"a\\t\\v\\f\\nb\"", "a????b"},
        {"C1 controls", "\"\\u009b31m\\x85\"", "?31m?"},
        {"raw escape", "col\x1b(0our", "col?(0our"},
        {"raw escape in quotes", "\"col\x1b[31mour\"", "col?[31mour"},
        {"raw C1 byte",
         "a\xc2\x9b"
         "1m",
         "a?1m"},
        {"raw byte outside UTF-8",
         "a\x9b"
         "1m\xff",
         "a?1m?"},
        {"escape where the quote is cut", "\"" + std::string(35, 'a') + "\\e[2Jbbbbbbbb\"",
         std::string(35, 'a') + "?[2Jb..."},
        {"bidirectional embeddings and overrides", "\"\\u202Aa\\u202Bb\\u202Cc\\u202Dd\\u202Ee\"",
         "?a?b?c?d?e"},
        {"bidirectional isolates", "\"\\u2066a\\u2067b\\u2068c\\u2069\"", "?a?b?c?"},
        {"line and paragraph separators", "\"a\\u2028b\\u2029c\"", "a?b?c"},
        {"raw right-to-left override",
         "\"txt\xe2\x80\xae"
         "gpj.exe\"",
         "txt?gpj.exe"},
        {"raw line separator",
         "\"a\xe2\x80\xa8"
         "b\"",
         "a?b"},
        {"text beyond ASCII", "Kamera über €", "Kamera über €"},
    };
    struct Place {
        const char* name;
        const char* before;  // the file up to the text
        const char* after;   // the rest of the file
        const char* reason;  // what the reason says before the quoted text
        bool twice = false;  // the text is a key given twice: before, text, ": 1, ", text, after
    };
    const std::vector<Place> configPlaces = {
        {"unknown key", "", ": true\n", "line 1: unknown key "},
        {"unknown key in a filter", "filters:\n  - {type: 1, ", ": 1}\n", "unknown key "},
        {"key twice", "{", ": 2}\n", "key ", true},
    };
    const std::vector<Place> tablePlaces = {
        {"unknown key in a device", "devices:\n  - {id: 5, type: 1, ", ": 1}\n", "unknown key "},
        {"unknown key beside the devices", "devices: []\n", ": 1\n", "unknown key "},
        {"key twice in a device", "devices:\n  - {id: 5, type: 1, ", ": 2}\n", "key ", true},
        {"address", "devices:\n  - {id: 5, type: 5, ip: ", "}\n", "ip: "},
    };
    auto file = [](const Place& p, const Text& t) {
        return p.before + t.yaml + (p.twice ? ": 1, " + t.yaml : std::string()) + p.after;
    };
    // yaml-cpp's own messages quote the file too.
    const std::vector<std::pair<std::string, const char*>> notYaml = {
        {"%YAML \x1b[31m1.2\n---\nmirror: true\n", "bad YAML version: ?[31m1.2"},
        {"mirror: \"\\\x1b\"\n", "unknown escape character: ?"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("hostile.yaml").toStdString();
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    auto parse = [&] {
        SdkConfiguration block = SdkConfigurationDefault();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseConfiguration(0, path.c_str(), &block), 10);
        return testing::internal::GetCapturedStderr();
    };
    auto load = [&] {
        UnInitSDK();
        HVSim_Reset();
        setenv("HALVOREN_SIM_CONFIG", path.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitSDK(), 10);
        unsetenv("HALVOREN_SIM_CONFIG");
        return testing::internal::GetCapturedStderr();
    };
    const std::vector<
        std::tuple<const char*, const std::vector<Place>*, std::function<std::string()>>>
        readers = {{"a configuration", &configPlaces, parse},
                   {"a device table", &tablePlaces, load}};
    for (const auto& [what, places, read] : readers) {
        for (const Text& t : texts) {
            for (const Place& p : *places) {
                SCOPED_TRACE(std::string(t.name) + " as " + p.name + " of " + what);
                write(file(p, t));
                const std::string said = read();
                EXPECT_TRUE(ShownAsText(said));
                EXPECT_NE(said.find(p.reason + ("'" + t.shown + "'")), std::string::npos) << said;
            }
        }
    }
    for (const auto& [text, reason] : notYaml) {
        SCOPED_TRACE(reason);
        write(text);
        ASSERT_EQ(InitSDK(), 0);
        for (const std::string& said : {parse(), load()}) {
            EXPECT_TRUE(ShownAsText(said));
            EXPECT_NE(said.find(reason), std::string::npos) << said;
        }
    }
}

// The path of a refused file is the caller's text, shown in the same line: a file name holding an
// escape sequence is masked there too, and a very long one is cut.
TEST_F(SdkYamlReasons, TheRefusedFilesPathIsShownMaskedAndBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string hostile = dir.filePath("a\x1b[2Jb\rc.yaml").toStdString();
    std::ofstream(hostile, std::ios::binary) << "mirorr: true\n";
    const std::string missing = "/nonexistent/" + std::string(3000, 'x') + ".yaml";
    for (const std::string& path : {hostile, missing}) {
        SCOPED_TRACE(path.size());
        SdkConfiguration block = SdkConfigurationDefault();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseConfiguration(0, path.c_str(), &block), 10);
        const std::string parsed = testing::internal::GetCapturedStderr();
        UnInitSDK();
        HVSim_Reset();
        setenv("HALVOREN_SIM_CONFIG", path.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitSDK(), 10);
        unsetenv("HALVOREN_SIM_CONFIG");
        const std::string loaded = testing::internal::GetCapturedStderr();
        ASSERT_EQ(InitSDK(), 0);
        for (const std::string& said : {parsed, loaded}) {
            EXPECT_TRUE(ShownAsText(said));
            EXPECT_LT(said.size(), 2000u) << said;
        }
        if (path == hostile) {
            EXPECT_NE(parsed.find("a?[2Jb?c.yaml"), std::string::npos) << parsed;
        }
    }
}
