// Start, change and stop of streams, the acquisition task and the replay of an imported
// configuration.
//
// Each streaming device has one acquisition task on the controller's own thread pool, which
// grows by a thread whenever a device starts while all threads are busy. The tasks therefore
// never occupy Qt's global pool, where the open-all task and the uploads run.
#include "DeviceControl.h"

#include "DeviceControlState.h"
#include "LogEvent.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kParamPause(100);
constexpr std::chrono::milliseconds kAcquirePause(1);

// A running QtConcurrent task cannot be waited for with a bound, so its state is polled.
bool WaitForTask(const QFuture<void>& future, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!future.isFinished()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A filter parameter as a log line shows it: shortest form, locale-independent.
std::string FormatValue(float value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// The stream types that replay a pending configuration: those that carry depth.
bool ReplaysConfiguration(StreamType type)
{
    switch (type) {
    case STREAM_DEPTH:
    case STREAM_DEPTHIR:
    case STREAM_DEPTHRGB:
    case STREAM_DEPTHIRRGB:
    case STREAM_RGBD: return true;
    default: return false;
    }
}

}  // namespace

ErrorCode DeviceControl::StartStreaming(uint32_t nDeviceId, StreamType type)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    const int sdkType = ToSdkStreamType(type);
    if (sdkType == 0)
        return EC_INVALID_STREAM_TYPE;
    // A task told to stop (a stop that timed out, a lost device) must have ended first: one
    // device never has two tasks writing its frame set.
    if (!AwaitStoppedTask(nDeviceId))
        return EC_FAILED;

    const auto before = std::chrono::steady_clock::now();
    const int result = ::StartStreaming(nDeviceId, sdkType);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - before);
    LOG_DEBUG << "StartStreaming time:" << static_cast<unsigned long long>(elapsed.count());
    if (result != 0)
        return EC_FAILED;

    // The frame handler works by the recorded type, so it must be the type the camera now
    // streams, also when a device is started again without a stop.
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_devices->mapStreamType[nDeviceId] = type;
        m_devices->setRgbdSizeReported.erase(nDeviceId);
    }
    if (!UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.eStreamType = type; }))
        return EC_SUCCESS;

    RereadIntegralTime(nDeviceId);
    if (ReplaysConfiguration(type))
        ReplayConfiguration(nDeviceId);

    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        if (IsRunningTaskLocked(nDeviceId))
            return EC_SUCCESS;  // the running task goes on
    }
    // The device was lost meanwhile and its task told to stop.
    if (!AwaitStoppedTask(nDeviceId))
        return EC_FAILED;

    auto stopFlag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    m_devices->mapStopFlag[nDeviceId] = stopFlag;
    // Every task that has not ended holds a thread, a stopped one that is late included.
    const int running = static_cast<int>(
        std::count_if(m_devices->mapFuture.begin(), m_devices->mapFuture.end(),
                      [](const auto& entry) { return !entry.second.isFinished(); }));
    if (m_acquisitionPool->maxThreadCount() < running + 1)
        m_acquisitionPool->setMaxThreadCount(running + 1);
    m_devices->mapFuture[nDeviceId] =
        QtConcurrent::run(m_acquisitionPool.get(),
                          [this, nDeviceId, stopFlag] { AcquireFrames(nDeviceId, stopFlag); });
    return EC_SUCCESS;
}

ErrorCode DeviceControl::ChangeStreaming(uint32_t nDeviceId, StreamType type)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    const int sdkType = ToSdkStreamType(type);
    if (sdkType == 0)
        return EC_INVALID_STREAM_TYPE;
    if (::ChangeStreaming(nDeviceId, sdkType) != 0)
        return EC_FAILED;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_devices->mapStreamType[nDeviceId] = type;
        m_devices->setRgbdSizeReported.erase(nDeviceId);
    }
    if (!UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.eStreamType = type; }))
        return EC_SUCCESS;
    RereadIntegralTime(nDeviceId);
    return EC_SUCCESS;
}

