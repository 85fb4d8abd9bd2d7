#include "Utils.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

QString makeDirPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir() ? path : QString();  // a regular file is not a directory

    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();  // cannot be split
    const QString parent = path.left(slash);
    const QString name = path.mid(slash + 1);

    QString parentResult;
    QString parentDir;
    if (parent.isEmpty()) {
        // "/name": the parent is the root, which exists. The result stays "/name", not "//name".
        parentResult = QString();
        parentDir = QStringLiteral("/");
    } else {
        parentResult = makeDirPath(parent);
        if (parentResult.isEmpty())
            return QString();
        parentDir = parentResult;
    }

    if (!name.isEmpty()) {
        QDir dir(parentDir);
        if (!dir.mkdir(name)) {
            // Another thread or process may have created it meanwhile: that is success.
            if (!QFileInfo(dir.filePath(name)).isDir())
                return QString();
        }
    }
    return parentResult + QLatin1Char('/') + name;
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
