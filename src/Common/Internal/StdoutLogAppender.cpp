/*
 * Writes each queued event to std::cout as one formatted record, on the worker thread.
 */
#include "StdoutLogAppender.h"

#include <iostream>

#include "LogEvent.h"

StdoutLogAppender::StdoutLogAppender() = default;

StdoutLogAppender::~StdoutLogAppender()
{
    Stop();
}

void StdoutLogAppender::Log(std::shared_ptr<LogEvent> event)
{
    std::cout << FormatLogRecord(*event);
}
