// Hostile text for the library's two YAML readers: a camera configuration (ParseConfiguration)
// and the device table named by HALVOREN_SIM_CONFIG (read by InitSDK). Both must refuse such a
// file at once, with its reason on standard error.
#include "SdkFixture.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
ChildRun RunReader(const char* reader, const std::string& path)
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
                    const_cast<char*>(path.c_str()), nullptr};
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
