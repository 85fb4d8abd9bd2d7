// ApplyStyleSheet: reads the whole file (a Qt resource path or a file path) as
// UTF-8 and sets it as the application's style sheet. A missing or unreadable file, or a path that
// names no regular file (a FIFO, a device), sets an empty style sheet and is not reported. Needs a
// QApplication; GUI thread.
#pragma once

#include <QString>

void ApplyStyleSheet(const QString& path);
