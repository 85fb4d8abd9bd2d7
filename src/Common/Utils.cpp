#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <vector>

#include "LogEvent.h"

namespace {

// The head of a long path for the log: enough to recognise it.
QString PathForLog(const QString& path)
{
    constexpr int kShown = 200;
    return path.size() <= kShown ? path : path.left(kShown) + QStringLiteral("...");
}

}  // namespace

QString makeDirPath(const QString& path)
{
    // The text may come from a hand-edited file: one the system cannot hold is refused before
    // anything is looked at, so its depth costs nothing.
    const int bytes = QFile::encodeName(path).size();
    if (bytes >= PATH_MAX) {
        LOG_ERROR << "Cannot create folder " << PathForLog(path).toStdString() << ": " << bytes
                  << " bytes, longer than the system allows (" << PATH_MAX - 1 << ");";
        return QString();
    }

    // Walk up to the deepest existing level, remembering where each missing level starts (the
    // position of the '/' before its name); then create them from the top down.
    std::vector<int> missing;
    QString current = path;
    for (;;) {
        const QFileInfo info(current);
        if (info.exists()) {
            if (!info.isDir())
                return QString();  // a regular file is not a directory
            break;
        }
        const int slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();  // cannot be split
        missing.push_back(slash);
        if (slash == 0)
            break;  // "/name": the parent is the root, which exists
        current.truncate(slash);
    }

    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        const int slash = *level;
        const int end = path.indexOf(QLatin1Char('/'), slash + 1);
        const QString name = path.mid(slash + 1, end < 0 ? -1 : end - slash - 1);
        if (name.isEmpty())
            continue;  // "a//b" or a trailing '/': nothing to create at this level
        QDir parent(slash == 0 ? QStringLiteral("/") : path.left(slash));
        if (!parent.mkdir(name)) {
            // Another thread or process may have created it meanwhile: that is success.
            if (!QFileInfo(parent.filePath(name)).isDir())
                return QString();
        }
    }
    return path;
}

bool hasFullWidthPunctuation(const QString& path)
{
    static const char16_t kMarks[] = {
        0x0022,  // quotation mark
        0x300B, 0x300A, 0xFFE5, 0xFF09, 0xFF08, 0xFF0C, 0x3002, 0xFF1F,
        0xFF1B, 0x201C, 0x3001, 0x2026, 0x3011, 0x3010, 0x00B7,
    };
    for (const char16_t mark : kMarks) {
        if (path.contains(QChar(static_cast<ushort>(mark))))
            return true;
    }
    return false;
}

bool hasCjkIdeograph(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
            return true;
    }
    return false;
}

uint32_t ipToUint(const std::string& text)
{
    uint32_t result = 0;
    std::size_t start = 0;
    int index = 0;
    while (start < text.size() && index < 4) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        const long long value = std::strtoll(part.c_str(), nullptr, 10);  // saturates, never throws
        result |= (static_cast<uint32_t>(static_cast<unsigned long long>(value)) & 0xFFu)
                  << (8 * index);
        ++index;
        start = end + 1;  // a trailing '.' ends the last part
    }
    return result;
}

std::string uintToIp(uint32_t value)
{
    return std::to_string(value & 0xFFu) + "." + std::to_string((value >> 8) & 0xFFu) + "." +
           std::to_string((value >> 16) & 0xFFu) + "." + std::to_string((value >> 24) & 0xFFu);
}
