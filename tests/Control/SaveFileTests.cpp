// Frame-save records and the files they write, read back: RAW bytes, PNG pixels, PCD and PLY
// headers and points, the clouds byte for byte as PCL writes them; a disk that fills leaves no
// file cut short under a frame's name; every file not written logged once with its reason while
// the writer pool goes on.
#include <gtest/gtest.h>

#include <pcl/io/pcd_io.h>
#include <pcl/io/ply_io.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "FrameFileWriter.h"
#include "FrameProcessingTestSupport.h"
#include "FrameSaveRecord.h"
#include "FrameSaveTask.h"
#include "ThreadPool.h"
#include "Utils.h"

using pipeline_test::LogCapture;
using pipeline_test::ReadFile;

namespace {

// The header lines (up to and including the DATA line) and the point lines of an ASCII PCD file.
struct AsciiCloud {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> parts;
    std::string part;
    while (in >> part)
        parts.push_back(part);
    return parts;
}

// Splits an ASCII PCD or PLY file at its end-of-header line (`endLine` is its first word).
AsciiCloud ReadAscii(const QString& path, const std::string& endWord)
{
    AsciiCloud cloud;
    std::istringstream in(ReadFile(path).toStdString());
    std::string line;
    bool inHeader = true;
    while (std::getline(in, line)) {
        if (inHeader) {
            cloud.header.push_back(line);
            if (line.rfind(endWord, 0) == 0)
                inHeader = false;
        } else if (!line.empty()) {
            cloud.rows.push_back(Split(line));
        }
    }
    return cloud;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& line : lines) {
        if (line == wanted)
            return true;
    }
    return false;
}

// Depth-like samples whose two bytes differ, so that a byte-order error shows.
std::vector<uint16_t> Samples(int count)
{
    std::vector<uint16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] = static_cast<uint16_t>(0x1234 + i * 257);
    return samples;
}

// Every entry of a folder, the hidden ones (temporary files) included, as "a, b".
std::string Entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names.join(", ").toStdString();
}

// A cloud record's points: x, y, z, then r, g, b in 0..1 (6 floats per point).
std::vector<float> CloudFloats(const std::vector<float>& xyz)
{
    std::vector<float> points;
    for (size_t i = 0; i < xyz.size() / 3; ++i) {
        points.insert(points.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
        for (size_t c = 0; c < 3; ++c)
            points.push_back(static_cast<float>((i * 37 + c * 101) % 256) * 0.003921569f);
    }
    return points;
}

// Lifts the test byte budget of the frame-file writers when it ends.
struct ByteBudget {
    explicit ByteBudget(int64_t bytes) { FrameFileWriter::SetByteBudgetForTests(bytes); }
    ~ByteBudget() { FrameFileWriter::SetByteBudgetForTests(-1); }
    ByteBudget(const ByteBudget&) = delete;
    ByteBudget& operator=(const ByteBudget&) = delete;
};

// Makes the removal of the writers' temporary files fail while it lives.
struct RemovalFails {
    RemovalFails() { FrameFileWriter::FailTemporaryRemovalForTests(true); }
    ~RemovalFails() { FrameFileWriter::FailTemporaryRemovalForTests(false); }
    RemovalFails(const RemovalFails&) = delete;
    RemovalFails& operator=(const RemovalFails&) = delete;
};

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(SaveFileTest, RawFileHoldsTheSamplesLittleEndianInItsNewFolder)
{
    const std::vector<uint16_t> samples = Samples(640 * 480);
    FrameSaveRecord record =
        FrameSaveRecord::MakeRaw(Path("a/b_tof/Depth[1].raw"), samples.data(), 640 * 480);
    saveFrameItem(record);
    EXPECT_TRUE(record.vecSamples.empty());

    const QByteArray bytes = ReadFile(Path("a/b_tof/Depth[1].raw"));
    ASSERT_EQ(bytes.size(), 640 * 480 * 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x34);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x12);
    for (int i : {1, 639, 640, 640 * 480 - 1}) {
        const uint16_t value = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        EXPECT_EQ(value, samples[static_cast<size_t>(i)]) << i;
    }
}

