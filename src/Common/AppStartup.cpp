/*
 * Implements the start-up helpers that main calls in order, each applying one Qt or application
 * setting: DPI attributes before the application object exists, then version, first-run
 * configuration, locale codec, font, log directory and file logger. The functions share no state.
 */
#include "AppStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextCodec>

#include "Configuration.h"
#include "Logger.h"

void SetHighDpiAttributes()
{
    // Qt reads these attributes only when the application object is created, so they take effect
    // only if set before it.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

bool InitConfigurationIfMissing(const QString& appDir)
{
    if (!isConfigurationMissing(appDir))
        return false;
    initConfiguration(appDir);
    return true;
}

QString BuildVersion()
{
    return QStringLiteral(TAVIROLUMENA_VERSION);
}

void SetApplicationVersion()
{
    QCoreApplication::setApplicationVersion(BuildVersion());
}

void SetLocaleCodecUtf8()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
}

QFont ApplicationFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

QString MakeLogDirectory(const QString& workingDir)
{
    // Example: "C:/app" gives "C:/app/log/".
    const QString logDir = workingDir + QStringLiteral("/log/");
    QDir().mkdir(logDir);  // one level; a failure (it exists, or a parent is missing) is ignored
    return logDir;
}

void InitFileLogging(const QString& logDir)
{
    // encodeName turns the path into the local 8-bit encoding that the logger's std::string
    // argument takes.
    Logger::GetInstance()->Init("TavirolumenaLog.txt", QFile::encodeName(logDir).toStdString(), 100,
                                false, true, true);
}
