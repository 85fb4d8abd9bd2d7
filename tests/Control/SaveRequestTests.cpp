// Save requests and the per-frame save step: which files each request writes, under which
// numbered names and folders, what they hold when read back, that every request ends, and the
// refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Configuration.h"
#include "FrameFileWriter.h"
#include "FrameProcessingTestSupport.h"
#include "FrameSaveStep.h"
#include "Utils.h"

using namespace pipeline_test;

namespace {

constexpr int32_t kDepthW = 32;
constexpr int32_t kDepthH = 24;
constexpr int32_t kColourW = 64;
constexpr int32_t kColourH = 48;
constexpr int32_t kOutW = 40;
constexpr int32_t kOutH = 30;
const char* const kSerial = "SIMAI000001";

// The entries the library delivers for a stream type.
HandFrame& FrameFor(HandFrame& frame, StreamType type, int seed)
{
    static const AIDetectionList ai = TestDetections(2);
    const bool depth = type != STREAM_RGB;
    const bool ir = type == STREAM_DEPTHIR || type == STREAM_DEPTHIRRGB;
    const bool colour = type == STREAM_RGB || type == STREAM_DEPTHRGB ||
                        type == STREAM_DEPTHIRRGB || type == STREAM_RGBD || type == STREAM_RGBDAI;
    if (depth)
        frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, TestSamples(kDepthW, kDepthH, seed));
    if (ir)
        frame.Add(HV_FRAME_IR, kDepthW, kDepthH, TestSamples(kDepthW, kDepthH, seed + 50));
    if (colour)
        frame.Add(HV_FRAME_COLOR, kColourW, kColourH, TestYuyv(kColourW, kColourH, seed));
    if (type == STREAM_RGBDAI)
        frame.Add(HV_FRAME_AI, 0, 0, &ai, sizeof ai);
    return frame.AddTimestamp(1700000000000ull + static_cast<uint64_t>(seed));
}

struct Switches {
    bool depth = true;
    bool pcl = true;
    bool ir = true;
    bool rgbd = true;
    bool rgbdPcl = true;
};

class SaveFixture : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(m_out.isValid());
        m_control->SetSaveConfigurationDir(m_config.path());
        SetRgbdOutput(kOutW, kOutH, 1);
    }
    void TearDown() override
    {
        ControllerFixture::TearDown();
        FrameFileWriter::SetByteBudgetForTests(-1);  // a test cut short leaves no full disk behind
    }

    void Configure(int frames, Switches s, const QString& depthDir = QString(),
                   const QString& rgbDir = QString(), const QString& rgbdDir = QString())
    {
        const QString out = m_out.path();
        saveDepthConfig(m_config.path(), DepthSaveConfig{frames, s.depth, s.pcl, s.ir,
                                                         depthDir.isNull() ? out : depthDir});
        saveRgbConfig(m_config.path(), RgbSaveConfig{frames, rgbDir.isNull() ? out : rgbDir});
        saveRgbdConfig(m_config.path(),
                       RgbdSaveConfig{frames, s.rgbd, s.rgbdPcl, rgbdDir.isNull() ? out : rgbdDir});
    }

    void Process(StreamType type, int seed, uint32_t id = kDevice)
    {
        HandFrame frame;
        m_control->ProcessFrameData(id, FrameFor(frame, type, seed).Record());
    }

    bool Finished(uint32_t id = kDevice)
    {
        return Eventually([&] { return !m_control->IsSaving(id); });
    }

    // Every file below `root` as "<tof|rgb|rgbd>/<name>", with the folder names checked; hidden
    // files too, so that a temporary file left behind shows.
    std::set<std::string> Files(const QString& root = QString())
    {
        const QString dir = root.isNull() ? m_out.path() : root;
        const QRegularExpression folder(
            QString("^\\d{14}(-\\d+)?_%1_(tof|rgb|rgbd)$").arg(kSerial));
        std::set<std::string> files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString parent = info.dir().dirName();
            const QRegularExpressionMatch match = folder.match(parent);
            EXPECT_TRUE(match.hasMatch()) << parent.toStdString();
            files.insert((match.captured(2) + "/" + info.fileName()).toStdString());
        }
        return files;
    }

    QString Folder(const QString& suffix)
    {
        const QStringList found =
            QDir(m_out.path()).entryList({"*_" + suffix}, QDir::Dirs | QDir::NoDotAndDotDot);
        return found.size() == 1 ? m_out.path() + "/" + found.first() : QString();
    }

    QTemporaryDir m_config;
    QTemporaryDir m_out;
};

struct SaveCase {
    const char* name;
    StreamType type;
    std::vector<ObserverType> observers;
    SaveFrameMask mask;
    Switches switches;
    std::set<std::string> files;  // for a request of 2 frames
};

