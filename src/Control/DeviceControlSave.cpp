// Save requests and the hand-over of frame files to the writer pool.
//
// A request is checked and built outside m_saveMutex as far as possible (the record look-up and
// the settings file), so that frame processing of every device, which holds that mutex for each
// frame, is not held up by file reads. Each request keeps its own folders in its SaveInfo, named
// from the configured directory, the time stamp and the device's serial made safe for a path;
// no folder name is ever given twice, so no file overwrites another.
#include "DeviceControl.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Configuration.h"
#include "DeviceControlState.h"
#include "FrameSaveRecord.h"
#include "FrameSaveStep.h"
#include "FrameSaveTask.h"
#include "LogEvent.h"
#include "SaveRequestTally.h"
#include "ThreadPool.h"
#include "Utils.h"

namespace {

bool FolderRejected(const QString& folder)
{
    return hasCjkIdeograph(folder) || hasFullWidthPunctuation(folder);
}

}  // namespace

void EndSaveRequest(SaveInfo& info)
{
    if (info.pTally)
        info.pTally->Ended();
}

ErrorCode DeviceControl::StartSaveFrames(uint32_t nDeviceId, SaveFrameMask mask,
                                         quint64* pRequestId)
{
    if (pRequestId)
        *pRequestId = 0;
    DeviceParam param;
    if (GetDeviceParam(nDeviceId, param) != EC_SUCCESS)
        return EC_FAILED;
    const QString serial = FrameSaveStep::SafePathText(param.strSN);
    StreamType streamType = STREAM_NONE;
    const bool streaming = GetRecordedStreamType(nDeviceId, streamType);

    // The settings file is read before the save mutex is taken.
    const SaveConfiguration config = m_strSaveConfigDir.isEmpty()
                                         ? readSaveConfiguration()
                                         : readSaveConfiguration(m_strSaveConfigDir);
    const DepthSaveConfig& depth = config.depthConfig;
    const RgbSaveConfig& rgb = config.rgbConfig;
    const RgbdSaveConfig& rgbd = config.rgbdConfig;

    SaveInfo info;
    if (mask & SAVE_MASK_DEPTH_IMAGE) {
        info.bDepthImage = depth.depth;
        info.nDepthCount = depth.frame;
    }
    if (mask & SAVE_MASK_DEPTH_POINTCLOUD) {
        info.bPointCloud = depth.pcl;
        info.nDepthCount = depth.frame;
    }
    if (mask & SAVE_MASK_IR)
        info.nIrCount = depth.ir ? depth.frame : 0;
    if (mask & SAVE_MASK_RGB)
        info.nRgbCount = rgb.frame;
    if (mask & SAVE_MASK_RGBD_IMAGE) {
        info.bRgbdImage = rgbd.rgbd;
        info.nRgbdCount = rgbd.frame;
    }
    if (mask & SAVE_MASK_RGBD_POINTCLOUD) {
        info.bRgbdPointCloud = rgbd.rgbdPcl;
        info.nRgbdCount = rgbd.frame;
    }
    if (mask & SAVE_MASK_RGBD_RGB)
        info.nRgbdCount = rgbd.frame;
    // A negative count (the save panel accepts one) would never reach 0.
    info.nDepthCount = std::max(info.nDepthCount, 0);
    info.nIrCount = std::max(info.nIrCount, 0);
    info.nRgbCount = std::max(info.nRgbCount, 0);
    info.nRgbdCount = std::max(info.nRgbdCount, 0);
    FrameSaveStep::DropUndeliverable(info, streaming, streamType);

    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddhhmmss");

    std::lock_guard<std::mutex> lock(m_saveMutex);
    if (m_saves->mapSaveInfo.count(nDeviceId))
        return EC_FAILED;

    // A group that will write files needs a directory: an empty one would put them at the root.
    const struct {
        bool needed;
        const QString& dir;
        const char* name;
    } groups[] = {{info.nDepthCount > 0 || info.nIrCount > 0, depth.path, "depth"},
                  {info.nRgbCount > 0, rgb.path, "RGB"},
                  {info.nRgbdCount > 0, rgbd.path, "RGB-D"}};
    for (const auto& group : groups) {
        if (group.needed && group.dir.isEmpty()) {
            LOG_ERROR << "Device_" << nDeviceId << " save failed: the " << group.name
                      << " save directory is empty;";
            return EC_FAILED;
        }
    }

    // Folder names never repeat: a second request within the same second (or one whose folder
    // already exists) gets the time stamp with a numbered suffix.
    QString tof, rgbFolder, rgbdFolder;
    for (int suffix = 0;; ++suffix) {
        const QString unique = suffix == 0 ? stamp : stamp + "-" + QString::number(suffix);
        tof = QString("%1/%2_%3_tof").arg(depth.path, unique, serial);
        rgbFolder = QString("%1/%2_%3_rgb").arg(rgb.path, unique, serial);
        rgbdFolder = QString("%1/%2_%3_rgbd").arg(rgbd.path, unique, serial);
        bool taken = false;
        for (const QString* folder : {&tof, &rgbFolder, &rgbdFolder})
            taken =
                taken || m_saves->setIssuedSaveDirs.count(*folder) || QFileInfo::exists(*folder);
        if (!taken)
            break;
    }
    m_saves->strTofSaveDir = tof;
    m_saves->strRgbSaveDir = rgbFolder;
    m_saves->strRgbdSaveDir = rgbdFolder;

    if (((mask & (SAVE_MASK_DEPTH_IMAGE | SAVE_MASK_DEPTH_POINTCLOUD | SAVE_MASK_IR)) &&
         FolderRejected(tof)) ||
        ((mask & SAVE_MASK_RGB) && FolderRejected(rgbFolder)) ||
        ((mask & (SAVE_MASK_RGBD_IMAGE | SAVE_MASK_RGBD_POINTCLOUD | SAVE_MASK_RGBD_RGB)) &&
         FolderRejected(rgbdFolder)))
        return EC_FAILED;

    // Nothing this stream can deliver is asked for: the request is complete as it stands.
    if (FrameSaveStep::IsDone(info))
        return EC_SUCCESS;

    info.strTofSaveDir = tof;
    info.strRgbSaveDir = rgbFolder;
    info.strRgbdSaveDir = rgbdFolder;
    const uint64_t requestId = ++m_saves->nLastRequestId;
    info.pTally = std::make_shared<SaveRequestTally>(
        requestId, [this, nDeviceId](uint64_t id, int notWritten, const QStringList& folders) {
            if (notWritten > 0) {
                QStringList shown;
                for (const QString& folder : folders)
                    shown << PathForLog(folder);
                LOG_ERROR << "Device_" << nDeviceId << " save request " << id << ": " << notWritten
                          << " files not written in " << shown.join(", ").toStdString() << ";";
            }
            emit sig_save_request_finished(id, notWritten, folders);
        });
    if (pRequestId)
        *pRequestId = requestId;
    m_saves->setIssuedSaveDirs.insert(tof);
    m_saves->setIssuedSaveDirs.insert(rgbFolder);
    m_saves->setIssuedSaveDirs.insert(rgbdFolder);
    m_saves->mapSaveInfo.emplace(nDeviceId, std::move(info));
    return EC_SUCCESS;
}

