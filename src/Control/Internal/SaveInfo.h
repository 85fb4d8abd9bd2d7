// SaveInfo: the pending save request of one device, as the controller records it and the
// per-frame save step counts it down. Guarded by the controller's m_saveMutex.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class SaveRequestTally;

// Each request keeps its own folders, so the files of two devices saving at once never meet.
struct SaveInfo {
    int32_t nDepthCount = 0;  // frames still to save, per stream
    int32_t nIrCount = 0;
    int32_t nRgbCount = 0;
    int32_t nRgbdCount = 0;
    int32_t nDepthIndex = 0;  // frames saved so far; the next file number is index + 1
    int32_t nIrIndex = 0;
    int32_t nRgbIndex = 0;
    int32_t nRgbdIndex = 0;
    bool bDepthImage = false;
    bool bPointCloud = false;
    bool bRgbdImage = false;
    bool bRgbdPointCloud = false;
    QString strTofSaveDir;
    QString strRgbSaveDir;
    QString strRgbdSaveDir;
    // How the request's files fare; shared with every record queued for it.
    std::shared_ptr<SaveRequestTally> pTally;
};