Switches With(bool depth, bool pcl, bool ir, bool rgbd, bool rgbdPcl)
{
    return Switches{depth, pcl, ir, rgbd, rgbdPcl};
}

const std::vector<SaveCase> kSaveCases = {
    {"DepthImages",
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     7,
     With(true, false, true, 0, 0),
     {"tof/Depth[1].png", "tof/Depth[1].raw", "tof/Depth[2].png", "tof/Depth[2].raw"}},
    {"PointCloudsWithoutRaw",
     STREAM_DEPTH,
     {OBSERVER_DEPTH_IMAGE},
     7,
     With(false, true, false, 0, 0),
     {"tof/PointCloud[1].pcd", "tof/PointCloud[1].ply", "tof/PointCloud[2].pcd",
      "tof/PointCloud[2].ply"}},
    {"PointCloudWithoutCloudView",
     STREAM_DEPTH,
     {OBSERVER_IR},
     2,
     With(true, true, true, 0, 0),
     {"tof/PointCloud[1].pcd", "tof/PointCloud[1].ply", "tof/PointCloud[2].pcd",
      "tof/PointCloud[2].ply"}},
    {"Ir",
     STREAM_DEPTHIR,
     {OBSERVER_IR},
     4,
     With(true, true, true, 0, 0),
     {"tof/IR[1].raw", "tof/IR[1].png", "tof/IR[2].raw", "tof/IR[2].png"}},
    {"Rgb",
     STREAM_RGB,
     {OBSERVER_RGB},
     8,
     With(true, true, true, 1, 1),
     {"rgb/RGB[1].png", "rgb/RGB[2].png"}},
    {"SaveAllDepthIrRgb",
     STREAM_DEPTHIRRGB,
     {OBSERVER_DEPTH_IMAGE, OBSERVER_RGB},
     15,
     With(true, true, true, 0, 0),
     {"tof/Depth[1].png", "tof/Depth[1].raw", "tof/PointCloud[1].pcd", "tof/PointCloud[1].ply",
      "tof/IR[1].raw", "tof/IR[1].png", "rgb/RGB[1].png", "tof/Depth[2].png", "tof/Depth[2].raw",
      "tof/PointCloud[2].pcd", "tof/PointCloud[2].ply", "tof/IR[2].raw", "tof/IR[2].png",
      "rgb/RGB[2].png"}},
    {"RgbdSwitchesOff",
     STREAM_RGBD,
     {OBSERVER_RGBD_IMAGE},
     112,
     With(1, 1, 1, false, false),
     {"rgbd/RGBD_RGB[1].png", "rgbd/RGBD_RGB[2].png"}},
    {"RgbdAll",
     STREAM_RGBD,
     {OBSERVER_RGBD_RGB},
     112,
     With(1, 1, 1, true, true),
     {"rgbd/RGBD_Depth[1].png", "rgbd/RGBD_Depth[1].raw", "rgbd/RGBD_PointCloud[1].pcd",
      "rgbd/RGBD_PointCloud[1].ply", "rgbd/RGBD_RGB[1].png", "rgbd/RGBD_Depth[2].png",
      "rgbd/RGBD_Depth[2].raw", "rgbd/RGBD_PointCloud[2].pcd", "rgbd/RGBD_PointCloud[2].ply",
      "rgbd/RGBD_RGB[2].png"}},
    {"RgbdAiAll",
     STREAM_RGBDAI,
     {OBSERVER_RGB_AI},
     112,
     With(1, 1, 1, true, true),
     {"rgbd/RGBD_Depth[1].png", "rgbd/RGBD_Depth[1].raw", "rgbd/RGBD_PointCloud[1].pcd",
      "rgbd/RGBD_PointCloud[1].ply", "rgbd/RGBD_RGB[1].png", "rgbd/RGBD_Depth[2].png",
      "rgbd/RGBD_Depth[2].raw", "rgbd/RGBD_PointCloud[2].pcd", "rgbd/RGBD_PointCloud[2].ply",
      "rgbd/RGBD_RGB[2].png"}},
    // Groups the stream cannot deliver are dropped: nothing is written and nothing stays pending.
    {"IrOnDepthOnlyStream", STREAM_DEPTH, {OBSERVER_DEPTH_IMAGE}, 4, With(1, 1, true, 1, 1), {}},
    {"DepthOnRgbdStream", STREAM_RGBD, {OBSERVER_RGBD_IMAGE}, 7, With(1, 1, 1, 1, 1), {}},
    {"IrSwitchOff", STREAM_DEPTHIR, {OBSERVER_IR}, 4, With(1, 1, false, 1, 1), {}},
};

class SaveTableTest : public SaveFixture, public ::testing::WithParamInterface<SaveCase> {};

}  // namespace

