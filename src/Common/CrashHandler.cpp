/*
 * Installs handlers for five fatal signals. On a crash the handler writes a text report to <exe
 * dir>/crash/<year>-<month>-<day>/…-<h>.<m>.<s>.dmp holding the signal, its code, the fault
 * address or sender, the process and thread ids, a backtrace and /proc/self/maps, and then ends
 * the process with the signal's default action. The handler is limited to async-signal-safe calls,
 * so everything it needs is prepared at install: a copy of the directory, path buffers sized from
 * that directory, and the UTC offset. The date is then derived from time() by plain arithmetic.
 * CrashDumpFilePath runs the same path builder outside a handler.
 */
#include "CrashHandler.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <cstring>

#include "FileOpening.h"

namespace {

// Only these signals get the handler; every other signal keeps its current action.
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Prepared at install, read in the handler.
char* s_exeDir = nullptr;
char* s_folder = nullptr;
char* s_path = nullptr;
std::size_t s_pathSize = 0;
// Seconds east of UTC, taken at install. The handler adds it to time() because localtime is not
// async-signal-safe.
long s_gmtOffset = 0;
// Set to 1 atomically by the first thread that enters the handler.
volatile sig_atomic_t s_inHandler = 0;

// Minimal async-signal-safe text building.
struct Buffer {
    char* data;
    std::size_t size;
    std::size_t length;
    bool ok;

    void Append(const char* text)
    {
        while (*text) {
            // One byte is always kept for the terminator. On overflow the copy stops and ok
            // becomes false, which callers check.
            if (length + 1 >= size) {
                ok = false;
                return;
            }
            data[length++] = *text++;
        }
        data[length] = '\0';
    }
    void AppendUnsigned(uint64_t value, unsigned base = 10)
    {
        char digits[24];
        int n = 0;
        // A do-while, so that 0 still prints as "0". Digits come out least significant first and
        // are reversed below; for example, 255 in base 16 gives "f","f", then "ff".
        do {
            const unsigned d = static_cast<unsigned>(value % base);
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
            value /= base;
        } while (value != 0 && n < 23);
        char text[24];
        for (int i = 0; i < n; ++i)
            text[i] = digits[n - 1 - i];
        text[n] = '\0';
        Append(text);
    }
};

void WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            // Interrupted writes are retried and partial writes advance the pointer; any other
            // error drops the rest of the text.
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, strlen(text));
}

void WriteNumber(int fd, uint64_t value, unsigned base = 10)
{
    char storage[32];
    Buffer b{storage, sizeof storage, 0, true};
    storage[0] = '\0';
    // Hex values get a prefix: 4096 prints as "0x1000".
    if (base == 16)
        b.Append("0x");
    b.AppendUnsigned(value, base);
    WriteText(fd, storage);
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void CopyFile(int out, const char* path)
{
    const int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char chunk[4096];
    // Reads until end of file instead of trusting a size, since /proc files report no real length
    // up front.
    for (;;) {
        const ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        WriteAll(out, chunk, static_cast<std::size_t>(n));
    }
    close(in);
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm; pure arithmetic).
void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    // Shifts the count to days since 0000-03-01, so each computed year starts in March and the
    // leap day comes last. Traced for z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, d 1, m 1,
    // which gives 1970-01-01.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(m <= 2 ? y + 1 : y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

}  // namespace

CrashTime CrashTimeFromSeconds(int64_t utcSeconds, long gmtOffsetSeconds)
{
    const int64_t local = utcSeconds + gmtOffsetSeconds;
    // Division truncates toward zero, so instants before the epoch are corrected below: local = -1
    // gives days -1 and second 86399, which is 1969-12-31 23:59:59.
    int64_t days = local / 86400;
    int64_t secondsOfDay = local % 86400;
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        days -= 1;
    }
    CrashTime t{};
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(secondsOfDay / 3600);
    t.minute = static_cast<int>((secondsOfDay % 3600) / 60);
    t.second = static_cast<int>(secondsOfDay % 60);
    return t;
}

