// The benchmarks install this Qt message handler: the program's debug lines (one or more per frame)
// would otherwise flood the terminal and cost time inside the measured loops; warnings still show.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>

inline void DropQtDebugMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