// Two frames are requested; three are processed: the third writes nothing.
TEST_P(SaveTableTest, WritesTheNumberedFilesOfTheRequest)
{
    const SaveCase& c = GetParam();
    for (ObserverType type : c.observers)
        Watch(type);
    Stream(c.type);
    Configure(2, c.switches);
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, c.mask), EC_SUCCESS);
    for (int seed = 1; seed <= 3; ++seed)
        Process(c.type, seed);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Files(), c.files);
}

INSTANTIATE_TEST_SUITE_P(Requests, SaveTableTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

using SaveRequestTest = SaveFixture;

// The files read back: RAW samples, PNG pixels (colour map, grey IR, RGB), PCD and PLY points.
TEST_F(SaveRequestTest, FilesHoldTheFrameOfTheirNumber)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_RGB);
    Stream(STREAM_DEPTHIRRGB);
    Configure(2, Switches{});
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 15), EC_SUCCESS);
    std::map<int, std::vector<uint16_t>> depth, ir;
    std::map<int, std::vector<uint8_t>> yuyv;
    for (int n = 1; n <= 2; ++n) {
        depth[n] = TestSamples(kDepthW, kDepthH, n);
        ir[n] = TestSamples(kDepthW, kDepthH, n + 50);
        ir[n][0] = 600;  // grey 255
        ir[n][1] = 300;  // grey 150
        yuyv[n] = TestYuyv(kColourW, kColourH, n);
        HandFrame frame;
        frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, depth[n])
            .Add(HV_FRAME_IR, kDepthW, kDepthH, ir[n])
            .Add(HV_FRAME_COLOR, kColourW, kColourH, yuyv[n]);
        m_control->ProcessFrameData(kDevice, frame.Record());
    }
    ASSERT_TRUE(Finished());
    const QString tof = Folder("tof");
    const QString rgb = Folder("rgb");
    ASSERT_FALSE(tof.isEmpty());
    ASSERT_FALSE(rgb.isEmpty());

    for (int n = 1; n <= 2; ++n) {
        const QString number = QString::number(n);
        EXPECT_EQ(
            ReadFile(tof + "/Depth[" + number + "].raw"),
            QByteArray(reinterpret_cast<const char*>(depth[n].data()), int(depth[n].size() * 2)));
        EXPECT_EQ(ReadFile(tof + "/IR[" + number + "].raw"),
                  QByteArray(reinterpret_cast<const char*>(ir[n].data()), int(ir[n].size() * 2)));

        std::vector<uint8_t> colours(depth[n].size() * 3);
        ASSERT_EQ(GetDepthColor(kDevice, int(depth[n].size()), depth[n].data(), colours.data()), 0);
        const QImage depthPng(tof + "/Depth[" + number + "].png");
        ASSERT_EQ(depthPng.size(), QSize(kDepthW, kDepthH));
        for (int i : {0, 1, kDepthW + 3, kDepthW * kDepthH - 1}) {
            const QRgb p = depthPng.pixel(i % kDepthW, i / kDepthW);
            EXPECT_EQ(qRed(p), colours[3 * i]) << n << ":" << i;
            EXPECT_EQ(qGreen(p), colours[3 * i + 1]);
            EXPECT_EQ(qBlue(p), colours[3 * i + 2]);
        }

        const QImage irPng(tof + "/IR[" + number + "].png");
        ASSERT_EQ(irPng.size(), QSize(kDepthW, kDepthH));
        EXPECT_EQ(irPng.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(irPng.pixel(1, 0), qRgb(150, 150, 150));
        const int grey = std::min(ir[n][5] >> 1, 255);
        EXPECT_EQ(irPng.pixel(5, 0), qRgb(grey, grey, grey));

        cv::Mat expected;
        cv::cvtColor(cv::Mat(kColourH, kColourW, CV_8UC2, yuyv[n].data()), expected,
                     cv::COLOR_YUV2RGB_YUYV);
        const QImage rgbPng(rgb + "/RGB[" + number + "].png");
        ASSERT_EQ(rgbPng.size(), QSize(kColourW, kColourH));
        for (int y : {0, kColourH - 1}) {
            for (int x : {0, 7, kColourW - 1}) {
                const cv::Vec3b e = expected.at<cv::Vec3b>(y, x);
                EXPECT_EQ(rgbPng.pixel(x, y), qRgb(e[0], e[1], e[2])) << x << "," << y;
            }
        }

        // The cloud: organised, points in row order, the first valid point's coordinates.
        std::vector<XyzPoint> points(depth[n].size());
        ASSERT_EQ(
            GetDepthPointCloud(kDevice, kDepthW, kDepthH, depth[n].data(), points.data(), false),
            0);
        const QString pcd = ReadFile(tof + "/PointCloud[" + number + "].pcd");
        EXPECT_TRUE(pcd.contains("\nWIDTH 32\n"));
        EXPECT_TRUE(pcd.contains("\nHEIGHT 24\n"));
        EXPECT_TRUE(pcd.contains("\nPOINTS 768\n"));
        const QStringList lines = pcd.split('\n', Qt::SkipEmptyParts);
        const int data = lines.indexOf("DATA ascii");
        ASSERT_GE(data, 0);
        ASSERT_EQ(lines.size() - data - 1, 768);
        const QStringList second = lines[data + 2].split(' ');
        ASSERT_EQ(second.size(), 4);
        EXPECT_FLOAT_EQ(second[0].toFloat(), points[1].x);
        EXPECT_FLOAT_EQ(second[2].toFloat(), points[1].z);
        const uint32_t packed = second[3].toUInt();
        EXPECT_EQ((packed >> 16) & 0xFF, colours[3]);
        EXPECT_EQ(packed & 0xFF, colours[5]);
        const QString ply = ReadFile(tof + "/PointCloud[" + number + "].ply");
        EXPECT_TRUE(ply.startsWith("ply\nformat ascii 1.0\n"));
        EXPECT_TRUE(ply.contains("\nelement vertex 768\n"));
    }
}

