// Opening paths from outside without waiting: every kind of thing a path can name, for the
// readers and the writers, each answered at once with its reason. A FIFO here is a GuardedFifo,
// so a build that waits on one fails the test instead of hanging the binary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "FileOpening.h"
#include "NonRegularFiles.h"

namespace {

// Converts a Qt path into the local 8-bit file-name encoding that QFile uses, so the POSIX calls
// below (open, symlink, access) see the same bytes that QFile would.
std::string Encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Creates or truncates the file and writes all of the bytes. An ASSERT here leaves only this
// helper, but it still marks the calling test as failed.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each test gets its own temporary folder. It holds a three-byte regular file, a subfolder, a
// guarded FIFO, a link to the FIFO, a link named link_to_zero and a link that points at itself.
class FileOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        WriteBytes(Path("file"), "abc");
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
        ASSERT_TRUE(m_fifo.Made());
        // The link stores the FIFO's full path, so reading it checks that a FIFO is refused even
        // when it is reached through a symbolic link.
        ASSERT_EQ(symlink(Encoded(Path("fifo")).c_str(), Encoded(Path("link_to_fifo")).c_str()), 0);
        // The link names whatever path NeverEndingDevice gives for the subfolder. Both the read
        // and the write cases expect it to be refused as not a regular file, just like /dev/zero.
        ASSERT_EQ(symlink(Encoded(NeverEndingDevice(Path("folder"))).c_str(),
                          Encoded(Path("link_to_zero")).c_str()),
                  0);
        // A link to itself can never be resolved, so opening it fails with a system error; the
        // read table expects the system's own message for it.
        ASSERT_EQ(symlink(Encoded(Path("loop")).c_str(), Encoded(Path("loop")).c_str()), 0);
    }
    // HadToRelease is checked after every test body, so any open that blocked on the FIFO fails
    // the test that made it.
    void TearDown() override { EXPECT_FALSE(m_fifo.HadToRelease()) << "an open waited"; }

    // Only joins the name onto the temporary folder; it does not check that anything exists there.
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is constructed once the temporary folder exists and destroyed
    // before the folder is removed.
    GuardedFifo m_fifo{m_dir.filePath(QStringLiteral("fifo"))};
};

// One row of what a reader must get: the OpenFailure value, and the exact text that both
// OpenFailureText and the reason out-parameters must give. The text is empty on success.
struct Case {
    const char* name;  // in the test's folder, or an absolute path
    OpenFailure failure;
    const char* reason;
};

// What a reader of each kind of path gets: only a regular file opens.
const Case kReadCases[] = {
    {"file", OpenFailure::None, ""},
    {"missing", OpenFailure::Missing, "missing"},
    {"file/below", OpenFailure::Missing, "missing"},
    {"folder", OpenFailure::NotRegularFile, "not a regular file"},
    {"fifo", OpenFailure::NotRegularFile, "not a regular file"},
    {"link_to_fifo", OpenFailure::NotRegularFile, "not a regular file"},
    {"link_to_zero", OpenFailure::NotRegularFile, "not a regular file"},
    {"/dev/zero", OpenFailure::NotRegularFile, "not a regular file"},
    {"/dev/null", OpenFailure::NotRegularFile, "not a regular file"},
    {"/dev/tty", OpenFailure::NotRegularFile, "not a regular file"},
    {"loop", OpenFailure::System, "Too many levels of symbolic links"},
    {"", OpenFailure::Missing, "missing"},
};

}  // namespace

