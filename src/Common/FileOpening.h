// Opening a file named from outside the program without ever waiting.
//
// A path the user types or picks, one read from a file, or a file of the program's own in a folder
// others can write may name something other than a file: a FIFO (opening it waits for the other
// end for ever), a device (/dev/zero never ends, a terminal waits for input, a tape rewinds) or a
// directory. Every open of such a path goes through here:
//   1. the path's kind is looked at first (stat, following links), so a device is never opened;
//   2. the open itself cannot wait (O_NONBLOCK, and O_NOCTTY so no terminal is taken over);
//   3. the opened descriptor is looked at again (fstat), since the path may have been swapped
//      between 1 and 2; only then is a file truncated.
// A reader takes a regular file only. A writer may also take a FIFO that has a reader (a log piped
// into another program), which stays non-blocking: its writer drops what the reader does not take
// rather than wait. A FIFO without a reader fails at once ("no reader"). Where Qt opens the file
// itself (QSettings), `NamesRegularFileOrNothing` is the check made first.
//
// The descriptor functions (OpenForReadingNoWait, OpenForWritingNoWait) are async-signal-safe: the
// crash handler uses them. The rest allocates. All are callable from any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <string>

class QFile;

enum class OpenFailure {
    None,
    Missing,         // nothing at the path (or a component of it is missing)
    NotRegularFile,  // a directory, a device, a socket, or a FIFO where a file was wanted
    NoReader,        // a FIFO that nobody reads (a writer that takes FIFOs)
    TooLarge,        // larger than the reader's limit
    System,          // the open or a read failed: see `error`
};

struct OpenedFile {
    int fd = -1;  // owned by the caller when >= 0
    OpenFailure failure = OpenFailure::None;
    int error = 0;        // errno of the failing call, for System
    bool isFifo = false;  // a writer's FIFO: writes are non-blocking
};

// What a writer accepts besides a regular file.
enum class WriteTarget { RegularFile, RegularFileOrFifo };

// Opens an existing regular file read-only (O_CLOEXEC). The descriptor is blocking again once it
// is known to be a regular file.
OpenedFile OpenForReadingNoWait(const char* path) noexcept;

// Opens path write-only (O_CLOEXEC), creating a regular file with `mode` when it is missing.
// `append` opens at the end; `truncate` empties a regular file, only after it was checked.
OpenedFile OpenForWritingNoWait(const char* path, bool append, bool truncate, mode_t mode,
                                WriteTarget target) noexcept;

// Why an open failed, for a log line or a reason shown to the user: "missing", "not a regular
// file", "a FIFO that nobody reads", "larger than <n> bytes" or the system's error text.
std::string OpenFailureText(const OpenedFile& opened, std::size_t limit = 0);

// Opens path read-only into `file` (which takes the descriptor and closes it). On failure `file`
// stays closed and `reason`, when given, says why. The file's name stays empty: callers keep the
// path themselves.
bool OpenFileForReading(QFile& file, const QString& path, QString* reason = nullptr);

// Reads a whole regular file of at most `limit` bytes into `bytes`. A larger file is refused
// without being read, so no file can make the caller's memory grow past the limit.
bool ReadSmallFile(const QString& path, qint64 limit, QByteArray* bytes, QString* reason = nullptr);
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string* bytes,
                   std::string* reason = nullptr);

// For files that Qt opens by their path: true when the path names nothing (a file may be made
// there) or a regular file; false, with the reason, for anything that could make an open wait or
// a read never end.
bool NamesRegularFileOrNothing(const QString& path, QString* reason = nullptr);