// Rows are taken as 3 * width bytes whatever the width, also when that is no multiple of 4.
TEST_F(SaveFileTest, PngHoldsEveryPixelForPackedRowsOfAnyWidth)
{
    struct Size {
        int width;
        int height;
    };
    for (Size size : {Size{640, 480}, Size{5, 3}, Size{1, 1}, Size{7, 2}}) {
        std::vector<uint8_t> rgb(static_cast<size_t>(size.width * size.height * 3));
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<uint8_t>(i * 31 + 7);
        const QString path = Path(QString("png/%1x%2.png").arg(size.width).arg(size.height));
        FrameSaveRecord record =
            FrameSaveRecord::MakePng(path, rgb.data(), size.width, size.height);
        rgb.assign(rgb.size(), 0);  // the record holds its own copy
        saveFrameItem(record);

        QImage image(path);
        ASSERT_FALSE(image.isNull()) << size.width;
        ASSERT_EQ(image.width(), size.width);
        ASSERT_EQ(image.height(), size.height);
        EXPECT_FALSE(image.hasAlphaChannel());
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const size_t i = static_cast<size_t>((y * size.width + x) * 3);
                const QRgb pixel = image.pixel(x, y);
                ASSERT_EQ(qRed(pixel), static_cast<uint8_t>(i * 31 + 7)) << x << "," << y;
                ASSERT_EQ(qGreen(pixel), static_cast<uint8_t>((i + 1) * 31 + 7));
                ASSERT_EQ(qBlue(pixel), static_cast<uint8_t>((i + 2) * 31 + 7));
            }
        }
    }
}

// An organised 4 x 3 cloud: PCD header and points, the PLY beside it, and the colour rule
// (1.0, 0.5, 0.0 give 255, 127, 0; byte * (1/255 in single precision) gives the byte back).
TEST_F(SaveFileTest, PointCloudWritesPcdAndPlyWithOrganisedShapeAndColours)
{
    constexpr int kWidth = 4;
    constexpr int kHeight = 3;
    std::vector<float> points(kWidth * kHeight * 6);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        points[6 * i + 0] = 0.5f * static_cast<float>(i);
        points[6 * i + 1] = -1.25f * static_cast<float>(i);
        points[6 * i + 2] = 1000.f + static_cast<float>(i);
        for (int c = 0; c < 3; ++c)
            points[6 * i + 3 + c] = static_cast<float>(i * 20 + c) * (1.0f / 255.0f);
    }
    points[3] = 1.0f;
    points[4] = 0.5f;
    points[5] = 0.0f;
    const QString pcd = Path("cloud_tof/PointCloud[3].pcd");
    FrameSaveRecord record = FrameSaveRecord::MakePointCloud(pcd, points.data(), kWidth, kHeight);
    saveFrameItem(record);
    EXPECT_FALSE(record.cloud);

    const AsciiCloud cloud = ReadAscii(pcd, "DATA");
    EXPECT_TRUE(HasLine(cloud.header, "FIELDS x y z rgb"));
    EXPECT_TRUE(HasLine(cloud.header, "WIDTH 4"));
    EXPECT_TRUE(HasLine(cloud.header, "HEIGHT 3"));
    EXPECT_TRUE(HasLine(cloud.header, "POINTS 12"));
    EXPECT_TRUE(HasLine(cloud.header, "DATA ascii"));
    ASSERT_EQ(cloud.rows.size(), 12u);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const std::vector<std::string>& row = cloud.rows[static_cast<size_t>(i)];
        ASSERT_EQ(row.size(), 4u) << i;
        EXPECT_FLOAT_EQ(std::stof(row[0]), 0.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(std::stof(row[1]), -1.25f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(std::stof(row[2]), 1000.f + static_cast<float>(i));
        const uint32_t rgb = static_cast<uint32_t>(std::stoul(row[3]));
        const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (i == 0) {
            EXPECT_EQ(r, 255u);
            EXPECT_EQ(g, 127u);
            EXPECT_EQ(b, 0u);
        } else {
            EXPECT_EQ(r, static_cast<uint32_t>(i * 20));
            EXPECT_EQ(g, static_cast<uint32_t>(i * 20 + 1));
            EXPECT_EQ(b, static_cast<uint32_t>(i * 20 + 2));
        }
    }

    const QString ply = Path("cloud_tof/PointCloud[3].ply");
    const AsciiCloud plyCloud = ReadAscii(ply, "end_header");
    ASSERT_FALSE(plyCloud.header.empty());
    EXPECT_EQ(plyCloud.header[0], "ply");
    EXPECT_TRUE(HasLine(plyCloud.header, "format ascii 1.0"));
    EXPECT_TRUE(HasLine(plyCloud.header, "element vertex 12"));
    ASSERT_GE(plyCloud.rows.size(), 12u);
    // The vertices come first: x y z then the colour of the first point.
    const std::vector<std::string>& first = plyCloud.rows[0];
    ASSERT_GE(first.size(), 3u);
    EXPECT_FLOAT_EQ(std::stof(first[2]), 1000.f);
    const std::vector<std::string>& last = plyCloud.rows[11];
    EXPECT_FLOAT_EQ(std::stof(last[0]), 5.5f);
}

