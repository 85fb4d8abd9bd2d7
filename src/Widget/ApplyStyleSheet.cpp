#include "ApplyStyleSheet.h"

#include "FileOpening.h"

#include <QApplication>
#include <QFile>

void ApplyStyleSheet(const QString& path)
{
    // A resource is no path on disk; anything else could name a FIFO or a device, whose open
    // would wait for ever or whose bytes never end: that reads as a file that cannot be opened.
    const bool resource = path.startsWith(QLatin1Char(':'));
    QFile file(resource ? path : QString());
    const bool opened = resource ? file.open(QIODevice::ReadOnly) : OpenFileForReading(file, path);
    qApp->setStyleSheet(opened ? QString::fromUtf8(file.readAll()) : QString());
}
