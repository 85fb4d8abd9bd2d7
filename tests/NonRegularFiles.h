// Test helpers for paths that name no regular file: a FIFO that no faulty build can hang a test
// on, and a device that never ends which no faulty build can damage.
//
// GuardedFifo: a FIFO that a test hands to code which must never wait on one.
//
//   GuardedFifo fifo(dir.filePath("configuration.ini"));
//   ... call the code under test with that path ...
//   EXPECT_FALSE(fifo.HadToRelease()) << "the code waited on the FIFO";
//
// Should the code under test open the FIFO and wait (for the other end, or for bytes), a guard
// thread opens and closes both ends after kPatience, again and again until the helper goes: the
// waiting open returns and a waiting read meets the end of the file, so a faulty build fails the
// test instead of hanging the whole binary. Nothing is timed: the guard only acts on a test that
// would otherwise never end.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Eventually.h"

class GuardedFifo {
public:
    explicit GuardedFifo(const QString& path, std::chrono::milliseconds patience = kPatience)
        : m_path(QFile::encodeName(path)), m_patience(patience)
    {
        m_made = mkfifo(m_path.constData(), 0600) == 0;
        m_guard = std::thread([this] { Guard(); });
    }
    ~GuardedFifo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_guard.join();
        unlink(m_path.constData());
    }
    GuardedFifo(const GuardedFifo&) = delete;
    GuardedFifo& operator=(const GuardedFifo&) = delete;

    bool Made() const { return m_made; }
    // True once the guard had to release something that waited on the FIFO.
    bool HadToRelease() const { return m_released.load(); }

private:
    void Guard()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, m_patience, [this] { return m_done; }))
            return;
        while (!m_done) {
            // A reader lets a waiting writer's open return; a writer lets a waiting reader's open
            // return, and its close ends a waiting read.
            const int reader = open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const int writer = open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (reader >= 0 || writer >= 0)
                m_released = true;
            if (writer >= 0)
                close(writer);
            if (reader >= 0)
                close(reader);
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; });
        }
    }

    const QByteArray m_path;
    const std::chrono::milliseconds m_patience;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;  // guarded by m_mutex
    std::thread m_guard;
};

// A device that never ends (a twin of /dev/zero) at <dir>/zero, for a path the code under test
// may also write. A faulty build that wrote through a link to /dev/zero with the rights of root
// would replace /dev/zero itself by a regular file (Qt writes a settings file under a temporary
// name and renames it over the link's target), so the twin is made in the test's folder wherever
// the test may make one (root), and /dev/zero is named only where it may not (nor may the code
// under test then change /dev).
inline QString NeverEndingDevice(const QString& dir)
{
    const QString twin = dir + "/zero";
    if (::mknod(QFile::encodeName(twin).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0)
        return twin;
    return QStringLiteral("/dev/zero");
}
