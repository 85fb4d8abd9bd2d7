// Process entry point. The numbered steps are the start-up order; see AppStartup.h.
#include <QApplication>
#include <QDir>

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "CrashHandler.h"
#include "MainFrame.h"
#include "TerminationSignalNotifier.h"

int main(int argc, char** argv)
{
    // 0: from here on SIGTERM, SIGINT and SIGHUP wait in a pipe for step 11a instead of ending
    // the process; one that arrives while the window is being built closes it once the loop runs.
    InstallTerminationSignalHandlers();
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
    // 11a: a termination signal closes the window as a close answered Yes would, and ends the
    // event loop with status 0 (a message box's own loop too, which would else hold the program
    // open). Declared after the window, so it is gone before the window is destroyed: a signal
    // during the destruction reaches nothing.
    TerminationSignalNotifier termination;
    QObject::connect(&termination, &TerminationSignalNotifier::sig_termination_requested, &frame,
                     [&frame] {
                         frame.slot_close_without_question();
                         QCoreApplication::exit(0);
                     });
    return app.exec();  // 12, then 13 on leaving
}
