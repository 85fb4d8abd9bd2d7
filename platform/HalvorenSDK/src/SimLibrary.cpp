/*
 * Runs the simulated library's shared machinery. EventHub queues device ids from Post and delivers
 * each as an HV_EVENT_DEVICE_LOST event to every registered observer on its own thread; Flush and
 * Unregister wait on that thread through counters and a condition variable. Library is the
 * process-wide singleton that owns the device table, the Init/UnInit count and a shared_mutex
 * gate: Init and UnInit take the gate exclusively, and exports hold it shared. ExportCall wraps
 * each export: it builds the call's log line, takes the shared gate, applies any injected fault,
 * then checks initialisation.
 */
#include "SimLibrary.h"
#include "SimYaml.h"

#if defined(__linux__)
#include <pthread.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace hvsim {

// EventHub ------------------------------------------------------------------------------------------

EventHub::~EventHub()
{
    // Does nothing for a hub that was never started or is already stopped.
    Stop();
}

void EventHub::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_stop = false;
    m_running = true;
    // Run takes m_mutex first thing, which is held here, so it cannot run before m_threadId is
    // set.
    m_thread = std::thread(&EventHub::Run, this);
    m_threadId = m_thread.get_id();
}

void EventHub::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stop = true;
        m_observers.clear();
        // The thread is moved out so it can be joined without the mutex, which Run needs in order
        // to see m_stop and to relock after a callback.
        thread = std::move(m_thread);
    }
    m_wakeCv.notify_all();
    if (thread.joinable()) {
        // An observer that shuts the library down from its own callback cannot wait for itself;
        // its thread ends as soon as the callback returns.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Events still queued count as finished, so a Flush waiting for them returns.
    m_finished += m_queue.size();
    m_queue.clear();
    m_running = false;
    m_threadId = std::thread::id();
    m_doneCv.notify_all();
}

int EventHub::Register(Halvoren::IHVEventObserver* observer)
{
    if (!observer)
        return HV_STATUS_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second registration of the same observer is ignored and still reports HV_STATUS_OK.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
    return HV_STATUS_OK;
}

int EventHub::Unregister(Halvoren::IHVEventObserver* observer)
{
    if (!observer)
        return HV_STATUS_BAD_ARGUMENT;
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end())
        return HV_STATUS_BAD_ARGUMENT;
    m_observers.erase(it);
    // Waits until the event thread is not inside this observer, so the caller may destroy it once
    // this returns. On the event thread itself the wait is skipped, because it would wait for
    // itself.
    if (std::this_thread::get_id() != m_threadId)
        m_doneCv.wait(lock, [&] { return m_busyObserver != observer; });
    return HV_STATUS_OK;
}

void EventHub::Post(uint32_t deviceId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Posts made before Start or after Stop are dropped and never enter m_posted, so Flush
        // does not wait for them.
        if (!m_running || m_stop)
            return;
        m_queue.push_back(deviceId);
        ++m_posted;
    }
    m_wakeCv.notify_all();
}

void EventHub::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (std::this_thread::get_id() == m_threadId)
        return;  // a callback waiting for its own delivery would never return
    // Waits only for events posted before this call. For example, with m_posted at 5 and
    // m_finished at 3, it returns after two more deliveries, or when the hub stops.
    const uint64_t target = m_posted;
    m_doneCv.wait(lock, [&] { return m_finished >= target || !m_running; });
}

void EventHub::Run()
{
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "hv-events");
#endif
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<Halvoren::IHVEventObserver*> targets;
    for (;;) {
        m_wakeCv.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        uint32_t deviceId = m_queue.front();
        m_queue.pop_front();
        // Iterates over a copy, so callbacks may register or unregister observers without
        // invalidating the loop.
        targets = m_observers;
        for (Halvoren::IHVEventObserver* observer : targets) {
            // An observer unregistered while an earlier one ran is not called any more.
            if (m_stop ||
                std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
                continue;
            m_busyObserver = observer;
            lock.unlock();
            // info.data points at this local copy, so it is valid only during OnEvent.
            uint32_t id = deviceId;
            SdkEventInfo info{};
            info.data = &id;
            try {
                observer->OnEvent(HV_EVENT_DEVICE_LOST, &info);
            } catch (...) {
                // An observer's exception must not end event delivery for everyone else.
            }
            lock.lock();
            m_busyObserver = nullptr;
            m_doneCv.notify_all();
        }
        // Counts events, not callbacks: one increment once every observer has seen the event.
        ++m_finished;
        m_doneCv.notify_all();
    }
}

// Library -------------------------------------------------------------------------------------------

