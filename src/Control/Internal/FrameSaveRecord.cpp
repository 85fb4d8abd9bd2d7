// The one translation unit that includes PCL: it builds the clouds and writes them as ASCII PCD
// and PLY files. The files are formatted here, in PCL's exact ASCII formats, and written through
// FrameFileWriter, because PCL's writers do not check their streams: on a full disk they report
// success over a cut-off file.
#include "FrameSaveRecord.h"

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <QBuffer>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "FrameFileWriter.h"
#include "LogEvent.h"
#include "Utils.h"

namespace {

using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

uint8_t ColourByte(float value)
{
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(value) * 255.0) & 0xFF);
}

// One line per file not written, with its reason: the count a request reports and the lines in
// the log always agree.
void LogNotWritten(const QString& path, const std::string& reason)
{
    LOG_ERROR << "Save frame: cannot write " << PathForLog(path).toStdString() << ": " << reason
              << ";";
}

// A frame file is whole under its final name or not there at all (FrameFileWriter).
bool WriteBytes(const QString& path, const void* data, size_t bytes)
{
    FrameFileWriter file(path);
    file.Write(data, bytes);
    return file.Commit();
}

bool WriteRaw(FrameSaveRecord& record)
{
    // The file holds the samples little-endian, which is the host order on our targets.
    const bool written = WriteBytes(record.strPath, record.vecSamples.data(),
                                    record.vecSamples.size() * sizeof(uint16_t));
    std::vector<uint16_t>().swap(record.vecSamples);
    return written;
}

bool WritePng(FrameSaveRecord& record)
{
    if (record.image.isNull())
        return true;  // nothing to write, nothing lost
    // Encoded in memory by Qt's PNG writer (the same bytes it writes to a file), then written
    // through the checked writer.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !record.image.save(&buffer, "PNG", 100)) {
        LogNotWritten(record.strPath, "the PNG encoder failed");
        return false;
    }
    buffer.close();
    return WriteBytes(record.strPath, png.constData(), static_cast<size_t>(png.size()));
}

// Numbers as PCL's ASCII writers print them: a float through a classic-locale stream with
// precision 8, which is printf's "%.8g" of the value as a double, whatever the process locale.
void AppendFloat(std::string& line, float value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(
        text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 8);
    line.append(text, end.ptr);
}

void AppendUnsigned(std::string& line, uint32_t value)
{
    char text[16];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    line.append(text, end.ptr);
}

// The clouds we build keep PCL's default viewpoint (origin 0, no rotation), which both headers
// state as it is.
static_assert(sizeof(pcl::PointXYZRGB::rgba) == 4, "packed colour");

// ASCII PCD, byte for byte as pcl::PCDWriter::writeASCII writes a PointXYZRGB cloud: the header,
// then per point "x y z rgba" with NaN coordinates as "nan" and the colour as the unsigned
// packed value (alpha 255 above red, green, blue).
bool WritePcd(const QString& path, const Cloud& cloud)
{
    FrameFileWriter file(path);
    std::string text = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z rgb"
                       "\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH ";
    AppendUnsigned(text, cloud.width);
    text += "\nHEIGHT ";
    AppendUnsigned(text, cloud.height);
    text += "\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS ";
    text += std::to_string(cloud.points.size());
    text += "\nDATA ascii\n";
    file.Write(text.data(), text.size());
    for (const pcl::PointXYZRGB& point : cloud.points) {
        text.clear();
        for (const float value : {point.x, point.y, point.z}) {
            if (std::isnan(value))
                text += "nan";
            else
                AppendFloat(text, value);
            text += ' ';
        }
        AppendUnsigned(text, point.rgba);
        text += '\n';
        if (!file.Write(text.data(), text.size()))
            break;
    }
    return file.Commit();
}

