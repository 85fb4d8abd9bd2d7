// Crash dump on Linux (the Linux layer).
//
// InstallCrashHandler captures the executable's directory once (QCoreApplication must exist),
// loads what backtrace() needs, sets up an alternate signal stack for the calling (GUI) thread,
// and installs WriteCrashDump with sigaction (SA_SIGINFO | SA_ONSTACK) for SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT. It leaves SIGTERM, SIGINT and SIGHUP alone: they are no crash, and
// TerminationSignalNotifier.h turns them into an orderly close of the window.
//
// WriteCrashDump runs on the faulting thread and uses async-signal-safe calls only (mkdir, open,
// write, read, close, time, backtrace_symbols_fd). It writes a text report (signal, code, fault
// address, thread id, backtrace, /proc/self/maps) to
//     <executable dir>/crash/<Y>-<M>-<D>/Tavirolumena-<h>.<m>.<s>.dmp
// (no leading zeros; an existing file is replaced), creating the folder level by level with
// "already exists" as success. Local time comes from the UTC offset captured at install
// (localtime_r is not async-signal-safe). Then it restores the default action and re-raises the
// signal, so the process ends with a non-zero status (killed by that signal), never 0.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <csignal>
#include <cstddef>
#include <cstdint>

struct CrashTime {
    int year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;   // 0..23
    int minute;
    int second;
};

// Pure: the civil date and time of utcSeconds shifted by gmtOffsetSeconds. Async-signal-safe.
CrashTime CrashTimeFromSeconds(int64_t utcSeconds, long gmtOffsetSeconds);

// Pure, async-signal-safe path builder. folder receives "<exeDir>/crash/Y-M-D", path receives
// folder + "/Tavirolumena-h.m.s.dmp"; both NUL-terminated. False when a buffer is too small.
bool BuildCrashDumpPath(const char* exeDir, const CrashTime& time, char* folder,
                        std::size_t folderSize, char* path, std::size_t pathSize);

// Convenience for tests and tools: the dump path for a local date-time.
QString CrashDumpFilePath(const QString& exeDir, const QDateTime& localTime);

// Creates every missing level of an absolute path with mkdir (EEXIST is success). Async-signal-
// safe. True when the path is a directory afterwards.
bool CreateDirLevels(const char* path);

void InstallCrashHandler();
// Same, with the directory in which "crash" is made given explicitly (tests).
void InstallCrashHandler(const QByteArray& exeDir);

// The signal handler (sigaction with SA_SIGINFO). Does not return normally: it re-raises. It is
// exported and never inlined or cloned, so backtrace_symbols_fd names it in every build type.
void WriteCrashDump(int sig, siginfo_t* info, void* context);