Library& Library::Instance()
{
    static Library library;
    return library;
}

namespace {
// A camera library outlives its clients, as a loaded library does: built while this library is
// loaded, the instance is destroyed only after every static object of the program that was made
// later, such as a client's singleton that unregisters its observer in its destructor.
const bool g_instanceBuiltAtLoad = (Library::Instance(), true);
}  // namespace

Library::Library() : m_epoch(std::chrono::steady_clock::now())
{
    // Before any Init, the table holds the default devices.
    for (const HvSimDeviceDesc& desc : DefaultDevices())
        m_devices.push_back(std::make_shared<Device>(desc));
}

// A process that never called UnInitSDK still gets its threads stopped before exit.
Library::~Library()
{
    events.Stop();
    ShutdownDevices(true);
}

double Library::SceneTime() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
}

int Library::Init()
{
    // Serialises whole Init and UnInit calls. The gate is held only briefly, so exports are not
    // blocked while a config file loads.
    std::lock_guard<std::mutex> op(m_lifeOpMutex);
    {
        std::unique_lock<std::shared_mutex> gate(m_gate);
        // A nested Init only counts. Each one needs a matching UnInit.
        if (m_initCount > 0) {
            ++m_initCount;
            return HV_STATUS_OK;
        }
    }
    bool loadEnv = false;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        loadEnv = m_tableFromEnvPending;
    }
    // The environment file is read only while the pending flag is set. Reset sets it; SetDevices
    // and a completed Init clear it. On a load failure the flag stays set and the count stays 0,
    // so the next Init tries again.
    const char* path = loadEnv ? std::getenv("HALVOREN_SIM_CONFIG") : nullptr;
    if (path && *path) {
        std::vector<HvSimDeviceDesc> descs;
        std::string error;
        if (!LoadDeviceTableFile(path, &descs, &error)) {
            std::fprintf(stderr, "HalvorenSDK: HALVOREN_SIM_CONFIG %s: %s\n",
                         hvsim::Printable(path, hvsim::kPathBytesShown).c_str(), error.c_str());
            return HV_STATUS_IO;
        }
        std::vector<std::shared_ptr<Device>> devices;
        for (const HvSimDeviceDesc& desc : descs)
            devices.push_back(std::make_shared<Device>(desc));
        ReplaceTable(std::move(devices));
    }
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        m_tableFromEnvPending = false;
    }
    // Frame counters restart on each first Init.
    for (const std::shared_ptr<Device>& device : Devices())
        device->ResetFrameCount();
    try {
        events.Start();
    } catch (const std::exception&) {
        // If the event thread cannot start, the library stays uninitialised.
        return HV_STATUS_GENERAL;
    }
    std::unique_lock<std::shared_mutex> gate(m_gate);
    // Marked initialised only after the event thread runs, so no export sees an initialised
    // library without event delivery.
    m_initCount = 1;
    m_initialised = true;
    return HV_STATUS_OK;
}

int Library::UnInit()
{
    std::lock_guard<std::mutex> op(m_lifeOpMutex);
    {
        std::unique_lock<std::shared_mutex> gate(m_gate);
        if (m_initCount == 0)
            return HV_STATUS_NOT_INITIALISED;
        // Only the last UnInit shuts anything down.
        if (--m_initCount > 0)
            return HV_STATUS_OK;
        m_initialised = false;
    }
    // The event thread goes first and without the gate held: an observer still running may call
    // an export, which then fails with HV_STATUS_NOT_INITIALISED instead of deadlocking.
    events.Stop();
    // Taking the gate exclusively waits for exports still holding it shared before devices shut
    // down.
    std::unique_lock<std::shared_mutex> gate(m_gate);
    ShutdownDevices(true);
    return HV_STATUS_OK;
}

void Library::ShutdownDevices(bool freeFrames)
{
    std::vector<std::shared_ptr<Device>> devices;
    std::vector<std::shared_ptr<Device>> retired;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        // The lists are copied under the table mutex and shut down outside it, each under its own
        // controlMutex. m_retired is emptied in the same step.
        devices = m_devices;
        retired.swap(m_retired);
    }
    for (const std::shared_ptr<Device>& device : devices) {
        std::lock_guard<std::mutex> control(device->controlMutex);
        device->Shutdown();
        if (freeFrames)
            device->FreeFrames();
    }
    for (const std::shared_ptr<Device>& device : retired)
        device->FreeFrames();
}

std::shared_ptr<Device> Library::Find(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (const std::shared_ptr<Device>& device : m_devices)
        if (device->Id() == id)
            return device;
    return nullptr;
}

