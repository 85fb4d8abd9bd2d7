#include "ThreadPool.h"

#include <iostream>

#include "LogEvent.h"

namespace ThreadPoolDetail {

void PrintWorkerLine(int index)
{
    // "Creating thread number <index>"; written as UTF-8, the console encoding on Linux.
    std::cout << "创建第" << index << "个线程 " << std::endl;
}

void ReportTaskFailure(const char* what)
{
    LOG_ERROR << "Frame save task failed: " << (what ? what : "") << ";";
}

}  // namespace ThreadPoolDetail