// Every mask the program uses, every single group and all of them, on every stream type: each
// request ends after at most two frames, and nothing stays pending.
TEST_F(SaveRequestTest, EveryMaskOnEveryStreamEnds)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Configure(2, Switches{});
    const std::vector<SaveFrameMask> masks = {0,   1, 2, 4,  8,  16,  32, 64,
                                              128, 3, 7, 11, 15, 112, 255};
    for (StreamType type : {STREAM_DEPTH, STREAM_RGB, STREAM_DEPTHIR, STREAM_DEPTHRGB,
                            STREAM_DEPTHIRRGB, STREAM_RGBD, STREAM_RGBDAI}) {
        Stream(type);
        for (SaveFrameMask mask : masks) {
            ASSERT_EQ(m_control->StartSaveFrames(kDevice, mask), EC_SUCCESS)
                << "type " << type << " mask " << int(mask);
            Process(type, 1);
            Process(type, 2);
            EXPECT_TRUE(Finished()) << "type " << type << " mask " << int(mask);
        }
    }
}

TEST_F(SaveRequestTest, NegativeCountsAreClampedSoTheRequestEnds)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTHIR);
    saveDepthConfig(m_config.path(), DepthSaveConfig{-3, true, true, true, m_out.path()});
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 7), EC_SUCCESS);
    EXPECT_FALSE(m_control->IsSaving(kDevice));
    Process(STREAM_DEPTHIR, 1);
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Files().empty());
}

// Refusals return 1 and record nothing; an empty directory is logged.
TEST_F(SaveRequestTest, RefusedRequests)
{
    LogCapture log;
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTHIRRGB);

    EXPECT_EQ(m_control->StartSaveFrames(999, 7), EC_FAILED);  // no record

    Configure(1, Switches{}, "", m_out.path(), m_out.path());  // empty depth directory
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 7), EC_FAILED);
    EXPECT_FALSE(m_control->IsSaving(kDevice));
    EXPECT_TRUE(log.WaitFor("save directory is empty"));
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 8), EC_SUCCESS);  // RGB does not need it
    Process(STREAM_DEPTHIRRGB, 1);
    ASSERT_TRUE(Finished());

    // A CJK ideograph in the depth directory refuses depth groups, not a plain RGB directory.
    const QString cjk = m_out.path() + QString::fromUtf8("/\xE6\xB7\xB1\xE5\xBA\xA6");
    Configure(1, Switches{}, cjk, m_out.path(), m_out.path());
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 7), EC_FAILED);
    Configure(1, Switches{},
              m_out.path() + QString::fromUtf8("/a\xEF\xBC\x88"
                                               "b"),
              m_out.path(),
              m_out.path());  // full-width parenthesis
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 4), EC_FAILED);
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 8), EC_SUCCESS);

    // A pending request refuses the next one of the same device.
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 8), EC_FAILED);
    Process(STREAM_DEPTHIRRGB, 2);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, 8), EC_SUCCESS);
}

// Two one-frame requests in quick succession (the same second, as a double click on the photo
// button gives): distinct folders, each holding its own frame.
TEST_F(SaveRequestTest, RequestsInOneSecondGetTheirOwnFolders)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTH);
    Configure(1, With(true, false, false, false, false));
    std::vector<std::vector<uint16_t>> frames;
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1), EC_SUCCESS);
        frames.push_back(TestSamples(kDepthW, kDepthH, 10 + n));
        HandFrame frame;
        frame.Add(HV_FRAME_DEPTH, kDepthW, kDepthH, frames.back());
        m_control->ProcessFrameData(kDevice, frame.Record());
        ASSERT_TRUE(Finished());
    }
    const QStringList folders = QDir(m_out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 3);
    std::set<QByteArray> contents;
    for (const QString& folder : folders)
        contents.insert(ReadFile(m_out.path() + "/" + folder + "/Depth[1].raw"));
    std::set<QByteArray> expected;
    for (const auto& samples : frames)
        expected.insert(
            QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 2)));
    EXPECT_EQ(contents, expected);
}