std::vector<std::shared_ptr<Device>> Library::Devices()
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    return m_devices;
}

// Installs a new table. Devices that leave it stop; while the library is initialised a frame
// record of theirs may still be in a caller's hands, so they are kept until UnInitSDK.
void Library::ReplaceTable(std::vector<std::shared_ptr<Device>> devices)
{
    std::vector<std::shared_ptr<Device>> removed;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        // Devices are matched by pointer, so a device kept by SetDevices is not stopped.
        for (const std::shared_ptr<Device>& old : m_devices)
            if (std::find(devices.begin(), devices.end(), old) == devices.end())
                removed.push_back(old);
        m_devices = std::move(devices);
    }
    for (const std::shared_ptr<Device>& device : removed) {
        std::lock_guard<std::mutex> control(device->controlMutex);
        device->Shutdown();
    }
    std::lock_guard<std::mutex> lock(m_tableMutex);
    // When the library is not initialised, removed devices are not retired; this function's
    // references to them end on return.
    if (m_initialised)
        m_retired.insert(m_retired.end(), removed.begin(), removed.end());
}

int Library::SetDevices(const std::vector<HvSimDeviceDesc>& descs)
{
    std::vector<std::shared_ptr<Device>> current = Devices();
    std::vector<std::shared_ptr<Device>> next;
    for (const HvSimDeviceDesc& desc : descs) {
        std::shared_ptr<Device> keep;
        for (const std::shared_ptr<Device>& device : current)
            if (DescEqual(device->desc, desc))
                keep = device;
        next.push_back(keep ? keep : std::make_shared<Device>(desc));
    }
    ReplaceTable(std::move(next));
    std::lock_guard<std::mutex> lock(m_tableMutex);
    // An explicit table takes precedence over the environment file at the next Init.
    m_tableFromEnvPending = false;
    return HV_STATUS_OK;
}

void Library::Reset()
{
    std::vector<std::shared_ptr<Device>> fresh;
    for (const HvSimDeviceDesc& desc : DefaultDevices())
        fresh.push_back(std::make_shared<Device>(desc));
    ReplaceTable(std::move(fresh));
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        m_tableFromEnvPending = true;
    }
    // Also restores faults, log, seed and the sync, NTP and frame-logging switches to their
    // defaults.
    faults.Clear();
    log.Clear();
    seed = kDefaultSeed;
    syncMode = 0;
    ntpRunning = false;
    logFrameCalls = false;
}

// ExportCall ----------------------------------------------------------------------------------------

ExportCall::ExportCall(const char* function, bool frameCall)
    : m_lib(Library::Instance()),
      m_function(function),
      m_logging(!frameCall || m_lib.logFrameCalls.load())
{
    // Frame calls are logged only if logFrameCalls was set when the call began.
    if (m_logging)
        m_line = function;
}

ExportCall& ExportCall::Id(uint32_t id)
{
    m_id = id;
    if (m_logging) {
        m_line += ' ';
        AppendNumber(m_line, static_cast<unsigned long long>(id));
    }
    return *this;
}

ExportCall& ExportCall::Arg(long long value)
{
    if (m_logging) {
        m_line += ' ';
        AppendNumber(m_line, value);
    }
    return *this;
}

ExportCall& ExportCall::Real(float value)
{
    if (m_logging) {
        m_line += ' ';
        AppendFloat(m_line, value);
    }
    return *this;
}

ExportCall& ExportCall::Text(const char* text)
{
    if (m_logging) {
        m_line += ' ';
        // One call, one line: a path with a line break still logs on one line.
        for (size_t i = 0; text && text[i] && i < 1024; ++i)
            m_line += (text[i] == '\n' || text[i] == '\r') ? '?' : text[i];
    }
    return *this;
}

int ExportCall::Begin(CallKind kind)
{
    // The line is logged before the gate and fault checks, so calls that fail still appear in the
    // log.
    if (m_logging)
        m_lib.log.Add(std::move(m_line));
    if (kind != CallKind::Lifecycle)
        m_gate = m_lib.EnterShared();
    int code = 0;
    // An injected fault wins over the initialisation check, so it fires even on an uninitialised
    // library.
    if (m_lib.faults.Take(m_function, m_id, &code)) {
        m_faulted = true;
        return code;
    }
    // Only NeedsInit calls are refused before Init. Other kinds pass through.
    if (kind == CallKind::NeedsInit && !m_lib.Initialised())
        return HV_STATUS_NOT_INITIALISED;
    return HV_STATUS_OK;
}

}  // namespace hvsim
