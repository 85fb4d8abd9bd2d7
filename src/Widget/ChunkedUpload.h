// ChunkedUpload: sends one file to a camera in chunks of 1,000,000 bytes from a task on Qt's
// global thread pool. Used by the firmware dialog and the AI model panel.
//
// Chunk k goes at offset k x 1,000,000 with min(1,000,000, size - offset) bytes. A refused chunk
// (non-zero result) is read and sent again at once at the same offset; an accepted chunk resets
// the refusal count; five refusals in a row of one chunk end the upload as a failure.
//
// Ownership and threads: an UploadJob is shared (std::shared_ptr) between the widget that starts
// it and the worker, so the widget may be destroyed while the worker runs; the worker then
// finishes on its own and the job goes with its last holder. The widget fills the job and opens
// its file on the GUI thread before Start; from Start on only the worker touches the file and
// `send`, until the returned future has finished. `send` is called on the pool thread: it must
// not capture a widget.
#pragma once

#include <QFile>
#include <QFuture>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace ChunkedUpload {

constexpr qint64 kChunkBytes = 1000000;
constexpr int kMaxRefusals = 5;
// Offsets, lengths and the progress are signed 32-bit values on the camera side.
constexpr qint64 kMaxFileBytes = 2147483647;

// One chunk to the camera; 0 when accepted. Pool thread.
using SendChunk = std::function<int(uint32_t offset, const uint8_t* data, uint32_t length)>;

struct UploadJob {
    uint32_t deviceId = 0;        // every call of the upload addresses this device
    QString path;                 // the file, as chosen when the upload was confirmed
    std::unique_ptr<QFile> file;  // open for reading; closed by the worker when it ends
    qint64 size = 0;              // bytes to send, fixed when the file was checked
    SendChunk send;
    std::atomic<bool> succeeded{false};  // set by the worker before its future finishes
};

enum class FileCheck { Ok, CannotOpen, Empty, TooLarge };

// GUI thread, before anything is announced to the camera: opens job.path read-only into
// job.file and fixes job.size. Anything but Ok leaves no open file and must stop the upload: an
// empty or unopened file would otherwise be "sent" as nothing and reported as complete.
FileCheck OpenForUpload(UploadJob& job);

// The worker loop itself, on the calling thread: sends job.file chunk by chunk, calls
// onAccepted(bytes sent so far) after every accepted chunk, closes the file and returns true
// when every chunk was accepted (also sets job.succeeded).
bool SendAll(UploadJob& job, const std::function<void(int sentBytes)>& onAccepted);

// Runs SendAll on Qt's global pool. The future carries one result per accepted chunk (the bytes
// sent so far, in order) and finishes when the worker has ended; read job->succeeded then.
QFuture<int> Start(std::shared_ptr<UploadJob> job);

}  // namespace ChunkedUpload
