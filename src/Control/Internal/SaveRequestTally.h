// SaveRequestTally: how the files of one save request fared, reported once when the last of
// them has been written or has failed.
//
// The request's SaveInfo and every frame-file record queued for it share the tally. The
// controller counts each record in as it queues it (Queued), the writer threads count each one
// out with the files it could not write (Finished), and whoever ends the request (the frame that
// completes it, or the controller dropping a request that can no longer advance) says so
// (Ended). When the request has ended and every queued record has finished, the report runs
// once, on the thread that completed it. Records dropped unwritten (the writer pool stopped when
// the program quits) never finish, so such a request is never reported.
//
// Threads: any; the counts are under the tally's own mutex, and the report runs outside it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>

class SaveRequestTally {
public:
    // (request id, files not written, the folders they were meant for)
    using Report = std::function<void(uint64_t, int, const QStringList&)>;

    SaveRequestTally(uint64_t nRequestId, Report report);
    SaveRequestTally(const SaveRequestTally&) = delete;
    SaveRequestTally& operator=(const SaveRequestTally&) = delete;

    uint64_t RequestId() const { return m_nRequestId; }

    // One frame-file record of the request was queued.
    void Queued();
    // One queued record was handled: `nNotWritten` of its files (0 when all were written) were
    // meant for `strFolder`.
    void Finished(int nNotWritten, const QString& strFolder);
    // The request queues nothing more.
    void Ended();

private:
    // Runs the report when the request is complete and has not been reported; takes the lock.
    void ReportIfComplete(std::unique_lock<std::mutex>& lock);

    const uint64_t m_nRequestId;
    const Report m_report;
    std::mutex m_mutex;
    int m_nQueued = 0;
    int m_nFinished = 0;
    int m_nNotWritten = 0;
    QStringList m_failedFolders;  // in the order they first failed, each once
    bool m_bEnded = false;
    bool m_bReported = false;
};