ErrorCode DeviceControl::StopStreaming(uint32_t nDeviceId)
{
    if (nDeviceId == 0)
        return EC_INVALID_DEVICE;
    QFuture<void> task;
    bool hasTask = false;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        auto future = m_devices->mapFuture.find(nDeviceId);
        if (future != m_devices->mapFuture.end()) {
            auto flag = m_devices->mapStopFlag.find(nDeviceId);
            if (flag != m_devices->mapStopFlag.end() && flag->second)
                flag->second->store(true);
            task = future->second;
            hasTask = true;
        }
    }
    // Once the stop returns, the device's frames are no longer fetched or handed out. A task that
    // is late (an observer blocked) stays the device's, told to stop and counted, until it ends;
    // the stream is left as it is and the stop reports the failure, so that nobody takes the
    // device for stopped while its frames may still be handed out.
    if (hasTask) {
        if (!WaitForTask(task, m_nTaskStopTimeoutMs)) {
            LOG_ERROR << "Device_" << nDeviceId << " acquisition task did not stop within "
                      << m_nTaskStopTimeoutMs << " ms; the stream is not stopped";
            return EC_FAILED;
        }
        ForgetTask(nDeviceId, task);
    }

    if (::StopStreaming(nDeviceId) != 0)
        return EC_FAILED;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    auto param = m_devices->mapDeviceParam.find(nDeviceId);
    if (param != m_devices->mapDeviceParam.end())
        param->second.eStreamType = STREAM_NONE;
    m_devices->mapStreamType.erase(nDeviceId);
    return EC_SUCCESS;
}

void DeviceControl::StopAllStreams()
{
    if (!StopAllTasks(m_nTaskStopTimeoutMs))
        LOG_ERROR << "acquisition tasks did not stop within " << m_nTaskStopTimeoutMs << " ms";
}

bool DeviceControl::StopAllTasks(int nTimeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        for (auto& entry : m_devices->mapStopFlag) {
            if (entry.second)
                entry.second->store(true);
        }
    }
    const bool ended = m_acquisitionPool->waitForDone(nTimeoutMs);
    // The tasks that ended are forgotten; a late one stays, told to stop, until it ends.
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    for (auto it = m_devices->mapFuture.begin(); it != m_devices->mapFuture.end();) {
        if (ended || it->second.isFinished())
            it = m_devices->mapFuture.erase(it);
        else
            ++it;
    }
    return ended;
}

bool DeviceControl::IsRunningTaskLocked(uint32_t nDeviceId) const
{
    auto future = m_devices->mapFuture.find(nDeviceId);
    if (future == m_devices->mapFuture.end() || future->second.isFinished())
        return false;
    auto flag = m_devices->mapStopFlag.find(nDeviceId);
    return !(flag != m_devices->mapStopFlag.end() && flag->second && flag->second->load());
}

bool DeviceControl::AwaitStoppedTask(uint32_t nDeviceId)
{
    QFuture<void> task;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        auto future = m_devices->mapFuture.find(nDeviceId);
        if (future == m_devices->mapFuture.end() || IsRunningTaskLocked(nDeviceId))
            return true;
        task = future->second;
    }
    if (!WaitForTask(task, m_nTaskStopTimeoutMs)) {
        LOG_ERROR << "Device_" << nDeviceId << " acquisition task did not stop within "
                  << m_nTaskStopTimeoutMs << " ms; no second task is started beside it";
        return false;
    }
    ForgetTask(nDeviceId, task);
    return true;
}

void DeviceControl::ForgetTask(uint32_t nDeviceId, const QFuture<void>& task)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    auto future = m_devices->mapFuture.find(nDeviceId);
    if (future != m_devices->mapFuture.end() && future->second == task)
        m_devices->mapFuture.erase(future);
}

void DeviceControl::AcquireFrames(uint32_t nDeviceId, std::shared_ptr<std::atomic<bool>> pStopFlag)
{
    while (!pStopFlag->load()) {
        SdkFrameData* frame = nullptr;
        if (::GetLastFrameData(nDeviceId, &frame) == 0 && frame)
            ProcessFrameData(nDeviceId, frame);
        if (pStopFlag->load())
            return;
        std::this_thread::sleep_for(kAcquirePause);
    }
}

