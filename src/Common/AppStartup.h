// The steps of main that can be tested on their own. main calls them in start-up
// order; none reads a command-line option or an environment variable.
#pragma once

#include <QFont>
#include <QString>

// Step 1, before the application object exists: AA_EnableHighDpiScaling, AA_UseHighDpiPixmaps,
// and the PassThrough scale-factor rounding policy.
void SetHighDpiAttributes();

// Step 2a, right after the application object exists: the application version is the build's
// project version (4.2.5.0), which the device information panel shows as "v4.2.5.0".
void SetApplicationVersion();
QString BuildVersion();

// Step 3: when <appDir>/configuration.ini does not exist, writes the first-run save settings
// (initConfiguration). An existing file, even an empty one, is left as it is. Result: true when
// the defaults were written.
bool InitConfigurationIfMissing(const QString& appDir);

// Step 4: the locale codec is "utf-8".
void SetLocaleCodecUtf8();

// Step 5: family "Arial" (other values at the QFont defaults), pixel size 12.
QFont ApplicationFont();

// Step 10: the log directory, <working directory> + "/log/", created with one single-level
// mkdir whose failure is ignored. Result: the directory text (with its final "/").
QString MakeLogDirectory(const QString& workingDir);

// Step 11: Logger::GetInstance, then Logger::Init with "TavirolumenaLog.txt", logDir, 100 MB,
// overwrite false, file and console on.
void InitFileLogging(const QString& logDir);
