#include "ApplyStyleSheet.h"

#include <QApplication>
#include <QFile>

void ApplyStyleSheet(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);  // not checked: a failed open reads nothing
    const QString styleSheet = QString::fromUtf8(file.readAll());
    qApp->setStyleSheet(styleSheet);
    file.close();
}
