// DeviceControl: the process-wide camera controller, the only code that calls the camera library.
//
// It discovers, opens, configures and streams cameras, runs one acquisition task per streaming
// device, turns every frame into the device's FrameSet for the registered observers (its
// FrameDataCenter base) and queues frame files on its writer pool.
//
// Source files, by concern:
//   DeviceControl.cpp            lifecycle, discovery, opening, closing, lost-device event, readers
//   DeviceControlParam.cpp       parameter setters
//   DeviceControlMaintenance.cpp firmware and AI model upload, IP, configuration files, trigger, sync
//   DeviceControlStream.cpp      start, change and stop of streams, the acquisition task, replay
//   DeviceControlFrame.cpp       ProcessFrameData
//   DeviceControlSave.cpp        save requests, the save step, the frame-file queue operations
//
// Threads that enter the controller
// - the GUI thread: everything not listed below;
// - the discovery task (waited for by the GUI thread): FindDevice;
// - the open-all task on Qt's global pool: OpenDevice (which calls SetFilterParam);
// - upload tasks on Qt's global pool: UpdateFirmwareFile, UpdateAIModelFile;
// - the camera library's event thread: OnEvent, which emits sig_device_state from that thread
//   (receivers connect queued);
// - the acquisition tasks, one per streaming device, each on a thread of the controller's own
//   acquisition pool (never Qt's global pool, so a streaming device cannot keep another device,
//   the open-all task or an upload from running): AcquireFrames and ProcessFrameData.
//
// Locks (take them in this order; never the other way round)
//   m_mappingMutex -> m_deviceMutex
//   m_saveMutex    -> m_deviceMutex
//   FrameDataCenter's mutex -> m_deviceMutex (an observer may read a record while dispatched to)
// m_deviceMutex guards the device maps (m_devices) and is held only for the look-up or update
// itself: never across a camera-library call, a pause, a wait for a task, or a signal emission.
//
// The maps, the frame handler's buffers and the save requests are the controller's own: they are
// declared in Internal/DeviceControlState.h, which only the controller's source files include.
//
// Lifetime: GetInstance builds the controller on first use (library initialised, observer
// registered); process exit destroys it: every acquisition task is told to stop and waited for,
// then the frame buffers are released, the observer unregistered and the library uninitialised,
// and last the writer pool joins its threads.
#pragma once

#include "DeviceParam.h"
#include "FrameDataCenter.h"
#include "FrameFileSink.h"
#include "HalvorenSDK.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThreadPool;
template <typename T>
class ThreadPool;        // frame-file writer pool (ThreadPool.h), ThreadPool<FrameSaveTask>(4)
class FrameSaveTask;     // the pool's task: one frame file (FrameSaveTask.h)
struct FrameSaveRecord;  // one frame file to write (FrameSaveRecord.h)
// The controller's own state (Internal/DeviceControlState.h).
struct DeviceOutputBuffers;
struct FrameParamSnapshot;
struct DeviceMaps;
struct SaveState;

// Product groups a save request asks for (bits of StartSaveFrames' mask).
using SaveFrameMask = uint8_t;
enum SaveFrameMaskBit : uint8_t {
    SAVE_MASK_DEPTH_IMAGE = 1,
    SAVE_MASK_DEPTH_POINTCLOUD = 2,
    SAVE_MASK_IR = 4,
    SAVE_MASK_RGB = 8,
    SAVE_MASK_RGBD_IMAGE = 16,
    SAVE_MASK_RGBD_POINTCLOUD = 32,
    SAVE_MASK_RGBD_RGB = 64,
};

