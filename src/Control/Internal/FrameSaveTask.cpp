/*
 * Runs one record on a writer thread and reports its count of unwritten files to its request.
 */
#include "FrameSaveTask.h"

#include <utility>

#include "SaveRequestTally.h"

FrameSaveTask::FrameSaveTask(FrameSaveRecord record) : m_record(std::move(record)) {}

void FrameSaveTask::Process()
{
    // The folder is taken before saveFrameItem, which releases the record's data.
    const QString folder = m_record.strPath.left(m_record.strPath.lastIndexOf('/'));
    const int notWritten = saveFrameItem(m_record);
    if (m_record.tally)
        m_record.tally->Finished(notWritten, folder);
}
