// The task type of the controller's writer pool (ThreadPool<FrameSaveTask>): one frame file.
// Built on an acquisition thread from a record that already holds its own copies, run once on a
// writer thread, then deleted by the pool (or deleted unrun when the pool stops).
#pragma once

#include "FrameSaveRecord.h"

class FrameSaveTask {
public:
    explicit FrameSaveTask(FrameSaveRecord record);

    // Writes the record (saveFrameItem), then tells the record's save request how it fared.
    // Never throws.
    void Process();

private:
    FrameSaveRecord m_record;
};
