// The one translation unit that includes PCL: it builds the clouds and writes PCD and PLY files.
#include "FrameSaveRecord.h"

#include <pcl/io/pcd_io.h>
#include <pcl/io/ply_io.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "LogEvent.h"
#include "Utils.h"

namespace {

using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

uint8_t ColourByte(float value)
{
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(value) * 255.0) & 0xFF);
}

void WriteRaw(FrameSaveRecord& record)
{
    const QByteArray path = record.strPath.toUtf8();
    FILE* file = std::fopen(path.constData(), "wb+");
    if (!file) {
        LOG_ERROR << "Save frame: cannot open " << path.constData() << ";";
    } else {
        // The file holds the samples little-endian, which is the host order on our targets.
        const size_t bytes = record.vecSamples.size() * sizeof(uint16_t);
        if (bytes > 0 && std::fwrite(record.vecSamples.data(), bytes, 1, file) != 1)
            LOG_ERROR << "Save frame: cannot write " << path.constData() << ";";
        std::fflush(file);
        std::fclose(file);
    }
    std::vector<uint16_t>().swap(record.vecSamples);
}

void WritePng(FrameSaveRecord& record)
{
    if (record.image.isNull())
        return;
    if (!record.image.save(record.strPath, "PNG", 100))
        LOG_ERROR << "Save frame: cannot write " << record.strPath.toStdString() << ";";
}

void WritePointCloud(FrameSaveRecord& record)
{
    if (!record.cloud) {
        LOG_ERROR << "Save frame: no cloud for " << record.strPath.toStdString() << ";";
        return;
    }
    const std::string pcdPath = record.strPath.toStdString();
    const std::string plyPath =
        (record.strPath.left(record.strPath.lastIndexOf('.')) + ".ply").toStdString();
    try {
        pcl::PCDWriter pcdWriter;
        if (pcdWriter.writeASCII(pcdPath, *record.cloud) != 0) {
            LOG_ERROR << "Save frame: cannot write " << pcdPath << ";";
        } else {
            pcl::PLYWriter plyWriter;
            if (plyWriter.write(plyPath, *record.cloud) != 0)
                LOG_ERROR << "Save frame: cannot write " << plyPath << ";";
        }
    } catch (const std::exception& e) {
        // PCL throws on a file it cannot open or a cloud it cannot write; the writer goes on.
        LOG_ERROR << "Save frame: cannot write " << pcdPath << ": " << e.what() << ";";
    }
    record.cloud.reset();
}

}  // namespace

FrameSaveRecord FrameSaveRecord::MakeRaw(QString path, const uint16_t* samples, int32_t count)
{
    FrameSaveRecord record;
    record.nKind = FRAME_SAVE_RAW;
    record.strPath = std::move(path);
    if (samples && count > 0)
        record.vecSamples.assign(samples, samples + count);
    return record;
}

FrameSaveRecord FrameSaveRecord::MakePng(QString path, const uint8_t* rgb, int32_t width,
                                         int32_t height)
{
    FrameSaveRecord record;
    record.nKind = FRAME_SAVE_PNG;
    record.strPath = std::move(path);
    if (rgb && width > 0 && height > 0) {
        // Rows are 3 * width bytes with no padding, whatever the width.
        record.image = QImage(rgb, width, height, 3 * width, QImage::Format_RGB888).copy();
    }
    return record;
}

FrameSaveRecord FrameSaveRecord::MakePointCloud(QString path, const float* points, int32_t width,
                                                int32_t height)
{
    FrameSaveRecord record;
    record.nKind = FRAME_SAVE_POINT_CLOUD;
    record.strPath = std::move(path);
    std::shared_ptr<Cloud> cloud(new Cloud);
    if (points && width > 0 && height > 0) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        cloud->points.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const float* p = points + 6 * i;
            pcl::PointXYZRGB& point = cloud->points[i];
            point.x = p[0];
            point.y = p[1];
            point.z = p[2];
            point.r = ColourByte(p[3]);
            point.g = ColourByte(p[4]);
            point.b = ColourByte(p[5]);
        }
        // Set after the points: appending through the cloud resets the shape to one row.
        cloud->width = static_cast<uint32_t>(width);
        cloud->height = static_cast<uint32_t>(height);
    }
    record.cloud = std::move(cloud);
    return record;
}

void saveFrameItem(FrameSaveRecord& record)
{
    const int slash = record.strPath.lastIndexOf('/');
    const QString folder = slash > 0 ? record.strPath.left(slash) : QString();
    if (folder.isEmpty() || makeDirPath(folder).isEmpty()) {
        LOG_ERROR << "Save frame: cannot create folder for " << record.strPath.toStdString() << ";";
        std::vector<uint16_t>().swap(record.vecSamples);
        record.image = QImage();
        record.cloud.reset();
        return;
    }
    switch (record.nKind) {
    case FRAME_SAVE_RAW: WriteRaw(record); break;
    case FRAME_SAVE_PNG: WritePng(record); break;
    case FRAME_SAVE_POINT_CLOUD: WritePointCloud(record); break;
    default: break;
    }
}
