// What the benchmarks of the Qt program share around their main(): a message handler, and the
// run of the selected benchmarks once the application object exists.
#pragma once

#include "DeviceControl.h"

#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdio>

// The program's debug lines (one or more per frame) would otherwise flood the terminal and cost
// time inside the measured loops; warnings still show.
inline void DropQtDebugMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Runs the benchmarks the command line selects, with the debug lines dropped, and ends the
// controller (its threads and writers) while the application object still exists. Returns the
// process's exit code.
inline int RunQtBenchmarks(int argc, char** argv)
{
    qInstallMessageHandler(DropQtDebugMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DeviceControl::ResetForTests();
    return 0;
}