// Two devices saving at once: each device's files stay in its own folders, numbered from 1.
TEST_F(SaveRequestTest, TwoDevicesKeepTheirOwnFolders)
{
    constexpr uint32_t kOther = 257;  // serial SIMTR7D0001
    ASSERT_EQ(m_control->OpenDevice(kOther), EC_SUCCESS);
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_DEPTH_IMAGE, kOther);
    Stream(STREAM_DEPTH);
    Stream(STREAM_DEPTH, kOther);
    Configure(2, With(true, false, false, false, false));
    ASSERT_EQ(m_control->StartSaveFrames(kOther, 1), EC_SUCCESS);
    Process(STREAM_DEPTH, 1, kOther);
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1), EC_SUCCESS);
    Process(STREAM_DEPTH, 2, kOther);
    Process(STREAM_DEPTH, 3, kDevice);
    Process(STREAM_DEPTH, 4, kDevice);
    ASSERT_TRUE(Finished(0));

    const QStringList mine = QDir(m_out.path()).entryList({"*_SIMAI000001_tof"}, QDir::Dirs);
    const QStringList other = QDir(m_out.path()).entryList({"*_SIMTR7D0001_tof"}, QDir::Dirs);
    ASSERT_EQ(mine.size(), 1);
    ASSERT_EQ(other.size(), 1);
    const auto raw = [&](const QString& folder, int n) {
        return ReadFile(m_out.path() + "/" + folder + "/Depth[" + QString::number(n) + "].raw");
    };
    const auto samples = [](int seed) {
        const std::vector<uint16_t> s = TestSamples(kDepthW, kDepthH, seed);
        return QByteArray(reinterpret_cast<const char*>(s.data()), int(s.size() * 2));
    };
    EXPECT_EQ(raw(other.first(), 1), samples(1));
    EXPECT_EQ(raw(other.first(), 2), samples(2));
    EXPECT_EQ(raw(mine.first(), 1), samples(3));
    EXPECT_EQ(raw(mine.first(), 2), samples(4));
}

TEST(SavePathTextTest, SerialKeepsOnlyFileNameSafeCharacters)
{
    EXPECT_EQ(FrameSaveStep::SafePathText("SN-123_ab"), QString("SN-123_ab"));
    EXPECT_EQ(FrameSaveStep::SafePathText("../../etc"), QString("______etc"));
    EXPECT_EQ(FrameSaveStep::SafePathText("a/b\\c d.e"), QString("a_b_c_d_e"));
    EXPECT_EQ(FrameSaveStep::SafePathText("\xE5\xBA\x8F"
                                          "1"),
              QString("_1"));
}

// A folder that cannot be made: the failure is logged, the request still ends, and the writers
// go on with the next request's files.
TEST_F(SaveRequestTest, WriteFailureIsLoggedAndWritingGoesOn)
{
    LogCapture log;
    QFile blocker(m_config.path() + "/plainfile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTH);
    Configure(1, With(true, false, false, false, false), m_config.path() + "/plainfile/below");
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1), EC_SUCCESS);
    Process(STREAM_DEPTH, 1);
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(log.WaitFor("cannot create folder"));

    Configure(1, With(true, false, false, false, false));
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1), EC_SUCCESS);
    Process(STREAM_DEPTH, 2);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Files(), (std::set<std::string>{"tof/Depth[1].png", "tof/Depth[1].raw"}));
}

