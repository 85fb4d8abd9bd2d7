/*
 * Writes one file through a temporary file with a unique name in the same folder. The constructor
 * creates the temporary exclusively, Write collects bytes in a 256 KiB buffer and flushes it when
 * full, and Commit flushes, closes and renames the temporary onto the final path. Only the first
 * error and the step that hit it are kept. After an error, Write does nothing, and Commit removes
 * the temporary and logs the error. A writer destroyed without a commit discards its temporary.
 * Two test hooks make writes run out like a full disk, or make removals fail.
 */
#include "FrameFileWriter.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "LogEvent.h"
#include "Utils.h"

namespace {

// Bytes written before writes fail, for tests; negative: no limit.
std::atomic<int64_t> g_byteBudget{-1};
// Removals of temporary files fail, for tests.
std::atomic<bool> g_failRemoval{false};

constexpr size_t kBufferBytes = 256 * 1024;
// Retries happen only when the name already exists.
constexpr int kNameAttempts = 100;

// How many of `bytes` bytes the test budget lets through (all without a budget).
size_t TakeFromBudget(size_t bytes)
{
    int64_t budget = g_byteBudget.load();
    // compare_exchange_weak reloads `budget` when it fails, so concurrent writers never take the
    // same bytes twice. With a budget of 100, a 300-byte request gets 100 and leaves 0.
    for (;;) {
        if (budget < 0)
            return bytes;
        const int64_t granted = std::min<int64_t>(budget, static_cast<int64_t>(bytes));
        if (g_byteBudget.compare_exchange_weak(budget, budget - granted))
            return static_cast<size_t>(granted);
    }
}

// write(2) with the test budget in front of it: a budget that runs out fails like a full disk.
ssize_t CheckedWrite(int fd, const char* data, size_t bytes)
{
    const size_t allowed = TakeFromBudget(bytes);
    // A zero-byte request passes even when the budget is empty.
    if (allowed == 0 && bytes > 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, allowed);
}

}  // namespace

void FrameFileWriter::SetByteBudgetForTests(int64_t bytes)
{
    // Every negative value becomes -1, the only "no limit" value TakeFromBudget checks.
    g_byteBudget.store(bytes < 0 ? -1 : bytes);
}

void FrameFileWriter::FailTemporaryRemovalForTests(bool fail)
{
    g_failRemoval.store(fail);
}

FrameFileWriter::FrameFileWriter(QString path) : m_path(std::move(path))
{
    static std::atomic<unsigned> s_counter{0};
    // With no slash, `slash` is -1, so the folder is empty and the temporary goes in the current
    // directory. For "a/b.png" the temporary is "a/.b.png.<pid>.<n>.part".
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    const QString folder = m_path.left(slash + 1);
    const QString name = m_path.mid(slash + 1);
    // A new name each time: a leftover of an earlier run (a crash) is never opened again.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_tempName = folder + QLatin1Char('.') + name + QLatin1Char('.') +
                     QString::number(::getpid()) + QLatin1Char('.') +
                     QString::number(s_counter.fetch_add(1)) + QStringLiteral(".part");
        m_tempPath = QFile::encodeName(m_tempName);
        // O_EXCL makes an existing name fail with EEXIST instead of opening another file. Any
        // other error ends the loop at once.
        m_fd = ::open(m_tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        Fail(errno, "create");
        m_tempPath.clear();  // nothing of ours to remove
    }
}

FrameFileWriter::~FrameFileWriter()
{
    if (!m_committed)
        LogNotRemoved(Discard());
}

bool FrameFileWriter::Fail(int error, const char* step)
{
    // The first error wins, a 0 is recorded as EIO, and the result is always false so callers can
    // return it.
    if (m_error == 0) {
        m_error = error != 0 ? error : EIO;
        m_step = step;
    }
    return false;
}

bool FrameFileWriter::Write(const void* data, size_t bytes)
{
    if (m_error != 0)
        return false;
    const char* from = static_cast<const char*>(data);
    while (bytes > 0) {
        // The buffer is flushed before it would overflow. A 600 KiB write flushes twice and leaves
        // 88 KiB buffered.
        if (m_buffer.size() == kBufferBytes && !FlushBuffer())
            return false;
        if (m_buffer.capacity() < kBufferBytes)
            m_buffer.reserve(kBufferBytes);
        const size_t chunk = std::min(bytes, kBufferBytes - m_buffer.size());
        m_buffer.insert(m_buffer.end(), from, from + chunk);
        from += chunk;
        bytes -= chunk;
    }
    return true;
}

bool FrameFileWriter::FlushBuffer()
{
    size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t written = CheckedWrite(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno, "write");
        }
        // A write that makes no progress counts as a full disk, so the loop cannot spin forever.
        if (written == 0)
            return Fail(ENOSPC, "write");
        done += static_cast<size_t>(written);
    }
    m_buffer.clear();
    return true;
}

bool FrameFileWriter::Commit()
{
    if (m_error == 0)
        FlushBuffer();
    // The file is closed even after an error, so Discard has no descriptor left to close.
    if (m_fd >= 0) {
        // A close may report what the writes could not (a network file system, a late quota).
        if (::close(m_fd) != 0)
            Fail(errno, "close");
        m_fd = -1;
    }
    // The rename happens only after every earlier step succeeded, so the final path never gets a
    // partial file.
    if (m_error == 0 && std::rename(m_tempPath.constData(), QFile::encodeName(m_path)) != 0)
        Fail(errno, "rename");
    if (m_error != 0) {
        const int notRemoved = Discard();
        LOG_ERROR << "Save frame: cannot write " << PathForLog(m_path).toStdString() << ": "
                  << std::generic_category().message(m_error) << " (" << m_step << ");";
        LogNotRemoved(notRemoved);
        return false;
    }
    // Without the flag, the destructor would try to unlink a temporary name that has already been
    // renamed.
    m_committed = true;
    return true;
}

int FrameFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    int error = 0;
    // An empty path means the temporary was never created or was already removed, so a second
    // Discard (a failed Commit followed by the destructor) returns 0.
    if (!m_tempPath.isEmpty()) {
        if (g_failRemoval.load())
            error = EACCES;
        else if (::unlink(m_tempPath.constData()) != 0 && errno != ENOENT)
            error = errno;
        m_tempPath.clear();
    }
    return error;
}

void FrameFileWriter::LogNotRemoved(int error) const
{
    if (error != 0)
        LOG_ERROR << "Save frame: cannot remove the temporary file "
                  << PathForLog(m_tempName).toStdString() << ": "
                  << std::generic_category().message(error) << ";";
}
