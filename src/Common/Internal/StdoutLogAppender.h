// Console appender: writes each record to std::cout, CR LF kept, no explicit flush.
// On Linux the console is UTF-8 already, so nothing like "chcp 65001" is run.
#pragma once

#include "LogAppender.h"

class StdoutLogAppender : public LogAppender {
public:
    StdoutLogAppender();
    ~StdoutLogAppender() override;
    void Log(std::shared_ptr<LogEvent> event) override;
};
