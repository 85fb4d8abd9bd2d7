// The device and streaming layer of the simulated camera library: the process-wide Library (its
// lifecycle, device table, event thread, faults and call log) and the helpers every export uses.
//
// Locking, in the only order in which locks are ever nested:
//   Library::m_lifeOpMutex -> Library gate (shared_mutex) -> Device::controlMutex
//     -> Device::stateMutex -> Device::produceMutex -> Device::slotMutex
// The table, event, fault and log mutexes are leaves: nothing else is taken while one is held,
// and no observer or caller code runs under any of them.
#pragma once

#include "HalvorenSim.h"
#include "SimDevice.h"
#include "SimModel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace hvsim {

// Device table helpers (SimDeviceTable.cpp) -------------------------------------------------------

// Device type as the viewer's panels know it: 1..7, every other library type 0.
int UiType(int libraryType);
// A complete description of a device of `type`, with the per-type defaults (lists, ranges, offers).
HvSimDeviceDesc DefaultDescForType(uint32_t id, int type);
// The four cameras a fresh library reports.
std::vector<HvSimDeviceDesc> DefaultDevices();
// HV_STATUS_OK when the description can be simulated, HV_STATUS_BAD_ARGUMENT otherwise (with a reason).
int ValidateDesc(const HvSimDeviceDesc& desc, std::string* reason);
bool DescEqual(const HvSimDeviceDesc& a, const HvSimDeviceDesc& b);
// The device table of a HALVOREN_SIM_CONFIG file (SimDeviceTableYaml.cpp).
bool LoadDeviceTableFile(const std::string& path, std::vector<HvSimDeviceDesc>* descs,
                         std::string* error);

// Small shared utilities (SimExports.cpp) ---------------------------------------------------------

// Reads a whole regular file of at most `maxBytes` (a multiple of 1 KiB). Never blocks on what
// the path names, even when it is swapped for a FIFO or a device meanwhile: the file is opened
// without blocking and checked as opened. False with `reason`: "missing", "not a regular file",
// "not readable (<system error>)" or "larger than <n> KiB".
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string* text,
                   std::string* reason);
// Writes `data` as the whole file at `path`: under a temporary name in the same folder, renamed
// over `path` only when every write, the flush to disk and the close succeeded. On failure the
// temporary file is removed, a file already at `path` stays as it was, and `reason` says why
// (and names the temporary file when it could not be removed).
// A device or folder at `path` is refused; a link at `path` has its target replaced.
bool WriteWholeFile(const std::string& path, const std::string& data, std::string* reason);
// The text of a zero-terminated path argument, false when null, empty or without a terminator in
// the first 4096 bytes.
bool PathArgument(const char* path, std::string* out);
// Locale-independent number texts (shortest round-trip form for floats).
void AppendNumber(std::string& out, long long value);
void AppendNumber(std::string& out, unsigned long long value);
void AppendFloat(std::string& out, float value);
// Strict scalar parsers: the whole text must be the number.
bool ParseInt(const std::string& text, long long* value);
bool ParseReal(const std::string& text, double* value);
// YAML's spellings of true and false.
bool ParseBool(const std::string& text, bool* value);

// Two-call reads (see HalvorenSDK.h).
int TwoCallText(int* len, char* buf, const std::string& text);
template <class T>
int TwoCallArray(int* count, T* buffer, const T* data, int size)
{
    if (!count)
        return HV_STATUS_BAD_ARGUMENT;
    if (!buffer) {
        *count = size;
        return HV_STATUS_OK;
    }
    if (*count < 0)
        return HV_STATUS_BAD_ARGUMENT;
    const int n = *count < size ? *count : size;
    for (int i = 0; i < n; ++i)
        buffer[i] = data[i];
    *count = n;
    return HV_STATUS_OK;
}

// Events ------------------------------------------------------------------------------------------

