// FrameFileWriter: one frame file, written so that a file under its final name is always whole.
//
// The bytes go to a hidden temporary file in the same folder (".<name>.<pid>.<n>.part", which
// directory listings leave out), through a buffer and checked write calls. Commit flushes and
// closes it and renames it to the final name only when every write and the close succeeded; on
// any failure it removes the temporary file and logs the final path with the reason. A writer
// destroyed without a successful Commit removes its temporary file too. A temporary file that
// cannot be removed (its folder became read-only) is logged by name with the reason, so that
// the hidden leftover can be found: "Save frame: cannot remove the temporary file <path>:
// <reason>;". A full disk, a folder that became read-only or vanished, a name taken by a
// folder: each leaves no file under the final name, never a short one.
//
// Threads: one writer belongs to one thread (the writer threads of the controller's pool); the
// test budget below is shared by all writers of the process.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class FrameFileWriter {
public:
    // Creates the temporary file in the final path's folder (which must exist). A failure is
    // kept and reported by Commit; writes do nothing meanwhile.
    explicit FrameFileWriter(QString path);
    ~FrameFileWriter();
    FrameFileWriter(const FrameFileWriter&) = delete;
    FrameFileWriter& operator=(const FrameFileWriter&) = delete;

    // Buffers `bytes` bytes; false once any step has failed (the rest is then ignored).
    bool Write(const void* data, size_t bytes);
    // Writes what is buffered, closes and renames to the final name. True only when the file
    // is whole under its final name; otherwise the temporary file is gone and the failure is
    // logged ("Save frame: cannot write <path>: <reason>;", the path as PathForLog shows it).
    bool Commit();

    // Test seam: after `bytes` more bytes have reached the disk, every write of every writer
    // fails with ENOSPC, the way a full disk fails (the last write may be short). A negative
    // value lifts the limit (the default).
    static void SetByteBudgetForTests(int64_t bytes);
    // Test seam: while true, removing a temporary file fails with EACCES, the way it fails in a
    // folder made read-only during the write (which the superuser, who runs the tests, ignores).
    static void FailTemporaryRemovalForTests(bool fail);

private:
    bool Fail(int error, const char* step);
    bool FlushBuffer();
    // Closes and removes the temporary file; the errno of a failed removal, else 0.
    int Discard();
    void LogNotRemoved(int error) const;

    QString m_path;         // the final name
    QByteArray m_tempPath;  // the temporary file, encoded for the file system
    QString m_tempName;     // the same, as text for the log
    int m_fd = -1;
    int m_error = 0;           // first failure's errno; 0 while all went well
    const char* m_step = "";   // what failed
    bool m_committed = false;  // renamed to the final name
    std::vector<char> m_buffer;
};