TEST(SaveColourTest, EveryByteSurvivesTheRoundTripThroughItsFloat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<float> points(256 * 6, 0.f);
    for (int i = 0; i < 256; ++i) {
        points[6 * i + 2] = 1.f;
        points[6 * i + 3] = static_cast<float>(i) * 0.003921569f;
        points[6 * i + 4] = static_cast<float>(255 - i) * 0.003921569f;
    }
    const QString pcd = dir.path() + "/c/PointCloud[1].pcd";
    FrameSaveRecord record = FrameSaveRecord::MakePointCloud(pcd, points.data(), 256, 1);
    saveFrameItem(record);
    const AsciiCloud cloud = ReadAscii(pcd, "DATA");
    ASSERT_EQ(cloud.rows.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const std::string& packed = cloud.rows[static_cast<size_t>(i)][3];
        const uint32_t rgb = static_cast<uint32_t>(std::stoul(packed));
        ASSERT_EQ((rgb >> 16) & 0xFF, static_cast<uint32_t>(i));
        ASSERT_EQ((rgb >> 8) & 0xFF, static_cast<uint32_t>(255 - i));
    }
}

// Failures: each is logged, writes nothing and releases what the record held.
TEST_F(SaveFileTest, FailuresAreLoggedAndWriteNothing)
{
    LogCapture log;
    QFile blocker(Path("plainfile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("dir_in_the_way/Depth[1].raw"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("pcd/PointCloud[1].pcd"));
    const std::vector<uint16_t> samples = Samples(12);
    std::vector<float> points(12 * 6, 0.25f);

    // A folder below a plain file cannot be made.
    FrameSaveRecord noFolder =
        FrameSaveRecord::MakeRaw(Path("plainfile/sub/Depth[1].raw"), samples.data(), 12);
    EXPECT_EQ(saveFrameItem(noFolder), 1);
    EXPECT_TRUE(noFolder.vecSamples.empty());
    EXPECT_FALSE(QFile::exists(Path("plainfile/sub")));
    EXPECT_TRUE(log.WaitFor("cannot create folder"));

    // A raw path taken by a folder: nothing replaces the folder, no temporary file stays.
    FrameSaveRecord blocked =
        FrameSaveRecord::MakeRaw(Path("dir_in_the_way/Depth[1].raw"), samples.data(), 12);
    EXPECT_EQ(saveFrameItem(blocked), 1);
    EXPECT_TRUE(blocked.vecSamples.empty());
    EXPECT_TRUE(QFileInfo(Path("dir_in_the_way/Depth[1].raw")).isDir());
    EXPECT_EQ(Entries(Path("dir_in_the_way")), "Depth[1].raw");
    EXPECT_TRUE(log.WaitFor("cannot write " + Path("dir_in_the_way/Depth[1].raw").toStdString()));

    // A PCD path taken by a folder: no PLY is written.
    FrameSaveRecord cloud =
        FrameSaveRecord::MakePointCloud(Path("pcd/PointCloud[1].pcd"), points.data(), 4, 3);
    EXPECT_EQ(saveFrameItem(cloud), 2);
    EXPECT_FALSE(cloud.cloud);
    EXPECT_EQ(Entries(Path("pcd")), "PointCloud[1].pcd");
    EXPECT_TRUE(log.WaitFor("PointCloud[1].pcd"));
}

// Every file a record does not write is named in one log line with its reason, as many lines as
// the count the record returns: both files of a cloud whose folder cannot be made, and a PLY not
// tried after its PCD failed. A read-only folder refuses only a user other than the superuser:
// those rows run where they hold.
TEST_F(SaveFileTest, EachFileNotWrittenIsNamedOnceWithItsReason)
{
    QFile blocker(Path("plainfile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString readOnly = Path("read_only");
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool readOnlyHolds = access(qPrintable(readOnly), W_OK) != 0;

    const std::vector<uint16_t> samples = Samples(12);
    const std::vector<uint8_t> rgb(4 * 3 * 3, 200);
    std::vector<float> xyz(3 * 12);
    for (size_t i = 0; i < xyz.size(); ++i)
        xyz[i] = 0.5f * static_cast<float>(i) + 1.f;
    const std::vector<float> points = CloudFloats(xyz);
    enum Kind { Raw, Png, Cloud, BrokenCloud };
    const auto make = [&](Kind kind, const QString& base) {
        switch (kind) {
        case Raw: return FrameSaveRecord::MakeRaw(base + ".raw", samples.data(), 12);
        case Png: return FrameSaveRecord::MakePng(base + ".png", rgb.data(), 4, 3);
        case Cloud: return FrameSaveRecord::MakePointCloud(base + ".pcd", points.data(), 4, 3);
        default: {
            FrameSaveRecord record =
                FrameSaveRecord::MakePointCloud(base + ".pcd", points.data(), 4, 3);
            record.cloud->width = 5;  // 12 points cannot fill 5 x 3
            return record;
        }
        }
    };
    FrameSaveRecord room = make(Cloud, Path("room/Frame"));
    ASSERT_EQ(saveFrameItem(room), 0);
    const int64_t pcdBytes = QFileInfo(Path("room/Frame.pcd")).size();
    ASSERT_GT(pcdBytes, 0);

    const std::string inTheWay = "cannot create folder: a file is in the way at ";
    const std::string skipped = "not tried, its PCD file could not be written";
    struct Case {
        const char* name;
        Kind kind;
        QString folder;
        int64_t budget;  // negative: room enough
        // Extension of each file not written, and what its line says after the path.
        std::vector<std::pair<QString, std::string>> lines;
    };
    std::vector<Case> cases = {
        {"RAW, its folder is a file",
         Raw,
         Path("plainfile"),
         -1,
         {{".raw", inTheWay + Path("plainfile").toStdString()}}},
        {"cloud, its folder lies below a file",
         Cloud,
         Path("plainfile/below"),
         -1,
         {{".pcd", inTheWay + Path("plainfile").toStdString()},
          {".ply", inTheWay + Path("plainfile").toStdString()}}},
        {"PNG, a folder name longer than the file system takes",
         Png,
         Path(QString(300, QLatin1Char('n'))),
         -1,
         {{".png", "cannot create folder: cannot look at "}}},
        {"cloud, disk full",
         Cloud,
         Path("full"),
         0,
         {{".pcd", "No space left on device (write)"}, {".ply", skipped}}},
        {"cloud, disk full after its PCD",
         Cloud,
         Path("full_late"),
         pcdBytes + 10,
         {{".ply", "No space left on device (write)"}}},
        {"cloud whose points do not fill it",
         BrokenCloud,
         Path("broken"),
         -1,
         {{".pcd", "the cloud's points do not fill its width and height"}, {".ply", skipped}}},
        {"RAW, all written", Raw, Path("fine"), -1, {}},
    };
    if (readOnlyHolds) {
        cases.push_back({"PNG, a read-only folder",
                         Png,
                         readOnly,
                         -1,
                         {{".png", "Permission denied (create)"}}});
        cases.push_back({"cloud, a read-only folder",
                         Cloud,
                         readOnly,
                         -1,
                         {{".pcd", "Permission denied (create)"}, {".ply", skipped}}});
        cases.push_back(
            {"RAW, its folder cannot be made in a read-only one",
             Raw,
             readOnly + "/below",
             -1,
             {{".raw", "cannot create folder: cannot create " +
                           (readOnly + "/below").toStdString() + ": Permission denied"}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = c.folder + "/Frame";
        LogCapture log;
        int notWritten = -1;
        {
            ByteBudget budget(c.budget);
            FrameSaveRecord record = make(c.kind, base);
            notWritten = saveFrameItem(record);
        }
        ASSERT_TRUE(log.Settle());
        const std::vector<std::string> named = log.Messages("Save frame: cannot write ");
        EXPECT_EQ(notWritten, static_cast<int>(c.lines.size()));
        EXPECT_EQ(named.size(), c.lines.size()) << "one line per file not written";
        for (const auto& line : c.lines) {
            const std::string head =
                "Save frame: cannot write " + PathForLog(base + line.first).toStdString() + ": ";
            int found = 0;
            for (const std::string& message : named) {
                if (message.rfind(head, 0) == 0) {
                    ++found;
                    EXPECT_EQ(message.compare(head.size(), line.second.size(), line.second), 0)
                        << message;
                }
            }
            EXPECT_EQ(found, 1) << head;
        }
    }
    QFile::setPermissions(readOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A temporary file that cannot be removed after a failure (its folder made read-only during the
// save, which the superuser running the tests ignores: a test seam stands in) is left behind;
// its line names it, whether the commit failed or the writer was abandoned. One that is removed
// is not mentioned.
TEST_F(SaveFileTest, ATemporaryFileThatCannotBeRemovedIsNamed)
{
    const std::vector<uint16_t> samples = Samples(12);
    const auto leftover = [&](const QString& folder) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        return names.size() == 1 ? folder + "/" + names[0] : QString();
    };
    const std::string said = "Save frame: cannot remove the temporary file ";
    {
        LogCapture log;
        ByteBudget full(0);
        ASSERT_TRUE(QDir().mkpath(Path("removed")));
        FrameSaveRecord record =
            FrameSaveRecord::MakeRaw(Path("removed/Frame.raw"), samples.data(), 12);
        EXPECT_EQ(saveFrameItem(record), 1);
        ASSERT_TRUE(log.Settle());
        EXPECT_EQ(log.Count(said), 0);
        EXPECT_EQ(Entries(Path("removed")), "");
    }
    RemovalFails removalFails;
    for (const bool abandoned : {false, true}) {
        SCOPED_TRACE(abandoned ? "abandoned" : "commit failed");
        const QString folder = Path(abandoned ? "abandoned" : "full");
        ASSERT_TRUE(QDir().mkpath(folder));
        LogCapture log;
        {
            ByteBudget full(abandoned ? -1 : 0);
            FrameFileWriter writer(folder + "/Frame.raw");
            EXPECT_TRUE(writer.Write(samples.data(), 24));
            if (!abandoned) {
                EXPECT_FALSE(writer.Commit());
            }
        }
        const QString left = leftover(folder);
        ASSERT_FALSE(left.isEmpty()) << Entries(folder);
        EXPECT_TRUE(log.WaitFor(said + left.toStdString() + ": Permission denied;"));
        EXPECT_EQ(log.Count(said), 1);
    }
}

// Through the pool: a task that cannot write is logged and the workers keep writing.
TEST_F(SaveFileTest, PoolKeepsWritingAfterFailedTasks)
{
    LogCapture log;
    QFile blocker(Path("plainfile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::vector<uint16_t> samples = Samples(4);
    testing::internal::CaptureStdout();
    {
        ThreadPool<FrameSaveTask> pool(4);
        for (int i = 1; i <= 12; ++i) {
            pool.Append(new FrameSaveTask(FrameSaveRecord::MakeRaw(
                Path(QString("plainfile/x/Depth[%1].raw").arg(i)), samples.data(), 4)));
            pool.Append(new FrameSaveTask(FrameSaveRecord::MakeRaw(
                Path(QString("ok/Depth[%1].raw").arg(i)), samples.data(), 4)));
        }
        ASSERT_TRUE(Eventually([&] { return pool.Pending() == 0; }));
    }
    testing::internal::GetCapturedStdout();
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(ReadFile(Path(QString("ok/Depth[%1].raw").arg(i))).size(), 8) << i;
    EXPECT_TRUE(Eventually([&] { return log.Count("cannot create folder") == 12; }));
}

// The ASCII clouds are the files PCL's writers make of the same cloud, byte for byte (users and
// tools read them back): awkward values (NaN of either sign, infinities, subnormals, -0, the
// extremes, values that need all eight digits) and thousands of random bit patterns.
TEST_F(SaveFileTest, AsciiCloudsAreByteForByteWhatPclWrites)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> awkward = {0.f,
                                        -0.f,
                                        1.5f,
                                        -2.25f,
                                        1000.123456789f,
                                        1e-10f,
                                        3e20f,
                                        nan,
                                        -nan,
                                        inf,
                                        -inf,
                                        1e-40f,
                                        0.1f,
                                        0.3f,
                                        123456789.f,
                                        -1e-5f,
                                        65535.f,
                                        6000.0001f,
                                        -0.000123456789f,
                                        33.333332f,
                                        1e7f,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::lowest(),
                                        std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::denorm_min(),
                                        7.f,
                                        8.f,
                                        9.f,
                                        0.5f,
                                        2.f / 3.f,
                                        -1e30f,
                                        4.2e-7f,
                                        100.f,
                                        1e8f,
                                        99999999.f,
                                        -12345.678f};
    std::mt19937 random(20240315);
    std::vector<float> bits(3 * 4096);
    for (float& value : bits) {
        const uint32_t pattern = random();
        std::memcpy(&value, &pattern, sizeof value);
    }
    const struct {
        const char* name;
        std::vector<float> xyz;
        int width;
        int height;
    } cases[] = {
        {"awkward values, organised", awkward, 4, 3},
        {"one point", {1.f, 2.f, 3.f}, 1, 1},
        {"random bit patterns", bits, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.xyz.size(), size_t(3 * c.width * c.height));
        const std::vector<float> points = CloudFloats(c.xyz);
        const QString pcd = Path(QString("ours/%1/PointCloud[1].pcd").arg(c.name));
        FrameSaveRecord record =
            FrameSaveRecord::MakePointCloud(pcd, points.data(), c.width, c.height);
        const std::shared_ptr<pcl::PointCloud<pcl::PointXYZRGB>> cloud = record.cloud;
        EXPECT_EQ(saveFrameItem(record), 0);

        const QString reference = Path(QString("pcl-%1").arg(&c - cases));
        ASSERT_EQ(pcl::PCDWriter().writeASCII((reference + ".pcd").toStdString(), *cloud), 0);
        ASSERT_EQ(pcl::PLYWriter().write((reference + ".ply").toStdString(), *cloud), 0);
        const QByteArray ourPcd = ReadFile(pcd);
        const QByteArray ourPly = ReadFile(QString(pcd).replace(".pcd", ".ply"));
        ASSERT_FALSE(ourPcd.isEmpty());
        EXPECT_TRUE(ourPcd == ReadFile(reference + ".pcd"))
            << ourPcd.left(2000).toStdString() << "\nPCL:\n"
            << ReadFile(reference + ".pcd").left(2000).toStdString();
        EXPECT_TRUE(ourPly == ReadFile(reference + ".ply"))
            << ourPly.left(2000).toStdString() << "\nPCL:\n"
            << ReadFile(reference + ".ply").left(2000).toStdString();
    }
}

// A disk that fills while a frame file is written (the writers' byte budget runs out, writes
// then fail with ENOSPC): no file is left under the frame's name, cut short or empty, no
// temporary file stays behind, and the file and the reason are logged. A RAW file small enough
// to sit in a write buffer fails at its flush; the PLY fails after a whole PCD, which stays.
TEST_F(SaveFileTest, FullDiskLeavesNoFileUnderAFrameName)
{
    const std::vector<uint16_t> small = Samples(12);
    const std::vector<uint16_t> large = Samples(640 * 480);
    std::vector<uint8_t> rgb(64 * 48 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7 + i / 193);
    std::vector<float> xyz(3 * 32 * 24);
    for (size_t i = 0; i < xyz.size(); ++i)
        xyz[i] = 0.37f * static_cast<float>(i) - 100.f;
    const std::vector<float> cloud = CloudFloats(xyz);
    const std::vector<float> tinyCloud = CloudFloats({1.f, 2.f, 3.f, 4.f, 5.f, 6.f});

    // What each record writes when the disk has room.
    const auto make = [&](int kind, const QString& path) {
        switch (kind) {
        case 0: return FrameSaveRecord::MakeRaw(path + ".raw", small.data(), int(small.size()));
        case 1: return FrameSaveRecord::MakeRaw(path + ".raw", large.data(), int(large.size()));
        case 2: return FrameSaveRecord::MakePng(path + ".png", rgb.data(), 64, 48);
        case 3: return FrameSaveRecord::MakePointCloud(path + ".pcd", cloud.data(), 32, 24);
        default: return FrameSaveRecord::MakePointCloud(path + ".pcd", tinyCloud.data(), 2, 1);
        }
    };
    const char* const suffix[] = {".raw", ".raw", ".png", ".pcd", ".pcd"};
    qint64 sizes[5] = {};
    qint64 plySizes[5] = {};
    for (int kind = 0; kind < 5; ++kind) {
        FrameSaveRecord record = make(kind, Path(QString("room/%1").arg(kind)));
        ASSERT_EQ(saveFrameItem(record), 0);
        sizes[kind] = QFileInfo(Path(QString("room/%1%2").arg(kind).arg(suffix[kind]))).size();
        plySizes[kind] = QFileInfo(Path(QString("room/%1.ply").arg(kind))).size();
        ASSERT_GT(sizes[kind], 0);
    }
    ASSERT_LT(sizes[0], 256 * 1024) << "the small RAW file fits in the writer's buffer";

    const struct {
        const char* name;
        int kind;
        int64_t budget;
        int notWritten;
        bool pcdStays;
    } cases[] = {
        {"empty disk, small RAW", 0, 0, 1, false},
        {"small RAW cut short", 0, sizes[0] - 1, 1, false},
        {"large RAW, no room", 1, 0, 1, false},
        {"large RAW cut in its middle", 1, sizes[1] / 2, 1, false},
        {"large RAW one byte short", 1, sizes[1] - 1, 1, false},
        {"PNG cut short", 2, sizes[2] / 3, 1, false},
        {"PNG one byte short", 2, sizes[2] - 1, 1, false},
        {"PCD cut in its header", 3, 100, 2, false},
        {"PCD cut in its points", 3, sizes[3] / 2, 2, false},
        {"PLY cut after a whole PCD", 3, sizes[3] + plySizes[3] / 2, 1, true},
        {"PLY one byte short", 4, sizes[4] + plySizes[4] - 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Path(QString("full/%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString base = folder + "/Frame[1]";
        LogCapture log;
        int notWritten = -1;
        {
            ByteBudget budget(c.budget);
            FrameSaveRecord record = make(c.kind, base);
            notWritten = saveFrameItem(record);
        }
        EXPECT_EQ(notWritten, c.notWritten);
        const QString file = base + suffix[c.kind];
        std::string expected;
        if (c.pcdStays) {
            expected = "Frame[1].pcd";
            EXPECT_EQ(ReadFile(file), ReadFile(Path(QString("room/%1.pcd").arg(c.kind))))
                << "the PCD is whole";
        }
        EXPECT_EQ(Entries(folder), expected) << "nothing cut short, no temporary file";
        const QString failed = c.pcdStays ? base + ".ply" : file;
        EXPECT_TRUE(
            log.WaitFor("cannot write " + failed.toStdString() + ": No space left on device"));
    }

    // The disk has room again: the same records are written whole.
    for (int kind = 0; kind < 5; ++kind) {
        FrameSaveRecord record = make(kind, Path(QString("again/%1").arg(kind)));
        EXPECT_EQ(saveFrameItem(record), 0);
        EXPECT_EQ(QFileInfo(Path(QString("again/%1%2").arg(kind).arg(suffix[kind]))).size(),
                  sizes[kind]);
    }
}
