/*
 * Counts the request's records in and out under the mutex. Finished and Ended both end by checking
 * for completion, so whichever call leaves the request ended with every queued record finished
 * triggers the single report.
 */
#include "SaveRequestTally.h"

#include <utility>

SaveRequestTally::SaveRequestTally(uint64_t nRequestId, Report report)
    : m_nRequestId(nRequestId), m_report(std::move(report))
{}

void SaveRequestTally::Queued()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nQueued;
}

void SaveRequestTally::Finished(int nNotWritten, const QString& strFolder)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_nFinished;
    if (nNotWritten > 0) {
        m_nNotWritten += nNotWritten;
        // Only records that left files unwritten add their folder, and a folder already listed is
        // not added again.
        if (!m_failedFolders.contains(strFolder))
            m_failedFolders << strFolder;
    }
    ReportIfComplete(lock);
}

void SaveRequestTally::Ended()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bEnded = true;
    ReportIfComplete(lock);
}

void SaveRequestTally::ReportIfComplete(std::unique_lock<std::mutex>& lock)
{
    // m_bReported makes a later Finished or a repeated Ended return here instead of reporting a
    // second time.
    if (m_bReported || !m_bEnded || m_nFinished < m_nQueued)
        return;
    m_bReported = true;
    const int notWritten = m_nNotWritten;
    const QStringList folders = m_failedFolders;
    // The results are copied first so that the callback runs unlocked; it can then call back into
    // the tally without blocking on the non-recursive mutex.
    lock.unlock();
    if (m_report)
        m_report(m_nRequestId, notWritten, folders);
}
