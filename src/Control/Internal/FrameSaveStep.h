// The per-frame save step: while a device has a save request, the frame handler hands each
// product to this step right after making it, and the step puts the product's file into its
// sink (the controller, which queues it on its writer pool) and counts the request down.
//
// File names are "<folder>/<Name>[<n>].<ext>" with n = the stream's index + 1, the folders being
// those of the device's own request. Every file of one frame uses the index as it stood before
// that frame's counter step, so the depth PNG, PCD and RAW of one frame carry the same number.
//
// Threads: built and used by the device's acquisition thread inside ProcessFrameData, with the
// controller's m_saveMutex held for the whole frame (it reads and writes the SaveInfo). The sink
// copies the data it is given, so the frame buffers may be reused at once.
#pragma once

#include "DeviceParam.h"

#include <QString>

#include <cstdint>
#include <string>

class FrameFileSink;
struct SaveInfo;

class FrameSaveStep {
public:
    // `pInfo` null: the device has no request, and every operation does nothing.
    FrameSaveStep(FrameFileSink& sink, SaveInfo* pInfo);

    // Whether this frame's request needs a product that no observer may have asked for.
    bool WantsDepthImage() const;      // depth count > 0 and the depth-image switch
    bool WantsPointCloud() const;      // depth count > 0 and the point-cloud switch
    bool WantsRgbdImage() const;       // RGB-D count > 0 and the RGB-D image switch
    bool WantsRgbdPointCloud() const;  // RGB-D count > 0 and the RGB-D point-cloud switch

    // Products, each queued only when wanted (see above), right after it was made.
    void DepthImage(const uint8_t* pRgb, int32_t nWidth, int32_t nHeight);
    void PointCloud(const float* pPoints, int32_t nWidth, int32_t nHeight);
    void RgbdPointCloud(const float* pPoints, int32_t nWidth, int32_t nHeight);
    void RgbdDepthImage(const uint8_t* pRgb, int32_t nWidth, int32_t nHeight);

    // The end of a stream's work in this frame: its remaining files and its counter step.
    // Depth: the RAW file (depth-image switch), then the counter, whatever was queued before.
    void DepthFrame(const uint16_t* pDepth, int32_t nWidth, int32_t nHeight);
    // IR: the RAW file and a grey PNG (value >> 1, limited to 255), then the counter.
    void IrFrame(const uint16_t* pIr, int32_t nWidth, int32_t nHeight);
    // RGB: the PNG, then the counter.
    void RgbFrame(const uint8_t* pRgb, int32_t nWidth, int32_t nHeight);
    // RGB-D, only after a successful fusion: the aligned-depth RAW (RGB-D image switch), the RGB
    // PNG, then the counter.
    void RgbdFrame(const uint16_t* pDepth, const uint8_t* pRgb, int32_t nWidth, int32_t nHeight);

    // Zeroes the counts of the groups that a device streaming `type` never delivers (nothing is
    // delivered when it does not stream), so that no request waits for frames that cannot come.
    // Depth: DEPTH, DEPTHIR, DEPTHRGB, DEPTHIRRGB; IR: IR, DEPTHIR, DEPTHIRRGB; RGB: RGB,
    // DEPTHRGB, DEPTHIRRGB; RGB-D: RGBD, RGBDAI.
    static void DropUndeliverable(SaveInfo& info, bool bStreaming, StreamType type);
    // Whether the four counts are all 0 (the request is then removed).
    static bool IsDone(const SaveInfo& info);
    // Text from the camera (the serial) made safe for a folder name: [A-Za-z0-9_-] kept, every
    // other character (separators, dots, spaces, non-ASCII) replaced by '_'.
    static QString SafePathText(const std::string& text);

private:
    FrameFileSink& m_sink;
    SaveInfo* m_pInfo;
};