// Delivers device-lost events to the registered observers on its own thread, one callback at a
// time and with no library lock held.
class EventHub {
public:
    ~EventHub();
    void Start();
    // Drops pending events and every observer, then joins the thread.
    void Stop();
    int Register(Halvoren::IHVEventObserver* observer);
    // Returns once no callback of `observer` runs (at once when called from such a callback).
    int Unregister(Halvoren::IHVEventObserver* observer);
    // Queues a device-lost event; dropped when the hub is not running.
    void Post(uint32_t deviceId);
    // Returns once every event posted before the call has been delivered or dropped.
    void Flush();

private:
    void Run();

    std::mutex m_mutex;                // guards everything below
    std::condition_variable m_wakeCv;  // the event thread waits for work
    std::condition_variable m_doneCv;  // Flush and Unregister wait for progress
    std::deque<uint32_t> m_queue;
    uint64_t m_posted = 0;
    uint64_t m_finished = 0;
    bool m_running = false;
    bool m_stop = false;
    std::vector<Halvoren::IHVEventObserver*> m_observers;
    Halvoren::IHVEventObserver* m_busyObserver = nullptr;
    std::thread m_thread;
    std::thread::id m_threadId;
};

// Faults and call log (SimCallLog.cpp) ------------------------------------------------------------

class FaultTable {
public:
    void FailNext(const char* function, uint32_t id, int times, int code);
    void FailAlways(const char* function, uint32_t id, int code);
    void FailChunk(const char* function, uint32_t id, uint32_t offset, int times, int code);
    // Clears every fault and releases every hold.
    void Clear();
    // True (with the status) when an injected fault applies to this call; a "next" fault is
    // used up by it.
    bool Take(const char* function, uint32_t id, int* code);
    // The same for the chunk faults of an upload chunk at `offset`.
    bool TakeChunk(const char* function, uint32_t id, uint32_t offset, int* code);
    // Holds: a held function's calls wait in WaitWhileHeld until the hold is released.
    void Hold(const char* function, bool hold);
    void WaitWhileHeld(const char* function);
    // Full disk: each file the library writes takes at most this many bytes (negative: no limit).
    void LimitFileWrites(long long bytes) { m_writeLimit = bytes < 0 ? -1 : bytes; }
    long long FileWriteLimit() const { return m_writeLimit.load(); }
    // The temporary file of a failed write cannot be removed (a folder made read-only).
    void FailTemporaryRemoval(bool fail) { m_failTempRemoval = fail; }
    bool TemporaryRemovalFails() const { return m_failTempRemoval.load(); }

private:
    struct Fault {
        std::string function;
        uint32_t id = 0;
        int remaining = 0;  // -1: always
        int code = 0;
    };
    struct ChunkFault {
        std::string function;
        uint32_t id = 0;
        uint32_t offset = 0;
        int remaining = 0;
        int code = 0;
    };
    std::atomic<bool> m_any{false};  // lets the frame path skip the lock when no fault is set
    std::mutex m_mutex;              // guards m_faults, m_chunkFaults and m_held
    std::vector<Fault> m_faults;
    std::vector<ChunkFault> m_chunkFaults;
    std::vector<std::string> m_held;
    std::condition_variable m_released;
    std::atomic<long long> m_writeLimit{-1};  // bytes per written file; -1: no limit
    std::atomic<bool> m_failTempRemoval{false};
};

class CallLog {
public:
    void Add(std::string line);
    void Clear();
    std::string Text() const;  // every line followed by '\n'

private:
    static constexpr size_t kMaxLines = 100000;  // oldest lines go first
    mutable std::mutex m_mutex;                  // guards m_lines
    std::deque<std::string> m_lines;
};

// The library ---------------------------------------------------------------------------------------

class Library {
public:
    static Library& Instance();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Every export but InitSDK and UnInitSDK holds the gate shared for its whole duration, so
    // UnInitSDK never tears down what a running call uses.
    std::shared_lock<std::shared_mutex> EnterShared() { return std::shared_lock(m_gate); }
    bool Initialised() const { return m_initialised.load(); }

    int Init();
    int UnInit();