// Through the acquisition task: a request whose device is lost ends (no frame can come), what
// was queued is written; a stopped stream or a closed device ends its request too.
TEST_F(SaveRequestTest, LostOrStoppedDeviceEndsItsRequest)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    ASSERT_EQ(HVSim_SetManualFrames(kDevice, true), 0);  // only the frames pushed below
    ASSERT_EQ(m_control->StartStreaming(kDevice, STREAM_DEPTH), EC_SUCCESS);
    Configure(5, With(true, false, false, false, false));
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1), EC_SUCCESS);
    for (int n = 1; n <= 2; ++n) {
        const int before = m_recorder.Calls();
        HandFrame frame;
        FrameFor(frame, STREAM_DEPTH, n);
        const std::vector<HvSimFrameEntry> entries = frame.SimEntries();
        ASSERT_EQ(HVSim_PushFrame(kDevice, int(entries.size()), entries.data()), 0);
        ASSERT_TRUE(Eventually([&] { return m_recorder.Calls() > before; }));
    }
    EXPECT_TRUE(m_control->IsSaving(kDevice));
    ASSERT_EQ(HVSim_LoseDevice(kDevice), 0);
    HVSim_WaitEvents();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Files(), (std::set<std::string>{"tof/Depth[1].png", "tof/Depth[1].raw",
                                              "tof/Depth[2].png", "tof/Depth[2].raw"}));

    // Another device, stopped while its request is pending.
    constexpr uint32_t kOther = 257;
    ASSERT_EQ(m_control->OpenDevice(kOther), EC_SUCCESS);
    Stream(STREAM_DEPTH, kOther);
    ASSERT_EQ(m_control->StartSaveFrames(kOther, 1), EC_SUCCESS);
    EXPECT_TRUE(m_control->IsSaving(kOther));
    ASSERT_EQ(m_control->StopStreaming(kOther), EC_SUCCESS);
    EXPECT_FALSE(m_control->IsSaving(kOther));

    // And a device closed while its request is pending.
    ASSERT_EQ(m_control->OpenDevice(kOther), EC_SUCCESS);
    Stream(STREAM_DEPTH, kOther);
    ASSERT_EQ(m_control->StartSaveFrames(kOther, 1), EC_SUCCESS);
    EXPECT_TRUE(m_control->IsSaving(kOther));
    ASSERT_EQ(m_control->CloseDevice(kOther, false), EC_SUCCESS);
    EXPECT_FALSE(m_control->IsSaving(kOther));
}

// The controller goes while frames stream in and files are queued: every task stops, nothing
// is written into freed buffers (AddressSanitizer and ThreadSanitizer builds check this), and
// the writers release what they did not write.
TEST_F(SaveRequestTest, ShutdownWhileStreamingAndSaving)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_DEPTH_POINTCLOUD);
    ASSERT_EQ(m_control->StartStreaming(kDevice, STREAM_DEPTHIR), EC_SUCCESS);
    Configure(1000, Switches{});
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 7), EC_SUCCESS);
    ASSERT_TRUE(Eventually([&] { return m_recorder.Calls() >= 3; }));
    EXPECT_TRUE(m_control->IsSaving(0));

    m_control->StopThreadPool();  // the user quits during the save
    for (const auto& registration : m_registrations)
        m_control->UnregisterObserver(registration.first, registration.second, &m_recorder);
    m_registrations.clear();
    DeviceControl::ResetForTests();
    m_control = DeviceControl::GetInstance();
    EXPECT_FALSE(m_control->IsSaving(0));
}

// The exit question asks whether a save runs while a frame may be ending the request on the
// acquisition thread. The answer never turns to "no" before the request's files are written.
TEST_F(SaveRequestTest, SavingLastsUntilTheEndingFramesFilesAreWritten)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTH);
    for (int round = 1; round <= 20; ++round) {
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        Configure(1, With(true, false, false, false, false), out.path());
        ASSERT_EQ(m_control->StartSaveFrames(kDevice, SAVE_MASK_DEPTH_IMAGE), EC_SUCCESS);
        std::thread acquisition([&] { Process(STREAM_DEPTH, round); });
        const bool ended = Eventually([&] { return !m_control->IsSaving(kDevice); });
        const std::set<std::string> written = Files(out.path());
        acquisition.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(written, (std::set<std::string>{"tof/Depth[1].png", "tof/Depth[1].raw"}))
            << "round " << round;
        ASSERT_TRUE(Finished());
    }
}

namespace {

// Every sig_save_request_finished while it lives, taken on the emitting thread.
class FinishedRequests {
public:
    struct Report {
        quint64 id;
        int notWritten;
        QStringList folders;
    };

    explicit FinishedRequests(DeviceControl* control)
    {
        m_connection = QObject::connect(control, &DeviceControl::sig_save_request_finished,
                                        [this](quint64 id, int notWritten, QStringList folders) {
                                            std::lock_guard<std::mutex> lock(m_mutex);
                                            m_reports.push_back({id, notWritten, folders});
                                        });
    }
    ~FinishedRequests() { QObject::disconnect(m_connection); }
    FinishedRequests(const FinishedRequests&) = delete;
    FinishedRequests& operator=(const FinishedRequests&) = delete;

