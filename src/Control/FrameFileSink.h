// FrameFileSink: where the per-frame save step puts the files of a frame.
//
// The save step (FrameSaveStep) decides which files a frame gives and names them; the sink takes
// them. DeviceControl is the program's sink: it queues each file on its writer pool. The step
// knows nothing else of the controller, so the save path runs one way, from the frame handler
// through the step into the sink.
//
// Threads: called on the acquisition threads, with the controller's m_saveMutex held. Each call
// copies the data it is given before it returns, so the caller reuses its buffers at once.
//
// `pTally` is the save request's tally (SaveRequestTally, the controller's own), which the file
// tells how it fared once it has been written; it may be null.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class SaveRequestTally;

class FrameFileSink {
public:
    using Tally = std::shared_ptr<SaveRequestTally>;

    // `nCount` 16-bit samples written as they are (".raw").
    virtual void QueueRawFile(QString strPath, const uint16_t* pSamples, int32_t nCount,
                              const Tally& pTally) = 0;
    // An RGB888 image of nWidth x nHeight pixels (".png").
    virtual void QueuePngFile(QString strPath, const uint8_t* pRgb, int32_t nWidth, int32_t nHeight,
                              const Tally& pTally) = 0;
    // A point cloud of nWidth x nHeight points, 6 floats each: x, y, z, then r, g, b in 0..1
    // (".pcd", with a ".ply" of the same name beside it).
    virtual void QueuePcdFile(QString strPath, const float* pPoints, int32_t nWidth,
                              int32_t nHeight, const Tally& pTally) = 0;

protected:
    ~FrameFileSink() = default;
};