bool BuildCrashDumpPath(const char* exeDir, const CrashTime& time, char* folder,
                        std::size_t folderSize, char* path, std::size_t pathSize)
{
    // Invalid arguments return false and write nothing.
    if (!exeDir || !folder || !path || folderSize == 0 || pathSize == 0)
        return false;
    folder[0] = '\0';
    path[0] = '\0';
    Buffer f{folder, folderSize, 0, true};
    f.Append(exeDir);
    f.Append("/crash/");
    // Numbers are written without zero padding: month 3 and day 7 give "-3-7", and hour 9 gives
    // "9".
    f.AppendUnsigned(static_cast<uint64_t>(time.year));
    f.Append("-");
    f.AppendUnsigned(static_cast<uint64_t>(time.month));
    f.Append("-");
    f.AppendUnsigned(static_cast<uint64_t>(time.day));
    Buffer p{path, pathSize, 0, true};
    p.Append(folder);
    p.Append("/Tavirolumena-");
    p.AppendUnsigned(static_cast<uint64_t>(time.hour));
    p.Append(".");
    p.AppendUnsigned(static_cast<uint64_t>(time.minute));
    p.Append(".");
    p.AppendUnsigned(static_cast<uint64_t>(time.second));
    p.Append(".dmp");
    // Returns true only if both texts fit their buffers.
    return f.ok && p.ok;
}