class DeviceControl : public QObject,
                      public FrameDataCenter,
                      public FrameFileSink,
                      public Halvoren::IHVEventObserver {
    Q_OBJECT

public:
    // The process-wide controller, built on first use (thread-safe).
    static DeviceControl* GetInstance();
    // Test-only: destroys the process-wide controller exactly as process exit does; the next
    // GetInstance builds a fresh one. No other thread may use the controller meanwhile.
    static void ResetForTests();

    ~DeviceControl() override;
    DeviceControl(const DeviceControl&) = delete;
    DeviceControl& operator=(const DeviceControl&) = delete;

    // Turns one library frame into the device's FrameSet and dispatches it (DeviceControlFrame.cpp).
    // Called by the device's acquisition task on its thread; `pFrame` belongs to the library and
    // is read during the call only. A subclass that overrides it calls StopAllStreams in its own
    // destructor, before its overriding object goes away.
    virtual void ProcessFrameData(uint32_t nDeviceId, const SdkFrameData* pFrame);

    // Library event observer: event 2 (device lost) drops the device's records, tells its
    // acquisition task to stop and emits sig_device_state(id, false). Library thread.
    void OnEvent(unsigned int eventType, SdkEventInfo* info) override;

    // Lifecycle, discovery, opening ----------------------------------------------------------
    int GetSDKVersion(std::string& strVersion);
    // Clears the previous discovery, then appends every found device to `list` (not cleared).
    ErrorCode FindDevice(std::vector<DeviceInfo>& list);
    void GetDeviceList(std::vector<DeviceInfo>& list);
    // Opens a found device and reads its record; a success replaces any earlier record.
    ErrorCode OpenDevice(uint32_t nDeviceId);
    ErrorCode CloseDevice(uint32_t nDeviceId, bool bSignal);
    ErrorCode GetDeviceParam(uint32_t nDeviceId, DeviceParam& param);
    // The library's stream type of the device; for id 0 the first streaming listed device's.
    StreamType GetCurrentStreamType(uint32_t nDeviceId);

    static int32_t ToDeviceType(int32_t sdkType);
    static int32_t ToSdkDeviceType(int32_t type);
    static int ToSdkStreamType(int type);  // 0 when the type has no library value
    static void ResolutionToSize(ResolutionInfo& resolution);

    // Readers: each fills fields of `param` for param.devInfo.nId. 12 for id 0 (not checked by
    // ReadSupportFrameTypes), 1 when the library fails, otherwise 0.
    int ReadDeviceSN(DeviceParam& param);
    int ReadDeviceHWVersion(DeviceParam& param);
    int ReadSupportFrameTypes(DeviceParam& param);
    int ReadSupportResolution(uint32_t nDeviceId, int nKind, std::vector<ResolutionInfo>& list);
    int ReadFilter(DeviceParam& param);
    int ReadHaveHardWareFilterMode(DeviceParam& param);
    int ReadHardWareFilterMode(DeviceParam& param);
    int ReadFilterList(DeviceParam& param);
    int ReadFilterParams(DeviceParam& param);
    int ReadMirror(DeviceParam& param);
    int ReadFlip(DeviceParam& param);
    int ReadDistanceMeasureRange(DeviceParam& param);
    int ReadDistanceUserRange(DeviceParam& param);
    int ReadFrameRateEnabled(DeviceParam& param);
    int ReadFrameRate(DeviceParam& param);
    int ReadTriggerMode(DeviceParam& param);
    int ReadIntegralTimeRange(DeviceParam& param);
    int ReadIntegralTime(DeviceParam& param);

    // Parameters (DeviceControlParam.cpp). The record changes only when the library accepted.
    ErrorCode SetHardWareFilterMode(uint32_t nDeviceId, bool bOn);
    ErrorCode SetMirror(uint32_t nDeviceId, bool bOn);
    ErrorCode SetFlip(uint32_t nDeviceId, bool bOn);
    ErrorCode SetIntegralTime(uint32_t nDeviceId, int nTime);
    ErrorCode SetDistanceUserRange(uint32_t nDeviceId, int nMin, int nMax);
    ErrorCode SetFrameRate(uint32_t nDeviceId, int nFps);
    ErrorCode SetFilter(uint32_t nDeviceId, bool bOn);
    // nKind: 1 depth, 3 IR, 4 RGB (sent to the camera), 5 RGB-D output size (record only).
    ErrorCode SetFrameResolution(uint32_t nDeviceId, int nKind, const ResolutionInfo* pResolution);
    ErrorCode SetUndistort(uint32_t nDeviceId, bool bOn);
    ErrorCode SetPointCloudUndistort(uint32_t nDeviceId, bool bOn);
    ErrorCode SetMappingMode(uint32_t nDeviceId, bool bOn);
    ErrorCode SetSwitchState(uint32_t nDeviceId, int nKey, bool bOn);
    int AddOrDeleteFilter(uint32_t nDeviceId, int nIndex, int nType, bool bAdd);
    // Caches the values when bUpdateCache and the device has a record; never creates a record.
    ErrorCode SetFilterParam(uint32_t nDeviceId, int nType, int nCount, const float* pValues,
                             bool bUpdateCache);

    // Maintenance and configuration (DeviceControlMaintenance.cpp). Wrappers return 0 or 1.
    int UpdateFirmwareFileCount(uint32_t nDeviceId, int nCount);
    int UpdateFirmwareFileInfo(uint32_t nDeviceId, int nIndex, uint32_t nSize, const uint8_t* pMd5,
                               const std::string& strName);
    int UpdateFirmwareFile(uint32_t nDeviceId, uint32_t nOffset, const uint8_t* pData,
                           uint32_t nLength);
    int UpdateFirmwareFileSingleCompleted(uint32_t nDeviceId);
    int UpdateFirmwareFileExecute(uint32_t nDeviceId);
    int ChangeDeviceIP(uint32_t nDeviceId, uint32_t nAddress);
    int UpdateAIModelFileInfo(uint32_t nDeviceId, int nIndex, int nType, const void* pData,
                              float fNms, float fBox);
    int UpdateAILabelInfo(uint32_t nDeviceId, const uint8_t* pData, uint32_t nLength);
    int UpdateAIModelFile(uint32_t nDeviceId, uint32_t nOffset, const uint8_t* pData,
                          uint32_t nLength);
    int UpdateAIModelFileCompleted(uint32_t nDeviceId);
    // Paths are zero-terminated UTF-8; nPathLength is their UTF-8 byte length. A file the
    // library refuses is logged and changes nothing (EC_FAILED); so is a file this camera cannot
    // take whole, checked against what the camera reports (its resolution lists, its integration
    // time range, whether its frame rate can be set) and the filters it is driven with, each
    // given with none or all of its parameters. Settings a file leaves out keep the camera's
    // values; a `filters` list, `[]` included, replaces the chain, no `filters` key keeps it.
    // The integration time, frame rate and filters wait for the next stream start with depth,
    // which logs every call the camera still refuses. A failed export is logged and leaves no
    // file.
    ErrorCode ImportConfiguration(uint32_t nDeviceId, int nPathLength, const char* pPath);
    int ExportConfiguration(uint32_t nDeviceId, int nPathLength, const char* pPath);
    ErrorCode SetTriggerMode(uint32_t nDeviceId, int nMode);
    int SendTriggerSignal(uint32_t nDeviceId);
    int SetSyncMode(int nMode);
    int GetSyncMode(int* pMode);
    int StartNTPServer();
    int StopNTPServer();

    // Streaming (DeviceControlStream.cpp). GUI thread.
    //
    // A device never has two acquisition tasks. A task told to stop that has not ended within the
    // bound (an observer blocked in OnFrameData) stays the device's task, counted among the
    // running ones, until it ends: meanwhile StartStreaming waits for it (bounded) and fails with
    // EC_FAILED, without a library call, when it is still running; StopStreaming fails the same
    // way and leaves the stream running. Each timeout is logged.
    ErrorCode StartStreaming(uint32_t nDeviceId, StreamType type);
    ErrorCode ChangeStreaming(uint32_t nDeviceId, StreamType type);
    // Tells the device's acquisition task to stop and waits for it (bounded), then stops the
    // library stream.
    ErrorCode StopStreaming(uint32_t nDeviceId);
    // Tells every acquisition task to stop and waits for them (bounded); no library call.
    void StopAllStreams();
    // The acquisition task of a device: fetches frames until its own stop flag is set.
    void AcquireFrames(uint32_t nDeviceId, std::shared_ptr<std::atomic<bool>> pStopFlag);

    // Saving (DeviceControlSave.cpp). GUI thread, except the queue operations: the controller is
    // the save step's FrameFileSink, which calls them on the acquisition threads with m_saveMutex
    // held.
    //
    // A request that has files to write gets a number (from 1, never reused), given through
    // `pRequestId` (0 when the request is refused or has nothing to write). When the request has
    // ended and each of its files has been written or has failed, sig_save_request_finished
    // reports it once, on the thread that finished it: connect queued.
    ErrorCode StartSaveFrames(uint32_t nDeviceId, SaveFrameMask mask,
                              quint64* pRequestId = nullptr);
    bool IsSaving(uint32_t nDeviceId);
    // Queued files are dropped unwritten; their requests are never reported.
    void StopThreadPool();
    void QueueRawFile(QString strPath, const uint16_t* pSamples, int32_t nCount,
                      const Tally& pTally) override;
    void QueuePngFile(QString strPath, const uint8_t* pRgb, int32_t nWidth, int32_t nHeight,
                      const Tally& pTally) override;
    void QueuePcdFile(QString strPath, const float* pPoints, int32_t nWidth, int32_t nHeight,
                      const Tally& pTally) override;
    void QueueSaveTask(FrameSaveRecord record);  // moved into the task, no second copy
    // Test seam: the directory whose configuration.ini save requests read; empty (the default)
    // means the application directory. GUI thread, like StartSaveFrames.
    void SetSaveConfigurationDir(const QString& strDir) { m_strSaveConfigDir = strDir; }

    // Ids of the last discovery, in discovery order; cleared and refilled by FindDevice only (a
    // lost or closed device stays). Written on the discovery task while the GUI thread waits.
    std::vector<uint32_t> m_vecDeviceId;

signals:
    void sig_device_state(int nDeviceId, bool bState);
    void sig_update_param_widget(DeviceParam param);
    // A save request (StartSaveFrames' number) has ended with every file handled: `nNotWritten`
    // files could not be written (each logged), meant for `failedFolders`. Emitted on a writer,
    // acquisition or the GUI thread.
    void sig_save_request_finished(quint64 nRequestId, int nNotWritten, QStringList failedFolders);

protected:
    // Builds the controller: writer pool, InitSDK, RegisterEventObserver. Tests may build their
    // own instance through a subclass instead of the process-wide one.
    DeviceControl();

    // Look-ups for the frame handler; each takes m_deviceMutex for the look-up only. Frame sets
    // and output buffers are never erased while the controller lives, so the pointers stay valid.
    FrameSet* AcquireFrameSet(uint32_t nDeviceId);
    DeviceOutputBuffers* AcquireOutputBuffers(uint32_t nDeviceId);
    bool GetRecordedStreamType(uint32_t nDeviceId, StreamType& type) const;
    // Whether the device has an acquisition task that has not ended.
    bool IsAcquiring(uint32_t nDeviceId) const;
    // Test seam: the bound of every wait for an acquisition task to end (5000 ms by default).
    void SetTaskStopTimeoutForTests(int nTimeoutMs) { m_nTaskStopTimeoutMs = nTimeoutMs; }
    // Also reports, once per start or change, an RGB-D stream with no RGB-D output size.
    FrameParamSnapshot GetFrameParams(uint32_t nDeviceId);

    // Runs fn(record) under m_deviceMutex; false (and fn not run) when the device has no record.
    bool UpdateDeviceParam(uint32_t nDeviceId, const std::function<void(DeviceParam&)>& fn);
    bool HasDeviceParam(uint32_t nDeviceId) const;

private:
    // Helpers of streaming.
    void RereadIntegralTime(uint32_t nDeviceId);
    void ReplayConfiguration(uint32_t nDeviceId);
    // Sets every stop flag and waits for every acquisition task; true when all ended in time.
    bool StopAllTasks(int nTimeoutMs);
    // Whether the device's task runs and has not been told to stop. m_deviceMutex held.
    bool IsRunningTaskLocked(uint32_t nDeviceId) const;
    // Waits (bounded) for a task of the device that was told to stop or has ended, and forgets
    // it; false, logged, when it is still running. True at once when the device has no task or a
    // running one.
    bool AwaitStoppedTask(uint32_t nDeviceId);
    // Drops `task` from the device's entry, unless a newer task has taken its place.
    void ForgetTask(uint32_t nDeviceId, const QFuture<void>& task);

    // Long enough for a task to finish the frame it is in; one that takes longer is stuck in an
    // observer or in the library.
    static constexpr int kTaskStopTimeoutMs = 5000;
    int m_nTaskStopTimeoutMs = kTaskStopTimeoutMs;  // GUI thread

    // Device maps (Internal/DeviceControlState.h), guarded by m_deviceMutex ---------------------
    mutable std::mutex m_deviceMutex;
    std::unique_ptr<DeviceMaps> m_devices;

    // Save requests (Internal/DeviceControlState.h), guarded by m_saveMutex (also held by the
    // frame handler for a whole frame of a device that has a pending request) -----------------
    std::mutex m_saveMutex;
    std::unique_ptr<SaveState> m_saves;
    QString m_strSaveConfigDir;  // see SetSaveConfigurationDir; GUI thread only
    std::unique_ptr<ThreadPool<FrameSaveTask>> m_threadPool;  // four frame-file writers

    // Held by SetMappingMode around its look-up and change.
    std::mutex m_mappingMutex;

    // Threads of the acquisition tasks, one per streaming device; grown as devices start.
    std::unique_ptr<QThreadPool> m_acquisitionPool;
};
