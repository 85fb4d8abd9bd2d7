#include "Utils.h"

#include <QFile>
#include <QTextCodec>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "LogEvent.h"

namespace {

constexpr int kLogPathWhole = 160;  // characters a log line shows of a path as it is
constexpr int kLogPathEnd = 64;     // characters of each end of a longer one

QString SystemError(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// Empty text, with `reason` stored for a caller who asked for it.
QString Refuse(QString* pReason, const QString& reason)
{
    if (pReason)
        *pReason = reason;
    return QString();
}

bool IsDirectory(const QByteArray& encoded)
{
    struct stat info {};
    return ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Characters that act on a terminal or an editor instead of showing: they would colour or
// clear the screen, forge a log line or reorder the rest of it.
bool ActsOnTheLine(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString PathForLog(const QString& raw)
{
    QString path = raw;
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate())
            ++i;  // a whole pair: a character outside the BMP, shown as it is
        else if (c.isSurrogate() || ActsOnTheLine(c.unicode()))
            path[i] = QLatin1Char('?');
    }
    if (path.size() <= kLogPathWhole)
        return path;
    // Never half a surrogate pair at either cut.
    int head = kLogPathEnd;
    if (path.at(head - 1).isHighSurrogate())
        --head;
    int tail = kLogPathEnd;
    if (path.at(path.size() - tail).isLowSurrogate())
        --tail;
    // Joined, not through arg(): a "%1" in the path is text, not a place for the length.
    return path.left(head) + QStringLiteral("...") + path.right(tail) + QStringLiteral(" (") +
           QString::number(path.size()) + QStringLiteral(" characters)");
}

QString PathBytesForLog(const QByteArray& utf8)
{
    // Qt's decoder makes each byte that begins no valid character a NUL here (a path's bytes
    // hold none of their own), which PathForLog shows as '?'; it keeps the bytes of a character
    // cut off at the end back, and they are shown the same way. A leading byte order mark is a
    // character of the path like any other, not a header to drop.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull | QTextCodec::IgnoreHeader);
    QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(utf8.constData(), utf8.size(), &state);
    text += QString(state.remainingChars, QChar::Null);
    return PathForLog(text);
}

QString makeDirPath(const QString& path, QString* pReason)
{
    // The text may come from a hand-edited file: one the system cannot hold is refused before
    // anything is looked at, so its depth costs nothing.
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= PATH_MAX) {
        const QString reason = QStringLiteral("%1 bytes, longer than the system allows (%2)")
                                   .arg(encoded.size())
                                   .arg(PATH_MAX - 1);
        LOG_ERROR << "Cannot create folder " << PathForLog(path).toStdString() << ": "
                  << reason.toStdString() << ";";
        return Refuse(pReason, reason);
    }
    if (encoded.contains('\0'))
        return Refuse(pReason, QStringLiteral("the path holds a NUL character"));

    // Walk up to the deepest existing level, remembering where each missing level starts (the
    // position of the '/' before its name); then create them from the top down. A level below a
    // file is "missing" (ENOTDIR) until the walk reaches that file.
    std::vector<int> missing;
    QString current = path;
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(current).constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return Refuse(
                    pReason, QStringLiteral("a file is in the way at %1").arg(PathForLog(current)));
            break;
        }
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            return Refuse(pReason, QStringLiteral("cannot look at %1: %2")
                                       .arg(PathForLog(current), SystemError(error)));
        const int slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return Refuse(pReason, QStringLiteral("%1 does not exist and has no parent folder")
                                       .arg(PathForLog(current)));
        missing.push_back(slash);
        if (slash == 0)
            break;  // "/name": the parent is the root, which exists
        current.truncate(slash);
    }

    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        const int slash = *level;
        const int end = path.indexOf(QLatin1Char('/'), slash + 1);
        if (end == slash + 1 || slash + 1 == path.size())
            continue;  // "a//b" or a trailing '/': nothing to create at this level
        const QString made = end < 0 ? path : path.left(end);
        const QByteArray name = QFile::encodeName(made);
        if (::mkdir(name.constData(), 0777) == 0)
            continue;
        const int error = errno;
        // Another thread or process may have created it meanwhile: that is success.
        if (error == EEXIST && IsDirectory(name))
            continue;
        if (error == EEXIST)
            return Refuse(pReason,
                          QStringLiteral("a file is in the way at %1").arg(PathForLog(made)));
        return Refuse(
            pReason,
            QStringLiteral("cannot create %1: %2").arg(PathForLog(made), SystemError(error)));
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