QString CrashDumpFilePath(const QString& exeDir, const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    const CrashTime ct{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    const QByteArray dir = QFile::encodeName(exeDir);
    // The same slack the install step uses, so a path that fits at crash time also fits here; a
    // path that does not fit gives an empty string.
    QByteArray folder(dir.size() + 64, '\0');
    QByteArray path(dir.size() + 128, '\0');
    if (!BuildCrashDumpPath(dir.constData(), ct, folder.data(),
                            static_cast<std::size_t>(folder.size()), path.data(),
                            static_cast<std::size_t>(path.size())))
        return QString();
    return QFile::decodeName(path.constData());
}

bool CreateDirLevels(const char* path)
{
    if (!path || path[0] == '\0')
        return false;
    char copy[4096];  // PATH_MAX; the handler runs on a 256 KiB alternate stack
    const std::size_t length = strlen(path);
    if (length >= sizeof copy)
        return false;
    memcpy(copy, path, length + 1);
    // Starts at 1 to skip the leading '/' and creates each prefix in turn: "/a/b" runs mkdir("/a")
    // and then mkdir("/a/b"). EEXIST is accepted because some levels already exist.
    for (std::size_t i = 1; i <= length; ++i) {
        if (copy[i] == '/' || copy[i] == '\0') {
            const char saved = copy[i];
            copy[i] = '\0';
            if (mkdir(copy, 0755) != 0 && errno != EEXIST)
                return false;
            copy[i] = saved;
        }
    }
    struct stat st;
    // EEXIST is also returned when a non-directory has the name, so the final stat confirms that a
    // directory is there.
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Kept whole and out of line in every build type: at -O2 GCC would split the body off into a
// local clone ("WriteCrashDump.part.0") that no dynamic symbol names, and the report's own frames
// would print without a name.
__attribute__((noipa)) void WriteCrashDump(int sig, siginfo_t* info, void* context)
{
    (void)context;
    // One report per process: a second faulting thread waits for the first to end the process.
    if (__atomic_exchange_n(&s_inHandler, 1, __ATOMIC_SEQ_CST) != 0) {
        // A second faulting thread blocks here until the first one ends the process.
        for (;;)
            pause();
    }

    const time_t now = time(nullptr);
    const CrashTime t = CrashTimeFromSeconds(static_cast<int64_t>(now), s_gmtOffset);
    // Both buffers were allocated with s_pathSize bytes, so that one size serves as the bound for
    // each.
    if (s_exeDir && BuildCrashDumpPath(s_exeDir, t, s_folder, s_pathSize, s_path, s_pathSize)) {
        // The result is not checked: if the folder cannot be made, the open below fails and no
        // report is written.
        CreateDirLevels(s_folder);
        // A FIFO or a device under the dump's name is no earlier dump to replace: it could hold
        // the dying process for ever, so the report is not written.
        const int fd =
            OpenForWritingNoWait(s_path, false, true, 0644, WriteTarget::RegularFile).fd;
        if (fd >= 0) {
            WriteText(fd, "Tavirolumena crash report\n");
            WriteText(fd, "signal: ");
            WriteNumber(fd, static_cast<uint64_t>(sig));
            WriteText(fd, " (");
            WriteText(fd, SignalName(sig));
            WriteText(fd, ")\ncode: ");
            // A missing siginfo is read as code 0.
            const int code = info ? info->si_code : 0;
            if (code < 0)
                WriteText(fd, "-");
            // WriteNumber prints only unsigned values, so a negative code is written as "-"
            // followed by its magnitude: -6 prints as "-6".
            WriteNumber(fd, static_cast<uint64_t>(code < 0 ? -static_cast<int64_t>(code) : code));
            if (info && code <= 0) {
                // SI_USER, SI_TKILL, SI_QUEUE...: sent by a process, no fault address.
                WriteText(fd, "\nfault address: none (sent by process ");
                WriteNumber(fd, static_cast<uint64_t>(info->si_pid));
                WriteText(fd, ")");
            } else {
                WriteText(fd, "\nfault address: ");
                WriteNumber(fd, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 16);
            }
            WriteText(fd, "\nprocess id: ");
            WriteNumber(fd, static_cast<uint64_t>(getpid()));
            WriteText(fd, "\nthread id: ");
            WriteNumber(fd, static_cast<uint64_t>(syscall(SYS_gettid)));
            WriteText(fd, "\n\nbacktrace:\n");
            void* frames[128];
            // backtrace_symbols_fd writes the names straight to the descriptor without allocating,
            // which backtrace_symbols would do.
            const int count = backtrace(frames, 128);
            backtrace_symbols_fd(frames, count, fd);
            WriteText(fd, "\nmemory map (/proc/self/maps):\n");
            CopyFile(fd, "/proc/self/maps");
            // Flushes the report to disk before the default action ends the process.
            fsync(fd);
            close(fd);
        }
    }

    // End with the default action of the signal: a non-zero status, never 0.
    struct sigaction action;
    memset(&action, 0, sizeof action);
    // Restores the default action so that the raise below terminates the process instead of
    // re-entering this handler.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // The signal is blocked while its handler runs, so it must be unblocked for raise to deliver
    // it now.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached unless the default action was ignored
}

void InstallCrashHandler()
{
    InstallCrashHandler(QFile::encodeName(QCoreApplication::applicationDirPath()));
}

void InstallCrashHandler(const QByteArray& exeDir)
{
    // Buffers sized for this directory (no fixed 260-character limit).
    free(s_exeDir);
    free(s_folder);
    free(s_path);
    s_exeDir = strdup(exeDir.constData());
    // The 128 extra bytes hold "/crash/", the date folder and the file name.
    s_pathSize = static_cast<std::size_t>(exeDir.size()) + 128;
    s_folder = static_cast<char*>(calloc(s_pathSize, 1));
    s_path = static_cast<char*>(calloc(s_pathSize, 1));

    const time_t now = time(nullptr);
    struct tm local;
    // tm_gmtoff is the local offset in seconds east of UTC; if localtime_r fails, the previous
    // value (initially 0) stays.
    if (localtime_r(&now, &local))
        s_gmtOffset = local.tm_gmtoff;

    // The first backtrace() loads libgcc (it allocates); doing it here keeps the handler safe.
    void* frames[4];
    backtrace(frames, 4);

    // Alternate stack for the installing thread, so that a stack overflow is caught too.
    static char* altStack = nullptr;
    const std::size_t altSize = 256 * 1024;
    if (!altStack) {
        altStack = static_cast<char*>(malloc(altSize));
        if (altStack) {
            stack_t ss;
            memset(&ss, 0, sizeof ss);
            ss.ss_sp = altStack;
            ss.ss_size = altSize;
            ss.ss_flags = 0;
            sigaltstack(&ss, nullptr);
        }
    }

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = &WriteCrashDump;
    // SA_SIGINFO passes the siginfo used for the code and fault address; SA_ONSTACK runs the
    // handler on the alternate stack in any thread that has one.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals)
        sigaction(sig, &action, nullptr);
}
