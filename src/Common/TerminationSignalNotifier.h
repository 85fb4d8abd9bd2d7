// SIGTERM, SIGINT and SIGHUP as a queued Qt signal on the event loop.
//
// Logging out of the desktop sends SIGHUP or SIGTERM, Ctrl+C in the terminal that started the
// program sends SIGINT. Left at their default action they end the process at once: no destructor
// runs, the log loses what it has queued, streams are not stopped and a file being saved is cut
// short. Here they become a request to close the window in order, which the receiver of
// sig_termination_requested carries out on the GUI thread.
//
// InstallTerminationSignalHandlers (any thread, before other threads exist; main calls it first,
// before the application object): once per process it makes a pipe (non-blocking, close-on-exec)
// and installs with sigaction a handler for the three signals. The handler only writes the signal
// number as one byte into the pipe (write is async-signal-safe; errno is kept; a full pipe drops
// the byte, one is enough). The pipe and the handler stay until the process ends, so
//   - a signal that arrives before any notifier exists waits in the pipe for the first one;
//   - a signal that arrives after the last notifier is gone (the shut-down after the event loop)
//     is swallowed: it neither ends the process nor reaches anything.
// The fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) stay with the crash handler
// (CrashHandler.h); the two sets do not meet and neither installer touches the other's.
//
// TerminationSignalNotifier watches the pipe's read end with a QSocketNotifier on the thread that
// creates it (the GUI thread, with a running event loop) and emits sig_termination_requested once
// for every byte read, from the event loop, never from the handler. Each signal received is
// logged. One notifier at a time; it installs the handlers itself if main did not.
#pragma once

#include <QObject>

class QSocketNotifier;

// True when the handlers are installed (now or by an earlier call). A failure is kept and logged
// by the next notifier (the logger may not exist yet when main calls this).
bool InstallTerminationSignalHandlers();

// Test-only: puts back the actions the three signals had before the install and empties the pipe;
// the pipe stays open, the next install uses it again.
void ResetTerminationSignalsForTests();

class TerminationSignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignalNotifier(QObject* parent = nullptr);
    ~TerminationSignalNotifier() override;

    // False when the handlers could not be installed (logged): the signals keep their default.
    bool IsWatching() const { return m_pNotifier != nullptr; }

signals:
    // SIGTERM, SIGINT or SIGHUP reached the process. Emitted on the notifier's thread.
    void sig_termination_requested(int nSignal);

private slots:
    void slot_read_pipe();

private:
    QSocketNotifier* m_pNotifier = nullptr;  // child; null when not watching
};
