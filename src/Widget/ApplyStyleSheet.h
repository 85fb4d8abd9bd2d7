// ApplyStyleSheet: reads the whole file (a Qt resource path or a file path) as
// UTF-8 and sets it as the application's style sheet. The open is not checked: a missing or
// unreadable file sets an empty style sheet. Needs a QApplication; GUI thread.
#pragma once

#include <QString>

void ApplyStyleSheet(const QString& path);
