/*
 * Turns each product of a frame into queued file writes for the device's pending save request, and
 * counts that request down. The product methods queue only when their stream's count is above zero
 * and its switch is on. The *Frame methods queue the stream's remaining files, then raise its
 * index and lower its count. A stream's products must therefore be handed in before its *Frame
 * call, or they carry the next number. DropUndeliverable and IsDone work on a SaveInfo alone, with
 * no sink.
 */
#include "FrameSaveStep.h"

#include <QString>

#include <algorithm>
#include <vector>

#include "FrameFileSink.h"
#include "SaveInfo.h"

namespace {

// "%1/<Name>[%2].<ext>" filled in one pass, so that a '%' in the folder is never taken for a
// place marker.
QString FileName(const char* pattern, const QString& folder, int32_t index)
{
    // The two-argument arg fills %1 and %2 in one pass, so a folder holding "%2" stays as it is.
    // For example, folder "/d", "%1/Depth[%2].png" and index 4 give "/d/Depth[5].png".
    return QString(pattern).arg(folder, QString::number(index + 1));
}

}  // namespace

FrameSaveStep::FrameSaveStep(FrameFileSink& sink, SaveInfo* pInfo) : m_sink(sink), m_pInfo(pInfo) {}

bool FrameSaveStep::WantsDepthImage() const
{
    return m_pInfo && m_pInfo->nDepthCount > 0 && m_pInfo->bDepthImage;
}

bool FrameSaveStep::WantsPointCloud() const
{
    return m_pInfo && m_pInfo->nDepthCount > 0 && m_pInfo->bPointCloud;
}

bool FrameSaveStep::WantsRgbdImage() const
{
    return m_pInfo && m_pInfo->nRgbdCount > 0 && m_pInfo->bRgbdImage;
}

bool FrameSaveStep::WantsRgbdPointCloud() const
{
    return m_pInfo && m_pInfo->nRgbdCount > 0 && m_pInfo->bRgbdPointCloud;
}

void FrameSaveStep::DepthImage(const uint8_t* pRgb, int32_t nWidth, int32_t nHeight)
{
    // nDepthIndex has not been stepped yet, so this PNG shares its number with the RAW that
    // DepthFrame queues.
    if (WantsDepthImage())
        m_sink.QueuePngFile(
            FileName("%1/Depth[%2].png", m_pInfo->strTofSaveDir, m_pInfo->nDepthIndex), pRgb,
            nWidth, nHeight, m_pInfo->pTally);
}

void FrameSaveStep::PointCloud(const float* pPoints, int32_t nWidth, int32_t nHeight)
{
    if (WantsPointCloud())
        m_sink.QueuePcdFile(
            FileName("%1/PointCloud[%2].pcd", m_pInfo->strTofSaveDir, m_pInfo->nDepthIndex),
            pPoints, nWidth, nHeight, m_pInfo->pTally);
}

void FrameSaveStep::RgbdPointCloud(const float* pPoints, int32_t nWidth, int32_t nHeight)
{
    if (WantsRgbdPointCloud())
        m_sink.QueuePcdFile(
            FileName("%1/RGBD_PointCloud[%2].pcd", m_pInfo->strRgbdSaveDir, m_pInfo->nRgbdIndex),
            pPoints, nWidth, nHeight, m_pInfo->pTally);
}

void FrameSaveStep::RgbdDepthImage(const uint8_t* pRgb, int32_t nWidth, int32_t nHeight)
{
    if (WantsRgbdImage())
        m_sink.QueuePngFile(
            FileName("%1/RGBD_Depth[%2].png", m_pInfo->strRgbdSaveDir, m_pInfo->nRgbdIndex), pRgb,
            nWidth, nHeight, m_pInfo->pTally);
}

void FrameSaveStep::DepthFrame(const uint16_t* pDepth, int32_t nWidth, int32_t nHeight)
{
    if (!m_pInfo || m_pInfo->nDepthCount <= 0)
        return;
    if (m_pInfo->bDepthImage)
        m_sink.QueueRawFile(
            FileName("%1/Depth[%2].raw", m_pInfo->strTofSaveDir, m_pInfo->nDepthIndex), pDepth,
            nWidth * nHeight, m_pInfo->pTally);
    // The counter steps even when the depth-image switch is off, so a request for point clouds
    // alone still counts down and ends.
    ++m_pInfo->nDepthIndex;
    --m_pInfo->nDepthCount;
}