bool DeviceControl::IsSaving(uint32_t nDeviceId)
{
    // The requests are looked at before the writer pool: a frame queues a request's last files and
    // ends the request in one step under the save mutex, so a request seen ended has its files in
    // the pool already. The other order could miss both, a pool looked at just before the files
    // were queued and the request then gone, and let the window close over files still to write.
    bool requestPending = false;

    // A request of a device that no longer streams what it asks for (stopped, changed, closed or
    // lost) can never advance: it ends here. The library is asked outside the save mutex.
    std::vector<uint32_t> pending;
    {
        std::lock_guard<std::mutex> lock(m_saveMutex);
        for (const auto& entry : m_saves->mapSaveInfo)
            pending.push_back(entry.first);
    }
    std::map<uint32_t, bool> live;
    for (uint32_t id : pending)
        live[id] = HasDeviceParam(id) && GetCurrentStreamType(id) != STREAM_NONE;
    {
        std::lock_guard<std::mutex> lock(m_saveMutex);
        for (auto it = m_saves->mapSaveInfo.begin(); it != m_saves->mapSaveInfo.end();) {
            StreamType type = STREAM_NONE;
            auto state = live.find(it->first);
            const bool streaming =
                (state == live.end() || state->second) && GetRecordedStreamType(it->first, type);
            FrameSaveStep::DropUndeliverable(it->second, streaming, type);
            if (FrameSaveStep::IsDone(it->second)) {
                EndSaveRequest(it->second);
                it = m_saves->mapSaveInfo.erase(it);
            } else
                ++it;
        }
        requestPending = nDeviceId == 0 ? !m_saves->mapSaveInfo.empty()
                                        : m_saves->mapSaveInfo.count(nDeviceId) != 0;
    }

    // Queued, overflow and running writes all count: every file is still to be written.
    if (m_threadPool && m_threadPool->Pending() > 0)
        return true;
    return requestPending;
}

void DeviceControl::StopThreadPool()
{
    if (m_threadPool)
        m_threadPool->Stop();
}

void DeviceControl::QueueRawFile(QString strPath, const uint16_t* pSamples, int32_t nCount,
                                 const Tally& pTally)
{
    FrameSaveRecord record = FrameSaveRecord::MakeRaw(std::move(strPath), pSamples, nCount);
    record.tally = pTally;
    QueueSaveTask(std::move(record));
}

void DeviceControl::QueuePngFile(QString strPath, const uint8_t* pRgb, int32_t nWidth,
                                 int32_t nHeight, const Tally& pTally)
{
    FrameSaveRecord record = FrameSaveRecord::MakePng(std::move(strPath), pRgb, nWidth, nHeight);
    record.tally = pTally;
    QueueSaveTask(std::move(record));
}

void DeviceControl::QueuePcdFile(QString strPath, const float* pPoints, int32_t nWidth,
                                 int32_t nHeight, const Tally& pTally)
{
    FrameSaveRecord record =
        FrameSaveRecord::MakePointCloud(std::move(strPath), pPoints, nWidth, nHeight);
    record.tally = pTally;
    QueueSaveTask(std::move(record));
}

void DeviceControl::QueueSaveTask(FrameSaveRecord record)
{
    if (!m_threadPool)
        return;
    // Counted before it can run, so that the request cannot look complete before its last file.
    if (record.tally)
        record.tally->Queued();
    m_threadPool->Append(new FrameSaveTask(std::move(record)));
}
