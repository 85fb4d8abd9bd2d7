#include "ChunkedUpload.h"

#include "FileOpening.h"

#include <QFutureInterface>
#include <QThreadPool>

#include <algorithm>

#include <vector>

namespace ChunkedUpload {

FileCheck OpenForUpload(UploadJob& job)
{
    job.file = std::make_unique<QFile>();
    job.size = 0;
    // A FIFO, a device or a directory is a file that cannot be read: its open could wait for
    // ever on the GUI thread and its bytes never end.
    if (!OpenFileForReading(*job.file, job.path)) {
        job.file.reset();
        return FileCheck::CannotOpen;
    }
    // The size of the opened file, not of the path: they differ when the file was replaced.
    const qint64 size = job.file->size();
    if (size <= 0 || size > kMaxFileBytes) {
        job.file.reset();
        return size <= 0 ? FileCheck::Empty : FileCheck::TooLarge;
    }
    job.size = size;
    return FileCheck::Ok;
}

bool SendAll(UploadJob& job, const std::function<void(int)>& onAccepted)
{
    job.succeeded = false;
    if (!job.file || !job.file->isOpen() || !job.send)
        return false;
    std::vector<uint8_t> chunk(static_cast<size_t>(kChunkBytes));
    bool complete = true;
    for (qint64 offset = 0; offset < job.size; offset += kChunkBytes) {
        const qint64 wanted = std::min(kChunkBytes, job.size - offset);
        int refusals = 0;
        bool accepted = false;
        while (!accepted && refusals < kMaxRefusals) {
            // Re-read before every send: the camera gets exactly the file's bytes each time.
            if (!job.file->seek(offset))
                break;
            const qint64 got = job.file->read(reinterpret_cast<char*>(chunk.data()), wanted);
            if (got != wanted)  // the file shrank or failed under us: never send a short image
                break;
            if (job.send(static_cast<uint32_t>(offset), chunk.data(), static_cast<uint32_t>(got)) ==
                0)
                accepted = true;
            else
                ++refusals;
        }
        if (!accepted) {
            complete = false;
            break;
        }
        if (onAccepted)
            onAccepted(static_cast<int>(offset + wanted));
    }
    job.file->close();
    job.succeeded = complete;
    return complete;
}

QFuture<int> Start(std::shared_ptr<UploadJob> job)
{
    QFutureInterface<int> progress;
    progress.reportStarted();
    QFuture<int> future = progress.future();
    QThreadPool::globalInstance()->start([progress, job]() mutable {
        int index = 0;
        SendAll(*job, [&](int sent) { progress.reportResult(sent, index++); });
        progress.reportFinished();
    });
    return future;
}

}  // namespace ChunkedUpload