    // The device with `id`, lost or not; null when the table has none.
    std::shared_ptr<Device> Find(uint32_t id);
    std::vector<std::shared_ptr<Device>> Devices();
    // Replaces the device table; devices that leave it (or whose description changes) are stopped and
    // closed without events.
    int SetDevices(const std::vector<HvSimDeviceDesc>& descs);
    void Reset();

    // Seconds on the steady clock since the library was created: the scene's time.
    double SceneTime() const;

    EventHub events;
    FaultTable faults;
    CallLog log;
    std::atomic<int> syncMode{0};
    std::atomic<bool> ntpRunning{false};
    std::atomic<uint64_t> seed{kDefaultSeed};
    std::atomic<bool> logFrameCalls{false};

    static constexpr uint64_t kDefaultSeed = 20240611;

private:
    Library();
    void ReplaceTable(std::vector<std::shared_ptr<Device>> devices);
    void ShutdownDevices(bool freeFrames);

    std::mutex m_lifeOpMutex;  // one InitSDK / UnInitSDK at a time
    std::shared_mutex m_gate;  // see EnterShared
    int m_initCount = 0;       // guarded by m_gate (exclusive)
    std::atomic<bool> m_initialised{false};

    std::mutex m_tableMutex;  // guards the three members below
    std::vector<std::shared_ptr<Device>> m_devices;
    // Devices that left the table while a frame record of theirs may still be in a caller's
    // hands; freed by UnInitSDK.
    std::vector<std::shared_ptr<Device>> m_retired;
    bool m_tableFromEnvPending = true;  // HALVOREN_SIM_CONFIG not yet applied

    const std::chrono::steady_clock::time_point m_epoch;
};

// Export prologue ---------------------------------------------------------------------------------

enum class CallKind {
    NeedsInit,  // fails with HV_STATUS_NOT_INITIALISED before InitSDK
    AnyTime,    // GetSDKVersion
    Lifecycle,  // InitSDK, UnInitSDK: no gate, they take it themselves
};

// Logs the call (frame calls only while frame-call logging is on), applies an injected fault and
// checks initialisation. Holds the gate shared until it is destroyed.
class ExportCall {
public:
    explicit ExportCall(const char* function, bool frameCall = false);
    ExportCall& Id(uint32_t id);
    ExportCall& Arg(long long value);
    ExportCall& Arg(bool value) { return Arg(static_cast<long long>(value ? 1 : 0)); }
    ExportCall& Arg(int value) { return Arg(static_cast<long long>(value)); }
    ExportCall& Arg(uint32_t value) { return Arg(static_cast<long long>(value)); }
    ExportCall& Real(float value);
    ExportCall& Text(const char* text);
    int Begin(CallKind kind = CallKind::NeedsInit);
    // Whether Begin's status came from an injected fault.
    bool Faulted() const { return m_faulted; }
    // Lets UnInitSDK proceed while this call waits (for an observer callback or for events).
    void ReleaseGate()
    {
        if (m_gate.owns_lock())
            m_gate.unlock();
    }

private:
    Library& m_lib;
    const char* m_function;
    bool m_logging;
    uint32_t m_id = 0;
    bool m_faulted = false;
    std::string m_line;
    std::shared_lock<std::shared_mutex> m_gate;
};

// Runs fn(device, state) under the device's state lock when the device is present (else
// HV_STATUS_UNKNOWN_DEVICE) and, if `needOpen`, open (else HV_STATUS_NOT_OPEN).
template <class F>
int WithDevice(uint32_t id, bool needOpen, F&& fn)
{
    std::shared_ptr<Device> device = Library::Instance().Find(id);
    if (!device)
        return HV_STATUS_UNKNOWN_DEVICE;
    std::lock_guard<std::mutex> lock(device->stateMutex);
    if (device->state.lost)
        return HV_STATUS_UNKNOWN_DEVICE;
    if (needOpen && !device->state.open)
        return HV_STATUS_NOT_OPEN;
    return fn(*device, device->state);
}

}  // namespace hvsim
