// Path, text and address utilities. No state; callable from any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

// Creates the missing directories of an absolute '/'-separated path one level at a time, from the
// highest missing level down. Result: the path unchanged when it is (or has become) a directory;
// empty text on failure (levels created before the failing one stay). "Already exists" counts as
// success, so several threads may create one folder at once; an existing entry that is not a
// directory is a failure. On Linux the root "/" exists: "/a/b" works when "/a" is missing. A
// relative path is resolved against the working directory, level by level up to its first part.
// A path of PATH_MAX bytes or more (as the file system encodes it) is refused and logged before
// anything is looked at or created. Iterative: the path's depth costs no stack.
// On failure `pReason`, when given, receives why, naming the level that failed: "a file is in
// the way at <level>", "cannot create <level>: <system error>" (read-only file system, no
// permission, no space), "cannot look at <level>: <system error>", or the length refusal.
QString makeDirPath(const QString& path, QString* pReason = nullptr);

// A path as a log line shows it. Paths come from the user and may hold any character: each one
// a terminal or an editor would act on is shown as one '?': C0 controls (ESC, CR, LF, BEL...),
// DEL, C1 controls, the bidirectional controls U+202A..U+202E and U+2066..U+2069, the line and
// paragraph separators U+2028 and U+2029, and half a surrogate pair. They may be any length; a
// log line stays bounded: up to 160 characters the masked path itself, a longer one as its
// first and last 64 characters around "..." followed by its length ("/home/a...b_tof (131072
// characters)"), never cutting a surrogate pair.
QString PathForLog(const QString& path);

// The same for a path as bytes meant as UTF-8 (the camera library's paths): each byte that
// begins no valid UTF-8 character (a stray continuation byte, an overlong form, an encoded
// surrogate, a value past U+10FFFF, a character cut off) is shown as one '?' as well.
QString PathBytesForLog(const QByteArray& utf8);

// True when the path contains the ASCII double quote or one of the fifteen full-width marks
// 》《￥）（，。？；“、…】【· (callers also reject CJK ideographs U+4E00..U+9FA5).
bool hasFullWidthPunctuation(const QString& path);

// True when the text contains a CJK ideograph U+4E00..U+9FA5 (the callers' second test; use
// this instead of a regular expression: QRegularExpression needs \x{4E00}, not \x4E00).
bool hasCjkIdeograph(const QString& text);

// Dotted text to a 32-bit value, first part in the lowest byte. Each part is read like strtol
// (leading blanks, one sign, digits up to the first non-digit; no digits gives 0), masked to
// 8 bits; parts beyond the fourth are ignored; missing parts leave their bytes 0. Never throws.
uint32_t ipToUint(const std::string& text);

// The four bytes, lowest first, in decimal without leading zeros, joined by ".".
std::string uintToIp(uint32_t value);