    std::vector<Report> Of(quint64 id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Report> found;
        for (const Report& report : m_reports) {
            if (report.id == id)
                found.push_back(report);
        }
        return found;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Report> m_reports;
    QMetaObject::Connection m_connection;
};

}  // namespace

// A request is reported once, when it has ended and each of its files has been written or has
// failed: with the number of files that could not be written and the folders they were meant
// for. Folders that cannot be made and a disk that fills are both counted, file by file.
TEST_F(SaveRequestTest, EachRequestIsReportedOnceWithTheFilesNotWritten)
{
    QFile blocker(m_config.path() + "/plainfile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unmakeable = m_config.path() + "/plainfile/below";
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_RGB);
    Stream(STREAM_DEPTHIRRGB);

    const struct {
        const char* name;
        SaveFrameMask mask;
        QString depthDir;  // null: the output folder
        QString rgbDir;
        int64_t byteBudget;  // negative: room enough
        int notWritten;      // of two frames
        QStringList failed;  // folder suffixes
    } cases[] = {
        {"all written", 15, QString(), QString(), -1, 0, {}},
        // Depth PNG, RAW, PCD and PLY, IR RAW and PNG: 6 files per frame; 1 RGB PNG.
        {"depth folder cannot be made", 15, unmakeable, QString(), -1, 12, {"_tof"}},
        {"RGB folder cannot be made", 15, QString(), unmakeable, -1, 2, {"_rgb"}},
        {"both cannot be made", 15, unmakeable, unmakeable, -1, 14, {"_tof", "_rgb"}},
        {"disk full", 8, QString(), QString(), 0, 2, {"_rgb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(2, Switches{}, c.depthDir, c.rgbDir);
        FinishedRequests finished(m_control);
        quint64 id = 0;
        {
            FrameFileWriter::SetByteBudgetForTests(c.byteBudget);
            ASSERT_EQ(m_control->StartSaveFrames(kDevice, c.mask, &id), EC_SUCCESS);
            EXPECT_GT(id, 0u);
            for (int seed = 1; seed <= 3; ++seed)
                Process(STREAM_DEPTHIRRGB, seed);
            ASSERT_TRUE(Finished());
            FrameFileWriter::SetByteBudgetForTests(-1);
        }
        // Every file has been handled once IsSaving says no: the report has been made by then.
        const std::vector<FinishedRequests::Report> reports = finished.Of(id);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(finished.Count(), 1u);
        EXPECT_EQ(reports[0].notWritten, c.notWritten);
        ASSERT_EQ(reports[0].folders.size(), c.failed.size());
        for (int i = 0; i < c.failed.size(); ++i)
            EXPECT_TRUE(reports[0].folders[i].endsWith(QString("_%1").arg(kSerial) + c.failed[i]))
                << reports[0].folders[i].toStdString();
    }
}

namespace {

// The files named by the "cannot write" lines of `log` (as the lines show them), each line
// checked for a reason after its path.
std::vector<std::string> NamedFiles(LogCapture& log)
{
    const QRegularExpression line(
        "^Save frame: cannot write (.+?\\.(?:raw|png|pcd|ply)(?: \\(\\d+ characters\\))?): "
        "([^;]+);$");
    std::vector<std::string> files;
    for (const std::string& message : log.Messages("Save frame: cannot write ")) {
        const QRegularExpressionMatch match = line.match(QString::fromStdString(message));
        EXPECT_TRUE(match.hasMatch()) << "a path and a reason: " << message;
        if (match.hasMatch())
            files.push_back(match.captured(1).toStdString());
    }
    return files;
}

}  // namespace

// Every file a request could not write is named in the log with its reason, one line each, and
// the request's one summary counts exactly those lines: folders that cannot be made (a file in
// the way, a path through a file), a full disk (where each PLY after its failed PCD is named
// too), and a read-only folder where it refuses (not for the superuser: that row runs where it
// holds).
TEST_F(SaveRequestTest, EveryFileNotWrittenIsNamedWithItsReason)
{
    QFile blocker(m_config.path() + "/plainfile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString readOnly = m_config.path() + "/read_only";
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool readOnlyHolds = access(qPrintable(readOnly), W_OK) != 0;
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_RGB);
    Stream(STREAM_DEPTHIRRGB);

    struct Case {
        const char* name;
        QString depthDir;  // null: the output folder
        QString rgbDir;
        int64_t byteBudget;  // negative: room enough
        int notWritten;      // of two frames: 6 depth and IR files, 1 RGB file each
    };
    std::vector<Case> cases = {
        {"all written", QString(), QString(), -1, 0},
        {"depth directory is a file", m_config.path() + "/plainfile", QString(), -1, 12},
        {"depth directory below a file", m_config.path() + "/plainfile/below", QString(), -1, 12},
        {"RGB directory is a file", QString(), m_config.path() + "/plainfile", -1, 2},
        {"disk full", QString(), QString(), 0, 14},
    };
    if (readOnlyHolds)
        cases.push_back({"read-only depth directory", readOnly, QString(), -1, 12});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(2, Switches{}, c.depthDir, c.rgbDir);
        FinishedRequests finished(m_control);
        LogCapture log;
        quint64 id = 0;
        FrameFileWriter::SetByteBudgetForTests(c.byteBudget);
        ASSERT_EQ(m_control->StartSaveFrames(kDevice, 15, &id), EC_SUCCESS);
        for (int seed = 1; seed <= 3; ++seed)
            Process(STREAM_DEPTHIRRGB, seed);
        ASSERT_TRUE(Finished());
        FrameFileWriter::SetByteBudgetForTests(-1);
        ASSERT_TRUE(log.Settle());

        const std::vector<FinishedRequests::Report> reports = finished.Of(id);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].notWritten, c.notWritten);
        const std::vector<std::string> named = NamedFiles(log);
        EXPECT_EQ(static_cast<int>(named.size()), c.notWritten) << "one line per file";
        EXPECT_EQ(std::set<std::string>(named.begin(), named.end()).size(), named.size())
            << "no file named twice";
        const std::vector<std::string> summaries = log.Messages(" files not written in ");
        ASSERT_EQ(summaries.size(), c.notWritten > 0 ? 1u : 0u);
        if (c.notWritten > 0) {
            EXPECT_NE(summaries[0].find(": " + std::to_string(c.notWritten) + " files not written"),
                      std::string::npos)
                << summaries[0];
        }
    }
    QFile::setPermissions(readOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A save folder of any length: every log line of the save shows it by its ends and its length,
// so a save into a 130 KB folder name writes short lines, not the name once per file.
TEST_F(SaveRequestTest, HugeSaveFolderKeepsLogLinesShort)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Watch(OBSERVER_RGB);
    Stream(STREAM_DEPTHIRRGB);
    const struct {
        const char* name;
        QString depthDir;
    } cases[] = {
        {"a 130 KB folder name", m_out.path() + "/" + QString(130 * 1024, QLatin1Char('f'))},
        {"a 300-character folder name", m_out.path() + "/" + QString(300, QLatin1Char('f'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(2, Switches{}, c.depthDir);
        FinishedRequests finished(m_control);
        LogCapture log;
        quint64 id = 0;
        ASSERT_EQ(m_control->StartSaveFrames(kDevice, 15, &id), EC_SUCCESS);
        for (int seed = 1; seed <= 3; ++seed)
            Process(STREAM_DEPTHIRRGB, seed);
        ASSERT_TRUE(Finished());
        ASSERT_TRUE(log.Settle());

        const std::vector<FinishedRequests::Report> reports = finished.Of(id);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].notWritten, 12);
        ASSERT_EQ(reports[0].folders.size(), 1);
        EXPECT_TRUE(reports[0].folders[0].startsWith(c.depthDir + "/")) << "reported whole";
        EXPECT_TRUE(reports[0].folders[0].endsWith(QString(kSerial) + "_tof"));
        EXPECT_EQ(NamedFiles(log).size(), 12u);
        EXPECT_LE(log.LongestMessage(), 600u);
        const std::vector<std::string> summaries = log.Messages(" files not written in ");
        ASSERT_EQ(summaries.size(), 1u);
        const std::string shown = PathForLog(reports[0].folders[0]).toStdString();
        EXPECT_NE(summaries[0].find(shown), std::string::npos) << summaries[0];
        EXPECT_EQ(shown.rfind(m_out.path().toStdString() + "/fff", 0), 0u) << shown;
        EXPECT_NE(shown.find(std::string(kSerial) + "_tof (" +
                             std::to_string(reports[0].folders[0].size()) + " characters)"),
                  std::string::npos)
            << shown;
    }
}

// Requests that write nothing get no number and no report; a request whose stream stops is
// reported with what it wrote.
TEST_F(SaveRequestTest, OnlyRequestsWithFilesAreNumberedAndReported)
{
    Watch(OBSERVER_DEPTH_IMAGE);
    Stream(STREAM_DEPTH);
    Configure(5, With(true, false, false, false, false));
    FinishedRequests finished(m_control);
    quint64 id = 99;
    EXPECT_EQ(m_control->StartSaveFrames(999, 1, &id), EC_FAILED);
    EXPECT_EQ(id, 0u) << "refused";
    EXPECT_EQ(m_control->StartSaveFrames(kDevice, SAVE_MASK_RGB, &id), EC_SUCCESS);
    EXPECT_EQ(id, 0u) << "nothing this stream delivers";

    quint64 first = 0, second = 0;
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1, &first), EC_SUCCESS);
    Process(STREAM_DEPTH, 1);
    ASSERT_EQ(m_control->StopStreaming(kDevice), EC_SUCCESS);
    ASSERT_TRUE(Finished());
    Stream(STREAM_DEPTH);
    ASSERT_EQ(m_control->StartSaveFrames(kDevice, 1, &second), EC_SUCCESS);
    EXPECT_GT(second, first);
    for (int seed = 1; seed <= 5; ++seed)
        Process(STREAM_DEPTH, seed);
    ASSERT_TRUE(Finished());

    ASSERT_EQ(finished.Of(first).size(), 1u);
    EXPECT_EQ(finished.Of(first)[0].notWritten, 0);
    ASSERT_EQ(finished.Of(second).size(), 1u);
    EXPECT_EQ(finished.Count(), 2u);
}
