// Process entry point. The numbered steps are the start-up order; see AppStartup.h.
#include <QApplication>
#include <QDir>

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "CrashHandler.h"
#include "MainFrame.h"

int main(int argc, char** argv)
{
    SetHighDpiAttributes();                                              // 1
    QApplication app(argc, argv);                                        // 2
    SetApplicationVersion();                                             // 2a
    InitConfigurationIfMissing(QCoreApplication::applicationDirPath());  // 3
    SetLocaleCodecUtf8();                                                // 4
    QApplication::setFont(ApplicationFont());                            // 5
    MainFrame frame;                                               // 6 (shows itself maximized)
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));   // 7
    frame.show();                                                  // 8
    InstallCrashHandler();                                         // 9
    const QString logDir = MakeLogDirectory(QDir::currentPath());  // 10
    InitFileLogging(logDir);                                       // 11
    return app.exec();                                             // 12, then 13 on leaving
}