void DeviceControl::RereadIntegralTime(uint32_t nDeviceId)
{
    // The camera settles its integration time after a stream change; read it back afterwards.
    DeviceParam probe;
    probe.devInfo.nId = nDeviceId;
    std::this_thread::sleep_for(kParamPause);
    UpdateDeviceParam(nDeviceId,
                      [&](DeviceParam& p) { probe.mapCurrentResolution = p.mapCurrentResolution; });
    if (ReadIntegralTimeRange(probe) == EC_SUCCESS) {
        UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
            p.nIntegralTimeMin = probe.nIntegralTimeMin;
            p.nIntegralTimeMax = probe.nIntegralTimeMax;
        });
    }
    std::this_thread::sleep_for(kParamPause);
    if (ReadIntegralTime(probe) == EC_SUCCESS)
        UpdateDeviceParam(nDeviceId,
                          [&](DeviceParam& p) { p.nIntegralTime = probe.nIntegralTime; });
}

void DeviceControl::ReplayConfiguration(uint32_t nDeviceId)
{
    SdkConfiguration config = SdkConfigurationDefault();
    bool pending = false;
    bool filterListGiven = false;
    bool frameRateEnabled = false;
    UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) {
        config = p.sdkConfig;
        pending = p.bConfigPending;
        filterListGiven = p.bConfigFilterListGiven;
        frameRateEnabled = p.bFrameRateEnabled;
    });
    if (!pending)
        return;

    // The import checked the block against the camera, yet the camera may still refuse a call
    // (a resolution chosen since, a fault): each refusal is logged, and the rest is replayed.
    auto logRefusal = [nDeviceId](const std::string& call, int result) {
        if (result != 0)
            LOG_ERROR << "Device_" << nDeviceId << " replay of the imported configuration: " << call
                      << " refused (result " << result << ")";
    };
    const int32_t integralTime = config.nIntegralTime;
    const int32_t frameRate = config.nFrameRate;
    const int32_t filterCount = config.nFilterCount;
    if (integralTime > 0)
        logRefusal("SetIntegralTime " + std::to_string(integralTime),
                   SetIntegralTime(nDeviceId, integralTime));
    if (frameRateEnabled && frameRate > 0)
        logRefusal("SetFrameRate " + std::to_string(frameRate), SetFrameRate(nDeviceId, frameRate));
    // A file's list, an empty one too, becomes the chain; a file without one leaves the chain.
    if (filterCount > 0 || filterListGiven) {
        UpdateDeviceParam(nDeviceId, [](DeviceParam& p) { p.vecFilterList.clear(); });
        logRefusal("ClearFilter", ::ClearFilter(nDeviceId));
        // The block is packed: its floats sit at unaligned offsets and are copied out before use;
        // the counts come from a file and are held to what the block can hold.
        const auto* block = reinterpret_cast<const uint8_t*>(&config);
        const int32_t entries = std::min<int32_t>(filterCount, 10);
        for (int32_t i = 0; i < entries; ++i) {
            const uint8_t* entry =
                block + offsetof(SdkConfiguration, filters) + sizeof(SdkFilterEntry) * i;
            uint32_t filterType = 0;
            int32_t paramCount = 0;
            float params[10] = {};
            std::memcpy(&filterType, entry + offsetof(SdkFilterEntry, nFilterType),
                        sizeof(filterType));
            std::memcpy(&paramCount, entry + offsetof(SdkFilterEntry, nParamCount),
                        sizeof(paramCount));
            std::memcpy(params, entry + offsetof(SdkFilterEntry, fParams), sizeof(params));
            paramCount = std::clamp<int32_t>(paramCount, 0, 10);
            const int type = static_cast<int>(filterType);
            UpdateDeviceParam(nDeviceId, [&](DeviceParam& p) { p.vecFilterList.push_back(type); });
            logRefusal("AddFilter " + std::to_string(type), ::AddFilter(nDeviceId, type));
            // An entry without parameters (as a filter without any is exported) leaves the
            // camera's own; the camera takes a filter's parameters only all at once.
            if (paramCount == 0)
                continue;
            std::string values;
            for (int32_t k = 0; k < paramCount; ++k)
                values += " " + FormatValue(params[k]);
            logRefusal("SetFilterParam " + std::to_string(type) + " with" + values,
                       SetFilterParam(nDeviceId, type, paramCount, params, true));
        }
    }
    UpdateDeviceParam(nDeviceId, [](DeviceParam& p) { p.bConfigPending = false; });
}

bool DeviceControl::IsAcquiring(uint32_t nDeviceId) const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    auto future = m_devices->mapFuture.find(nDeviceId);
    return future != m_devices->mapFuture.end() && !future->second.isFinished();
}
