#include "TerminationSignalNotifier.h"

#include "LogEvent.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Guards everything below except s_writeFd, which the handler reads.
std::mutex& InstallMutex()
{
    static std::mutex mutex;
    return mutex;
}

int s_readFd = -1;
volatile sig_atomic_t s_writeFd = -1;  // set once, before the first handler is installed
bool s_installed = false;
struct sigaction s_previous[kSignalCount];
const char* s_failedCall = nullptr;  // the call that failed at the last install, or null
int s_failedErrno = 0;

// Runs on whichever thread the signal reached, at any point of its work: nothing but a write.
void OnTerminationSignal(int sig)
{
    const int savedErrno = errno;
    const int fd = s_writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(sig);
        ssize_t written;
        do {
            written = write(fd, &byte, 1);
        } while (written < 0 && errno == EINTR);
        // EAGAIN: the pipe is full of earlier requests; this one adds nothing.
    }
    errno = savedErrno;
}

// Reads every byte waiting in the pipe (non-blocking). InstallMutex is not needed: the read end
// never changes once made.
std::vector<unsigned char> ReadPending()
{
    std::vector<unsigned char> bytes;
    if (s_readFd < 0)
        return bytes;
    unsigned char chunk[64];
    for (;;) {
        const ssize_t n = read(s_readFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // EAGAIN: all read
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

}  // namespace

bool InstallTerminationSignalHandlers()
{
    std::lock_guard<std::mutex> lock(InstallMutex());
    if (s_installed)
        return true;
    if (s_readFd < 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            s_failedCall = "pipe2";
            s_failedErrno = errno;
            return false;
        }
        s_readFd = fds[0];
        s_writeFd = fds[1];
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls of the other threads (file writes, waits) go on as if nothing happened.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], &action, &s_previous[i]) != 0) {
            s_failedCall = "sigaction";
            s_failedErrno = errno;
            while (i-- > 0)
                sigaction(kSignals[i], &s_previous[i], nullptr);
            return false;
        }
    }
    s_installed = true;
    s_failedCall = nullptr;
    s_failedErrno = 0;
    return true;
}

void ResetTerminationSignalsForTests()
{
    std::lock_guard<std::mutex> lock(InstallMutex());
    if (s_installed) {
        for (std::size_t i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &s_previous[i], nullptr);
        s_installed = false;
    }
    ReadPending();
}

TerminationSignalNotifier::TerminationSignalNotifier(QObject* parent) : QObject(parent)
{
    if (!InstallTerminationSignalHandlers()) {
        std::lock_guard<std::mutex> lock(InstallMutex());
        LOG_ERROR << "SIGTERM, SIGINT and SIGHUP keep ending the program at once: "
                  << (s_failedCall ? s_failedCall : "install")
                  << " failed: " << strerror(s_failedErrno);
        return;
    }
    m_pNotifier = new QSocketNotifier(s_readFd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this,
            &TerminationSignalNotifier::slot_read_pipe);
}

TerminationSignalNotifier::~TerminationSignalNotifier() = default;

void TerminationSignalNotifier::slot_read_pipe()
{
    // Everything is read before anything is emitted: a receiver may run a nested event loop, in
    // which this slot would be entered again.
    const std::vector<unsigned char> received = ReadPending();
    QPointer<TerminationSignalNotifier> self(this);
    for (unsigned char sig : received) {
        LOG_DEBUG << "Received " << SignalName(sig) << " (" << static_cast<int>(sig) << ")";
        emit sig_termination_requested(sig);
        if (!self)
            return;
    }
}
