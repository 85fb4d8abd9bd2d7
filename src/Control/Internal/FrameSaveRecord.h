// One frame file to be written by the controller's writer pool: raw 16-bit samples, a PNG image,
// or a point cloud written as an ASCII PCD file with an ASCII PLY file of the same name beside it.
//
// Ownership: a record owns everything it writes. The Make* builders copy from the frame buffers on
// the acquisition thread (samples in one block copy, the image as a deep copy, the cloud point by
// point), so the caller reuses its buffers as soon as they return; from then on the record is
// moved into a FrameSaveTask and belongs to one writer thread. Destroying a record, written or
// not, releases its samples, image and cloud share.
//
// PCL stays out of this header: the cloud type is only declared here and built in the .cpp.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class SaveRequestTally;

namespace pcl {
struct PointXYZRGB;
template <typename PointT>
class PointCloud;
}  // namespace pcl

enum FrameSaveKind : int32_t {
    FRAME_SAVE_NONE = 0,
    FRAME_SAVE_RAW = 1,
    FRAME_SAVE_PNG = 2,
    FRAME_SAVE_POINT_CLOUD = 3,
};

struct FrameSaveRecord {
    int32_t nKind = FRAME_SAVE_NONE;
    // FRAME_SAVE_RAW: the samples; their count is the file size in 16-bit words.
    std::vector<uint16_t> vecSamples;
    // FRAME_SAVE_PNG: RGB888, width x height of the frame.
    QImage image;
    // FRAME_SAVE_POINT_CLOUD: an organised cloud of the frame's width and height.
    std::shared_ptr<pcl::PointCloud<pcl::PointXYZRGB>> cloud;
    // Full path of the file, '/' separators; its folder is made when the record is written.
    QString strPath;
    // The save request the file belongs to, told how the file fared (none outside a request).
    std::shared_ptr<SaveRequestTally> tally;

    // `count` samples copied (a null pointer or a count below 1 gives an empty file).
    static FrameSaveRecord MakeRaw(QString path, const uint16_t* samples, int32_t count);
    // width x height RGB888 pixels, rows packed (3 * width bytes each), deep-copied. A null
    // pointer or a size below 1 gives a null image, which writes nothing.
    static FrameSaveRecord MakePng(QString path, const uint8_t* rgb, int32_t width, int32_t height);
    // 6 floats per point (x, y, z, then r, g, b in 0..1), width * height points in row order. Each
    // colour float is scaled by 255.0 in double precision and truncated to its low 8 bits, so the
    // byte * (1/255 in single precision) that the frame step stores comes back as the same byte.
    static FrameSaveRecord MakePointCloud(QString path, const float* points, int32_t width,
                                          int32_t height);
};

// Writes the record's file(s) on the calling (writer) thread and releases what the record holds.
// Creates the folder first (makeDirPath). Each file is whole under its final name or absent
// (FrameFileWriter): a failure (folder, file, full disk, PNG encoder) removes what was written
// and ends the record; nothing is thrown to the caller. Every file not written gets one log line
// "Save frame: cannot write <path>: <reason>;" (the path as PathForLog shows it): both files of a
// cloud whose folder cannot be made, a PLY not tried after its PCD failed.
// Result: how many of the record's files were not written, as many as those lines (a point
// cloud is two files, the PCD and the PLY; a PNG of a null image is none).
int saveFrameItem(FrameSaveRecord& record);