// ASCII PLY, byte for byte as pcl::PLYWriter writes a PointXYZRGB cloud by default: vertices
// "x y z red green blue", no faces, and the camera element with the cloud's width and height.
bool WritePly(const QString& path, const Cloud& cloud)
{
    FrameFileWriter file(path);
    std::string text = "ply\nformat ascii 1.0\ncomment PCL generated\nelement vertex ";
    text += std::to_string(cloud.points.size());
    text += "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red"
            "\nproperty uchar green\nproperty uchar blue\nelement face 0\nelement camera 1"
            "\nproperty float view_px\nproperty float view_py\nproperty float view_pz"
            "\nproperty float x_axisx\nproperty float x_axisy\nproperty float x_axisz"
            "\nproperty float y_axisx\nproperty float y_axisy\nproperty float y_axisz"
            "\nproperty float z_axisx\nproperty float z_axisy\nproperty float z_axisz"
            "\nproperty float focal\nproperty float scalex\nproperty float scaley"
            "\nproperty float centerx\nproperty float centery\nproperty int viewportx"
            "\nproperty int viewporty\nproperty float k1\nproperty float k2\nend_header\n";
    file.Write(text.data(), text.size());
    for (const pcl::PointXYZRGB& point : cloud.points) {
        text.clear();
        AppendFloat(text, point.x);
        text += ' ';
        AppendFloat(text, point.y);
        text += ' ';
        AppendFloat(text, point.z);
        for (const uint8_t channel : {point.r, point.g, point.b}) {
            text += ' ';
            AppendUnsigned(text, channel);
        }
        text += '\n';
        if (!file.Write(text.data(), text.size()))
            break;
    }
    text = "0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 0 0 ";
    AppendUnsigned(text, cloud.width);
    text += ' ';
    AppendUnsigned(text, cloud.height);
    text += " 0 0\n";
    file.Write(text.data(), text.size());
    return file.Commit();
}

// The PLY file written beside a point cloud's PCD file.
QString PlyPath(const QString& pcdPath)
{
    return pcdPath.left(pcdPath.lastIndexOf('.')) + ".ply";
}

// The PCD, then the PLY beside it; a PCD that could not be written is not followed by a PLY.
// Result: how many of the two files were not written.
int WritePointCloud(FrameSaveRecord& record)
{
    const std::shared_ptr<Cloud> cloud = std::move(record.cloud);
    const QString plyPath = PlyPath(record.strPath);
    const char* const skipped = "not tried, its PCD file could not be written";
    if (!cloud || cloud->points.size() != static_cast<size_t>(cloud->width) * cloud->height) {
        LogNotWritten(record.strPath, "the cloud's points do not fill its width and height");
        LogNotWritten(plyPath, skipped);
        return 2;
    }
    if (!WritePcd(record.strPath, *cloud)) {
        LogNotWritten(plyPath, skipped);
        return 2;
    }
    if (cloud->points.empty()) {
        LogNotWritten(plyPath, "the cloud has no points");
        return 1;
    }
    return WritePly(plyPath, *cloud) ? 0 : 1;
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
    // Made in one block by the standard allocator, never by the cloud's own operator new: PCL's
    // libraries are built to another C++ standard, whose Eigen gives the cloud a class-specific
    // operator delete, and either build's shared_ptr code may release it.
    std::shared_ptr<Cloud> cloud = std::make_shared<Cloud>();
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

int saveFrameItem(FrameSaveRecord& record)
{
    const int slash = record.strPath.lastIndexOf('/');
    const QString folder = slash > 0 ? record.strPath.left(slash) : QString();
    QString why = QStringLiteral("the path names no folder");
    if (folder.isEmpty() || makeDirPath(folder, &why).isEmpty()) {
        // Each file the record would have written is named, the PLY of a cloud included.
        const std::string reason = "cannot create folder: " + why.toStdString();
        QStringList files;
        if (record.nKind == FRAME_SAVE_RAW || record.nKind == FRAME_SAVE_POINT_CLOUD ||
            (record.nKind == FRAME_SAVE_PNG && !record.image.isNull()))
            files << record.strPath;
        if (record.nKind == FRAME_SAVE_POINT_CLOUD)
            files << PlyPath(record.strPath);
        for (const QString& file : files)
            LogNotWritten(file, reason);
        std::vector<uint16_t>().swap(record.vecSamples);
        record.image = QImage();
        record.cloud.reset();
        return static_cast<int>(files.size());
    }
    switch (record.nKind) {
    case FRAME_SAVE_RAW: return WriteRaw(record) ? 0 : 1;
    case FRAME_SAVE_PNG: return WritePng(record) ? 0 : 1;
    case FRAME_SAVE_POINT_CLOUD: return WritePointCloud(record);
    default: return 0;
    }
}
