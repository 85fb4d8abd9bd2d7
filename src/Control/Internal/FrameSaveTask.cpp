#include "FrameSaveTask.h"

#include <utility>

FrameSaveTask::FrameSaveTask(FrameSaveRecord record) : m_record(std::move(record)) {}

void FrameSaveTask::Process()
{
    saveFrameItem(m_record);
}