void FrameSaveStep::IrFrame(const uint16_t* pIr, int32_t nWidth, int32_t nHeight)
{
    if (!m_pInfo || m_pInfo->nIrCount <= 0)
        return;
    // The same count sizes the RAW file and the grey buffer below.
    const int32_t count = nWidth * nHeight;
    m_sink.QueueRawFile(FileName("%1/IR[%2].raw", m_pInfo->strTofSaveDir, m_pInfo->nIrIndex), pIr,
                        count, m_pInfo->pTally);
    std::vector<uint8_t> grey(static_cast<size_t>(count) * 3);
    for (int32_t i = 0; i < count; ++i) {
        // Each sample is halved and clipped: 300 gives 150, and 1000 gives 500, which is clipped
        // to 255. The byte fills all three channels, giving an RGB888 grey pixel.
        const uint8_t value = static_cast<uint8_t>(std::min(pIr[i] >> 1, 255));
        grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = value;
    }
    // grey is freed when this method returns; this is fine only because the sink copies what it is
    // given.
    m_sink.QueuePngFile(FileName("%1/IR[%2].png", m_pInfo->strTofSaveDir, m_pInfo->nIrIndex),
                        grey.data(), nWidth, nHeight, m_pInfo->pTally);
    ++m_pInfo->nIrIndex;
    --m_pInfo->nIrCount;
}

void FrameSaveStep::RgbFrame(const uint8_t* pRgb, int32_t nWidth, int32_t nHeight)
{
    if (!m_pInfo || m_pInfo->nRgbCount <= 0)
        return;
    m_sink.QueuePngFile(FileName("%1/RGB[%2].png", m_pInfo->strRgbSaveDir, m_pInfo->nRgbIndex),
                        pRgb, nWidth, nHeight, m_pInfo->pTally);
    ++m_pInfo->nRgbIndex;
    --m_pInfo->nRgbCount;
}

void FrameSaveStep::RgbdFrame(const uint16_t* pDepth, const uint8_t* pRgb, int32_t nWidth,
                              int32_t nHeight)
{
    if (!m_pInfo || m_pInfo->nRgbdCount <= 0)
        return;
    // The aligned-depth RAW depends on the image switch, but the RGB PNG below is queued for every
    // RGB-D frame counted.
    if (m_pInfo->bRgbdImage)
        m_sink.QueueRawFile(
            FileName("%1/RGBD_Depth[%2].raw", m_pInfo->strRgbdSaveDir, m_pInfo->nRgbdIndex), pDepth,
            nWidth * nHeight, m_pInfo->pTally);
    m_sink.QueuePngFile(
        FileName("%1/RGBD_RGB[%2].png", m_pInfo->strRgbdSaveDir, m_pInfo->nRgbdIndex), pRgb, nWidth,
        nHeight, m_pInfo->pTally);
    ++m_pInfo->nRgbdIndex;
    --m_pInfo->nRgbdCount;
}

void FrameSaveStep::DropUndeliverable(SaveInfo& info, bool bStreaming, StreamType type)
{
    // A stream type feeds a group only while the device streams; with bStreaming false, all four
    // counts are zeroed.
    const bool depth = bStreaming && (type == STREAM_DEPTH || type == STREAM_DEPTHIR ||
                                      type == STREAM_DEPTHRGB || type == STREAM_DEPTHIRRGB);
    const bool ir =
        bStreaming && (type == STREAM_IR || type == STREAM_DEPTHIR || type == STREAM_DEPTHIRRGB);
    const bool rgb =
        bStreaming && (type == STREAM_RGB || type == STREAM_DEPTHRGB || type == STREAM_DEPTHIRRGB);
    const bool rgbd = bStreaming && (type == STREAM_RGBD || type == STREAM_RGBDAI);
    if (!depth)
        info.nDepthCount = 0;
    if (!ir)
        info.nIrCount = 0;
    if (!rgb)
        info.nRgbCount = 0;
    if (!rgbd)
        info.nRgbdCount = 0;
}

bool FrameSaveStep::IsDone(const SaveInfo& info)
{
    // A count at or below zero counts as finished, so a negative count never keeps a request open.
    return info.nDepthCount <= 0 && info.nIrCount <= 0 && info.nRgbCount <= 0 &&
           info.nRgbdCount <= 0;
}

QString FrameSaveStep::SafePathText(const std::string& text)
{
    // QString::fromUtf8 turns invalid UTF-8 into U+FFFD, which the loop then replaces. A character
    // outside the BMP is two UTF-16 units and becomes "__"; for example, "AB 12.x" becomes
    // "AB_12_x".
    QString safe = QString::fromUtf8(text.c_str());
    for (QChar& c : safe) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return safe;
}