TEST_F(FileOpeningTest, AReaderOpensARegularFileOnlyAndSaysWhyNot)
{
    for (const Case& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // Names that start with '/' and the empty name are used as they are; every other name is
        // joined onto the folder. Keeping the empty name empty checks that an empty path is
        // reported as missing.
        const QString path = c.name[0] == '/' || c.name[0] == '\0' ? QString::fromUtf8(c.name)
                                                                    : Path(c.name);
        const OpenedFile opened = OpenForReadingNoWait(Encoded(path).c_str());
        EXPECT_EQ(opened.failure, c.failure);
        EXPECT_EQ(OpenFailureText(opened), c.reason);
        // A descriptor is returned exactly when the failure is None, and a failed open never
        // leaves a descriptor behind.
        EXPECT_EQ(opened.fd >= 0, c.failure == OpenFailure::None);
        if (opened.fd >= 0) {
            // The descriptor must be handed back with blocking reads and with close-on-exec set.
            EXPECT_EQ(fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again";
            EXPECT_NE(fcntl(opened.fd, F_GETFD) & FD_CLOEXEC, 0);
            close(opened.fd);
        }

        // The QFile form must agree with the raw call on every row, including the reason text.
        QFile file;
        QString reason;
        EXPECT_EQ(OpenFileForReading(file, path, &reason), c.failure == OpenFailure::None);
        EXPECT_EQ(reason.toStdString(), c.reason);
        // Only the "file" row opens here, and it must hold the three bytes that SetUp wrote.
        if (file.isOpen()) {
            EXPECT_EQ(file.size(), 3);
            EXPECT_EQ(file.readAll(), QByteArray("abc"));
        }

        // The output starts as "stale", so the check below proves that a failed read clears it
        // rather than leaving the old contents.
        QByteArray bytes("stale");
        EXPECT_EQ(ReadSmallFile(path, 64, &bytes, &reason), c.failure == OpenFailure::None);
        EXPECT_EQ(bytes, c.failure == OpenFailure::None ? QByteArray("abc") : QByteArray());
    }
}

TEST_F(FileOpeningTest, ASmallFileIsReadUpToItsLimitAndNoFurther)
{
    // The limit is tested at 100 bytes exactly and one byte either side of it.
    WriteBytes(Path("limit"), QByteArray(100, 'x'));
    WriteBytes(Path("empty"), QByteArray());
    QByteArray bytes;
    QString reason;
    // A limit equal to the file's size passes, so the limit is inclusive.
    EXPECT_TRUE(ReadSmallFile(Path("limit"), 100, &bytes, &reason));
    EXPECT_EQ(bytes, QByteArray(100, 'x'));
    // At 99, one byte under the size, the read fails and the output is emptied, even though the
    // call before had filled it.
    EXPECT_FALSE(ReadSmallFile(Path("limit"), 99, &bytes, &reason));
    EXPECT_TRUE(bytes.isEmpty());
    // The reason gives the limit that was exceeded, not the file's actual size.
    EXPECT_EQ(reason, "larger than 99 bytes");
    EXPECT_FALSE(ReadSmallFile(Path("limit"), 64, &bytes, &reason));
    EXPECT_EQ(reason, "larger than 64 bytes");
    std::string text;
    std::string why;
    EXPECT_TRUE(ReadSmallFile(Encoded(Path("limit")), 2048, &text, &why));
    EXPECT_EQ(text, std::string(100, 'x'));
    // An empty file is read successfully, and the 100 x's left over from the call before are
    // cleared.
    EXPECT_TRUE(ReadSmallFile(Encoded(Path("empty")), 64 * 1024, &text, &why));
    EXPECT_TRUE(text.empty());
    // 64 * 1024 + 1 = 65537 bytes, one byte over a 65536-byte limit.
    WriteBytes(Path("big"), QByteArray(64 * 1024 + 1, 'y'));
    EXPECT_FALSE(ReadSmallFile(Encoded(Path("big")), 64 * 1024, &text, &why));
    // The std::string form reports a 65536-byte limit as 64 KiB, while the QString form above
    // reported a limit of 64 in bytes.
    EXPECT_EQ(why, "larger than 64 KiB");
}

TEST_F(FileOpeningTest, AWriterTakesARegularFileOrAFifoThatIsRead)
{
    // A regular file: created when missing, appended to, and emptied only when asked.
    OpenedFile made = OpenForWritingNoWait(Encoded(Path("new")).c_str(), true, false, 0600,
                                           WriteTarget::RegularFile);
    ASSERT_GE(made.fd, 0);
    EXPECT_FALSE(made.isFifo);
    // Writes "12" and then, through a second open with the same flags, "3". Reading back "123"
    // proves the second open appended rather than emptied or overwrote from the start.
    EXPECT_EQ(write(made.fd, "12", 2), 2);
    close(made.fd);
    made = OpenForWritingNoWait(Encoded(Path("new")).c_str(), true, false, 0600,
                                WriteTarget::RegularFile);
    ASSERT_GE(made.fd, 0);
    EXPECT_EQ(write(made.fd, "3", 1), 1);
    close(made.fd);
    QFile check(Path("new"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("123"));
    // With the flags swapped to false, true, the open empties the file, which leaves a size of 0.
    made = OpenForWritingNoWait(Encoded(Path("new")).c_str(), false, true, 0600,
                                WriteTarget::RegularFile);
    ASSERT_GE(made.fd, 0);
    close(made.fd);
    EXPECT_EQ(QFileInfo(Path("new")).size(), 0);

    // Nothing else is opened, and nothing is emptied or waited for on the way.
    for (const WriteTarget target : {WriteTarget::RegularFile, WriteTarget::RegularFileOrFifo}) {
        // Each refused path is tried twice: once by a writer that takes only regular files and
        // once by a writer that also accepts a FIFO.
        const bool fifoAllowed = target == WriteTarget::RegularFileOrFifo;
        const struct {
            QString path;
            OpenFailure failure;
        } refused[] = {
            {Path("folder"), OpenFailure::NotRegularFile},
            {Path("file/below"), OpenFailure::Missing},
            {QStringLiteral("/dev/zero"), OpenFailure::NotRegularFile},
            {Path("link_to_zero"), OpenFailure::NotRegularFile},
            {Path("fifo"), fifoAllowed ? OpenFailure::NoReader : OpenFailure::NotRegularFile},
            {Path("link_to_fifo"),
             fifoAllowed ? OpenFailure::NoReader : OpenFailure::NotRegularFile},
            {QString(), OpenFailure::Missing},
        };
        for (const auto& r : refused) {
            SCOPED_TRACE(r.path.toStdString() + (fifoAllowed ? " (FIFO taken)" : ""));
            const OpenedFile opened =
                OpenForWritingNoWait(Encoded(r.path).c_str(), false, true, 0600, target);
            // A FIFO that nobody reads yields NoReader only when FIFOs are accepted; otherwise it
            // is NotRegularFile like the other kinds of path.
            EXPECT_LT(opened.fd, 0);
            EXPECT_EQ(opened.failure, r.failure);
        }
    }
    // No row above returns NoReader with its text, so that text is checked on a result built by
    // hand.
    EXPECT_EQ(OpenFailureText(OpenedFile{-1, OpenFailure::NoReader, 0, false}),
              "a FIFO that nobody reads");

    // A FIFO with a reader: taken by a writer that accepts one, and written without waiting.
    const int reader = open(Encoded(Path("fifo")).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The read end is opened non-blocking, so opening it does not wait for a writer either.
    ASSERT_GE(reader, 0);
    const OpenedFile refusedFifo = OpenForWritingNoWait(Encoded(Path("fifo")).c_str(), true,
                                                        false, 0600, WriteTarget::RegularFile);
    // Even with a reader present, a writer that takes only regular files still refuses the FIFO.
    EXPECT_EQ(refusedFifo.failure, OpenFailure::NotRegularFile);
    const OpenedFile fifo = OpenForWritingNoWait(Encoded(Path("fifo")).c_str(), true, true, 0600,
                                                 WriteTarget::RegularFileOrFifo);
    ASSERT_GE(fifo.fd, 0);
    EXPECT_TRUE(fifo.isFifo);
    // A blocking descriptor would make the full-pipe check below wait for ever.
    ASSERT_NE(fcntl(fifo.fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(write(fifo.fd, "hi", 2), 2);
    char got[8] = {};
    // The reader gets the two bytes written, and the zeroed buffer makes them a terminated string.
    EXPECT_EQ(read(reader, got, sizeof got), 2);
    EXPECT_STREQ(got, "hi");
    // A full pipe refuses more at once rather than wait for the reader.
    const std::string block(4096, 'z');
    ssize_t n = 0;
    int rounds = 0;
    // Keeps writing 4096-byte blocks until one fails. The rounds counter stops the loop after
    // 100000 blocks (409,600,000 bytes), and in that case n is still positive, so the check below
    // fails instead of the loop running for ever.
    while ((n = write(fifo.fd, block.data(), block.size())) > 0 && ++rounds < 100000) {
    }
    // A failed write with EAGAIN shows that the non-blocking descriptor refused the data instead
    // of waiting for the reader.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, EAGAIN);
    close(fifo.fd);
    close(reader);
}

// The path is swapped between a file and a FIFO while it is opened again and again: whichever
// it names at the moment of the open, the open returns at once.
TEST_F(FileOpeningTest, APathSwappedToAFifoWhileOpenedNeverWaits)
{
    const std::string link = Encoded(Path("swapped"));
    const std::string file = Encoded(Path("file"));
    const std::string fifo = Encoded(Path("fifo"));
    std::atomic<bool> stop{false};
    // Each new link is made under a ".next" name and renamed over the real one, so the swap
    // replaces the link in one step. Odd rounds point it at the FIFO and even rounds at the file.
    // The unlink clears a leftover from a failed rename.
    std::thread swapper([&] {
        const std::string next = link + ".next";
        for (int i = 0; !stop; ++i) {
            unlink(next.c_str());
            if (symlink((i % 2 ? fifo : file).c_str(), next.c_str()) == 0)
                rename(next.c_str(), link.c_str());
        }
    });
    // Stopped and joined on every way out of the test, a failed assertion included.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        // Declared after swapper, so it runs before the thread object is destroyed; destroying a
        // thread that is still joinable would call std::terminate.
        ~Joiner()
        {
            stop = true;
            thread.join();
        }
    } joiner{stop, swapper};
    // Waits until the first rename has put the link in place. Any outcome other than "no such
    // entry" counts as present.
    ASSERT_TRUE(Eventually([&] { return access(link.c_str(), F_OK) == 0 || errno != ENOENT; }));
    for (int i = 0; i < 4000; ++i) {
        const OpenedFile result = OpenForReadingNoWait(link.c_str());
        if (result.fd >= 0) {
            struct stat info;
            EXPECT_EQ(fstat(result.fd, &info), 0);
            // fstat checks what the descriptor actually opened, not what the path names now. A
            // successful open must have landed on the regular file.
            EXPECT_TRUE(S_ISREG(info.st_mode));
            close(result.fd);
        } else {
            // Only these two failures are accepted; casting the enum prints its number if any
            // other turns up.
            EXPECT_TRUE(result.failure == OpenFailure::NotRegularFile ||
                        result.failure == OpenFailure::Missing)
                << static_cast<int>(result.failure);
        }
    }
}
