// Maintenance and configuration: wrappers, uploads, configuration files, trigger, time sync.
#include "DeviceControlTestSupport.h"
#include "FrameProcessingTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <map>

using namespace control_test;

namespace {

// One row of the wrapper table: the name of the library function the wrapper reaches, a call that
// drives the wrapper, and the exact line the simulated library should log for it. The name is used
// twice, to filter the call log and to pick which function HVSim_FailNext makes fail, so it must
// match the library's function name exactly.
struct WrapperCase {
    const char* function;
    std::function<int(DeviceControl&)> call;
    // Null skips the exact-line check, so that case only checks that one call of the function was
    // logged.
    const char* logLine;
};

// Builds the wrapper cases. The expected lines show how the simulated library logs each call: the
// function name, then its arguments in order. kType7 appears there as 263 and kTypeUnknown as 268.
std::vector<WrapperCase> Wrappers()
{
    // Static, so the address passed to GetSyncMode still points at live storage when gtest runs
    // the lambda, well after Wrappers has returned.
    static int mode = 0;
    return {
        {"UpdateFirmwareFileCount",
         [](DeviceControl& c) { return c.UpdateFirmwareFileCount(kType7, 1); },
         "UpdateFirmwareFileCount 263 1"},
        {"ChangeDeviceIP", [](DeviceControl& c) { return c.ChangeDeviceIP(kType7, 0x0A02000Au); },
         nullptr},
        {"SetSyncMode", [](DeviceControl& c) { return c.SetSyncMode(1); }, "SetSyncMode 1 0"},
        {"GetSyncMode", [](DeviceControl& c) { return c.GetSyncMode(&mode); }, "GetSyncMode"},
        {"StartNTPServer", [](DeviceControl& c) { return c.StartNTPServer(); }, "StartNTPServer"},
        {"StopNTPServer", [](DeviceControl& c) { return c.StopNTPServer(); }, "StopNTPServer"},
        {"UpdateAIModelFileInfo",
         [](DeviceControl& c) {
             // The expected log line prints the two floats as 0.45 and 0.5. The null pointer
             // argument does not appear in that line.
             return c.UpdateAIModelFileInfo(kTypeUnknown, 0, 1, nullptr, 0.45f, 0.5f);
         },
         "UpdateAIModelFileInfo 268 0 1 0.45 0.5"},
    };
}

// gtest calls this to print the parameter in test output and failure messages. Without it, gtest
// would dump the struct's raw bytes; this prints only the function name.
void PrintTo(const WrapperCase& c, std::ostream* os)
{
    *os << c.function;
}

// A fixture with the controller set-up of ControllerTest that also takes one WrapperCase per
// instantiation through GetParam.
class WrapperTest : public ControllerTest, public ::testing::WithParamInterface<WrapperCase> {};

// Collects sig_update_param_widget emissions.
struct ParamSignals {
    // The lambda captures this and appends a copy of each emitted DeviceParam. Tests build the
    // collector after opening and setting up the device, so only the emissions of the step under
    // test are counted.
    explicit ParamSignals(DeviceControl* control)
    {
        connection = QObject::connect(control, &DeviceControl::sig_update_param_widget,
                                      [this](DeviceParam param) { seen.push_back(param); });
    }
    // Disconnects because the controller outlives the collector. A later emission would otherwise
    // push into a destroyed vector.
    ~ParamSignals() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;
    // Every emission in order. Tests expect either none or exactly one per import.
    std::vector<DeviceParam> seen;
};

// The controller takes a path as a byte length plus UTF-8 bytes. For a non-ASCII path the byte
// length is larger than the QString's character count.
QByteArray Utf8(const QString& path)
{
    return path.toUtf8();
}

// Truncate lets a loop reuse one path without leftovers from a longer earlier text. The QFile
// closes, and so flushes, when it goes out of scope, before any import reads the file. An ASSERT
// here returns only from this helper, not from the calling test.
void WriteFile(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// What the camera itself reports, through the library's getters.
struct CameraSettings {
    bool mirror = false;
    bool flip = false;
    bool filterOn = false;
    int integralTime = 0;
    int frameRate = 0;
    // The filter types in the order the camera applies them.
    std::vector<int> chain;
    // The parameters for each of the six filter types ReadCamera queries, keyed by type, whether
    // or not the type is in the chain.
    std::map<int, std::vector<float>> params;

    // Compares every field, including the parameters, so that EXPECT_EQ on two snapshots catches
    // any change.
    bool operator==(const CameraSettings& o) const
    {
        return mirror == o.mirror && flip == o.flip && filterOn == o.filterOn &&
               integralTime == o.integralTime && frameRate == o.frameRate && chain == o.chain &&
               params == o.params;
    }
};

// Prints everything except the filter parameters. A mismatch that lies only in params prints two
// identical-looking values.
void PrintTo(const CameraSettings& c, std::ostream* os)
{
    *os << "mirror " << c.mirror << " flip " << c.flip << " filter " << c.filterOn << " time "
        << c.integralTime << " fps " << c.frameRate << " chain";
    for (int type : c.chain)
        *os << " " << type;
}

// Reads the settings straight from the library's global getters rather than the controller's
// record. Tests can then check the camera and the record on their own, for example that a refused
// import left the camera untouched. Each getter is expected to return 0.
CameraSettings ReadCamera(uint32_t id)
{
    CameraSettings c;
    EXPECT_EQ(0, ::GetMirror(id, &c.mirror));
    EXPECT_EQ(0, ::GetFlip(id, &c.flip));
    EXPECT_EQ(0, ::GetFilter(id, &c.filterOn));
    EXPECT_EQ(0, ::GetIntegralTime(id, &c.integralTime));
    EXPECT_EQ(0, ::GetFrameRate(id, &c.frameRate));
    // The buffers hold at most 10 entries. On input, count gives the capacity; on output, the
    // number filled, which is the number copied into chain.
    int types[10] = {};
    int count = 10;
    EXPECT_EQ(0, ::GetFilterList(id, &count, types));
    c.chain.assign(types, types + count);
    for (int type : {HV_FILTER_MEDIAN, HV_FILTER_AMPLITUDE, HV_FILTER_EDGE, HV_FILTER_SPECKLE,
                     HV_FILTER_TIME, HV_FILTER_IR}) {
        float values[10] = {};
        int n = 10;
        // n works the same way as count above: capacity in, number of parameters out.
        EXPECT_EQ(0, ::GetFilterParam(id, type, &n, values));
        c.params[type].assign(values, values + n);
    }
    return c;
}

}  // namespace

// Each wrapper must pass a successful call through unchanged, returning 0 and logging exactly one
// library call. It must turn a library failure, here one injected busy status, into the return
// value 1.
TEST_P(WrapperTest, PassesTheCallThroughAndReportsAnyFailureAsOne)
{
    const WrapperCase& c = GetParam();
    // Opens kType7 and kTypeUnknown because the cases address those two devices. The sync-mode and
    // NTP calls take no device.
    Discover();
    for (uint32_t id : {kType7, kTypeUnknown})
        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
    // Clears the log after opening, so the count below sees only the wrapper's own call.
    HVSim_ClearCallLog();
    EXPECT_EQ(0, c.call(*m_control));
    // Exactly one logged call means the wrapper neither retries nor adds a call of the same name.
    const std::vector<std::string> calls = CallsOf({c.function});
    ASSERT_EQ(1u, calls.size());
    if (c.logLine) {
        EXPECT_EQ(c.logLine, calls.front());
    }

    // Injects one failure with HV_STATUS_BUSY. The wrapper has to report it as 1, not as the
    // library's own status.
    HVSim_FailNext(c.function, 0, 1, HV_STATUS_BUSY);
    EXPECT_EQ(1, c.call(*m_control));
}

// The name generator gives each instance its function name as a suffix, for example SetSyncMode,
// so a failing case can be told apart.
INSTANTIATE_TEST_SUITE_P(Wrappers, WrapperTest, ::testing::ValuesIn(Wrappers()),
                         [](const ::testing::TestParamInfo<WrapperCase>& info) {
                             return std::string(info.param.function);
                         });

// Uploads ------------------------------------------------------------------------------------------

class UploadTest : public ControllerTest {
protected:
    // With kChunk at 1,000,000 and a 2,500,000-byte image, the image goes as three chunks: at
    // offset 0, at 1,000,000, and a short one of 500,000 at 2,000,000.
    static constexpr uint32_t kChunk = 1000000;

    void SetUp() override
    {
        ControllerTest::SetUp();
        // 2 * 1,000,000 + 500,000 = 2,500,000 bytes. This is the size passed to
        // UpdateFirmwareFileInfo and logged as 2500000.
        m_image.resize(2 * kChunk + 500000);
        for (size_t i = 0; i < m_image.size(); ++i)
            m_image[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
        // fromRawData wraps the vector without copying, so the digest covers exactly the image
        // bytes the chunks send.
        const QByteArray md5 = QCryptographicHash::hash(
            QByteArray::fromRawData(reinterpret_cast<const char*>(m_image.data()),
                                    static_cast<int>(m_image.size())),
            QCryptographicHash::Md5);
        // An MD5 digest is 16 bytes, the size of m_md5.
        std::memcpy(m_md5, md5.constData(), 16);
    }

    // Sends the chunk at offset. Its length is the smaller of kChunk and what remains, so offset
    // 2,000,000 gives 2,500,000 − 2,000,000 = 500,000. Callers pass only 0, kChunk and 2 * kChunk,
    // so offset never exceeds the size.
    int Chunk(uint32_t id, uint32_t offset)
    {
        const uint32_t length =
            std::min<uint32_t>(kChunk, static_cast<uint32_t>(m_image.size()) - offset);
        return m_control->UpdateFirmwareFile(id, offset, m_image.data() + offset, length);
    }

    std::vector<uint8_t> m_image;
    uint8_t m_md5[16] = {};
};

// A chunk the camera refuses returns 1. The controller does not resend it; the caller sends it
// again at the same offset, and the log shows the offset 1000000 twice. After execute and close,
// reopening the device shows other firmware.
TEST_F(UploadTest, FirmwareGoesInChunksAndARefusedChunkIsSentAgainAtItsOffset)
{
    // Keeps the version from before the update, to compare with the record after the device is
    // found again.
    const std::string oldVersion = Open(kType7).strHWVersion;
    ASSERT_EQ(0, m_control->UpdateFirmwareFileCount(kType7, 1));
    ASSERT_EQ(0, m_control->UpdateFirmwareFileInfo(kType7, 0, static_cast<uint32_t>(m_image.size()),
                                                   m_md5, "update.img"));
    ASSERT_EQ(0, Chunk(kType7, 0));
    // Makes the next UpdateFirmwareFile for kType7 fail once.
    HVSim_FailNext("UpdateFirmwareFile", kType7, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(1, Chunk(kType7, kChunk));
    ASSERT_EQ(0, Chunk(kType7, kChunk));
    ASSERT_EQ(0, Chunk(kType7, 2 * kChunk));
    ASSERT_EQ(0, m_control->UpdateFirmwareFileSingleCompleted(kType7));
    ASSERT_EQ(0, m_control->UpdateFirmwareFileExecute(kType7));
    ASSERT_EQ(EC_SUCCESS, m_control->CloseDevice(kType7, true));

    // The log records the device, offset and length of each chunk. The file info line carries the
    // size and file name but not the digest.
    EXPECT_EQ(
        (std::vector<std::string>{
            "UpdateFirmwareFileCount 263 1", "UpdateFirmwareFileInfo 263 0 2500000 update.img",
            "UpdateFirmwareFile 263 0 1000000", "UpdateFirmwareFile 263 1000000 1000000",
            "UpdateFirmwareFile 263 1000000 1000000", "UpdateFirmwareFile 263 2000000 500000",
            "UpdateFirmwareFileSingleCompleted 263", "UpdateFirmwareFileExecute 263",
            "CloseDevice 263"}),
        CallsOf({"UpdateFirmwareFileCount", "UpdateFirmwareFileInfo", "UpdateFirmwareFile",
                 "UpdateFirmwareFileSingleCompleted", "UpdateFirmwareFileExecute", "CloseDevice"}));

    // After the update the device is found and opened again: its record shows the new firmware.
    Discover();
    // The device has to be discovered and opened anew before its record shows the version read
    // after the update.
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    EXPECT_NE(oldVersion, Record(kType7).strHWVersion);
}

// The retry budget is the caller's. After five refused attempts at offset 1,000,000, completing
// and executing the upload both return 1.
TEST_F(UploadTest, FiveRefusalsOfAChunkLeaveTheUploadIncomplete)
{
    Open(kType7);
    ASSERT_EQ(0, m_control->UpdateFirmwareFileCount(kType7, 1));
    ASSERT_EQ(0, m_control->UpdateFirmwareFileInfo(kType7, 0, static_cast<uint32_t>(m_image.size()),
                                                   m_md5, "update.img"));
    ASSERT_EQ(0, Chunk(kType7, 0));
    HVSim_FailNext("UpdateFirmwareFile", kType7, 5, HV_STATUS_GENERAL);
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(1, Chunk(kType7, kChunk));
    EXPECT_EQ(1, m_control->UpdateFirmwareFileSingleCompleted(kType7));
    EXPECT_EQ(1, m_control->UpdateFirmwareFileExecute(kType7));
    // One logged call for the accepted first chunk, plus the five refused attempts.
    EXPECT_EQ(5u + 1u, CallsOf({"UpdateFirmwareFile"}).size());
}

// The AI model upload works like the firmware upload: a refused chunk at offset 0 returns 1 and is
// sent again. The log keeps the order, with the refused call first, then both calls at offset 0
// before the one at 1,000,000.
TEST_F(UploadTest, AiModelGoesInChunksWithTheirOffsets)
{
    Open(kTypeUnknown);  // the RGBDAI camera
    ASSERT_EQ(0, m_control->UpdateAIModelFileInfo(kTypeUnknown, 0, 1, nullptr, 0.45f, 0.5f));
    HVSim_FailNext("UpdateAIModelFile", kTypeUnknown, 1, HV_STATUS_GENERAL);
    EXPECT_EQ(1, m_control->UpdateAIModelFile(kTypeUnknown, 0, m_image.data(), kChunk));
    for (uint32_t offset : {0u, kChunk})
        ASSERT_EQ(
            0, m_control->UpdateAIModelFile(kTypeUnknown, offset, m_image.data() + offset, kChunk));
    EXPECT_EQ((std::vector<std::string>{
                  "UpdateAIModelFileInfo 268 0 1 0.45 0.5", "UpdateAIModelFile 268 0 1000000",
                  "UpdateAIModelFile 268 0 1000000", "UpdateAIModelFile 268 1000000 1000000"}),
              CallsOf({"UpdateAIModelFileInfo", "UpdateAIModelFile"}));
}

// Configuration files ------------------------------------------------------------------------------

TEST_F(ControllerTest, ConfigurationRoundTripsThroughTheLibrary)
{
    // QTemporaryDir removes the directory and the files written into it when it goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A non-ASCII file name checks that the path reaches the library as its UTF-8 bytes with their
    // byte length.
    const QString path = dir.filePath(QString::fromUtf8("配置_ü_sdkconfig.yaml"));
    const QByteArray utf8 = Utf8(path);

    Open(kType7);
    ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(kType7, true));
    ASSERT_EQ(EC_SUCCESS, m_control->SetFlip(kType7, true));
    // Export is called with the path's byte length and bytes. The expected log line checks that
    // both arrive unchanged.
    ASSERT_EQ(0, m_control->ExportConfiguration(kType7, utf8.size(), utf8.constData()));
    EXPECT_EQ("ExportConfiguration 263 " + std::to_string(utf8.size()) + " " + utf8.toStdString(),
              CallsOf({"ExportConfiguration"}).front());

    // Parses the exported file directly into a default configuration. The result is what the
    // record's sdkConfig must equal byte for byte after the import.
    SdkConfiguration exported = SdkConfigurationDefault();
    ASSERT_EQ(0, ::ParseConfiguration(utf8.size(), utf8.constData(), &exported));
    // Switches mirror and flip off after the export, so the import has to switch them back on to
    // pass.
    ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(kType7, false));
    ASSERT_EQ(EC_SUCCESS, m_control->SetFlip(kType7, false));

    // Built after the two setters above, so only the import's emission is collected.
    ParamSignals emitted(m_control);
    HVSim_ClearCallLog();
    // The import parses the file, sets mirror and flip in the record, stores the parsed block,
    // marks a configuration pending and emits sig_update_param_widget once.
    ASSERT_EQ(EC_SUCCESS, m_control->ImportConfiguration(kType7, utf8.size(), utf8.constData()));
    EXPECT_EQ("ParseConfiguration " + std::to_string(utf8.size()) + " " + utf8.toStdString(),
              CallsOf({"ParseConfiguration"}).front());

    const DeviceParam param = Record(kType7);
    EXPECT_TRUE(param.bMirror);
    EXPECT_TRUE(param.bFlip);
    EXPECT_TRUE(param.bConfigPending);
    EXPECT_EQ(0, std::memcmp(&exported, &param.sdkConfig, sizeof(SdkConfiguration)));
    ASSERT_EQ(1u, emitted.seen.size());
    EXPECT_TRUE(emitted.seen.front().bConfigPending);
    EXPECT_TRUE(emitted.seen.front().bMirror);
    // Mirror, flip, filter switch and the depth and RGB resolutions are applied at once.
    EXPECT_EQ((std::vector<std::string>{"SetMirror 263 1", "SetFlip 263 1"}),
              CallsOf({"SetMirror", "SetFlip"}));
    // The filter switch is applied once, and the frame resolution twice: once for depth and once
    // for RGB.
    EXPECT_EQ(1u, CallsOf({"SetFilter"}).size());
    EXPECT_EQ(2u, CallsOf({"SetFrameResolution"}).size());
}

// Importing for a device without a record returns EC_INVALID_DEVICE before anything is parsed.
// That covers kType7, which is never opened here, and id 0. A missing file or one the parser
// refuses returns EC_FAILED after the parse alone and leaves the record without a pending
// configuration.
TEST_F(ControllerTest, ConfigurationImportWithoutRecordOrReadableFileChangesNothing)
{
    QTemporaryDir dir;
    const QByteArray good = Utf8(dir.filePath("good.yaml"));
    WriteFile(dir.filePath("good.yaml"), "mirror: true\n");
    const QByteArray missing = Utf8(dir.filePath("missing.yaml"));
    const QByteArray broken = Utf8(dir.filePath("broken.yaml"));
    // A file the parser is expected to refuse.
    WriteFile(dir.filePath("broken.yaml"), "depth_resolution: 9\n");

    // Only kType1 is opened, so kType7 has no record.
    Open(kType1);
    ParamSignals emitted(m_control);

    // A device without a record: nothing is parsed or applied.
    EXPECT_EQ(EC_INVALID_DEVICE,
              m_control->ImportConfiguration(kType7, good.size(), good.constData()));
    EXPECT_EQ(EC_INVALID_DEVICE, m_control->ImportConfiguration(0, good.size(), good.constData()));
    EXPECT_TRUE(HVSim_CallLog().empty());

    for (const QByteArray& path : {missing, broken}) {
        SCOPED_TRACE(path.toStdString());
        HVSim_ClearCallLog();
        EXPECT_EQ(EC_FAILED, m_control->ImportConfiguration(kType1, path.size(), path.constData()));
        EXPECT_EQ(1u, HVSim_CallLog().size());  // the parse alone
        EXPECT_FALSE(Record(kType1).bConfigPending);
    }
    EXPECT_TRUE(emitted.seen.empty());
}

// A file with only mirror, flip and filter_on causes no resolution call, and the depth resolution
// code stays what it was at opening. The import still counts as pending and emits once.
TEST_F(ControllerTest, ConfigurationWithoutResolutionsChangesNoResolution)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("plain.yaml"), "mirror: true\nflip: true\nfilter_on: false\n");
    const QByteArray path = Utf8(dir.filePath("plain.yaml"));
    const DeviceParam before = Open(kType7);
    ParamSignals emitted(m_control);
    ASSERT_EQ(EC_SUCCESS, m_control->ImportConfiguration(kType7, path.size(), path.constData()));
    EXPECT_TRUE(CallsOf({"SetFrameResolution"}).empty());
    const DeviceParam after = Record(kType7);
    EXPECT_TRUE(after.bMirror);
    EXPECT_TRUE(after.bFlip);
    EXPECT_FALSE(after.bFilterOn);
    EXPECT_EQ(before.mapCurrentResolution.at(RESOLUTION_KIND_DEPTH).nCode,
              after.mapCurrentResolution.at(RESOLUTION_KIND_DEPTH).nCode);
    ASSERT_EQ(1u, emitted.seen.size());
    EXPECT_TRUE(emitted.seen.front().bConfigPending);
}

// The device lists only depth code 2, so the record has no current depth resolution. Importing a
// file that names code 2 still succeeds when the camera refuses the resolution once. Afterwards
// the record holds code 2 as 640 × 480.
TEST_F(ControllerTest, ImportedDepthResolutionIsKeptEvenWhenTheCameraRefusesIt)
{
    HvSimDeviceDesc desc = MakeDevice(41, 1);
    desc.depthCodes[0] = 2;  // no 320-wide entry: no current depth resolution after opening
    desc.depthCodeCount = 1;
    SetDevices({desc});
    // Checks the precondition: the record has no depth entry before the import.
    ASSERT_EQ(0u, Open(41).mapCurrentResolution.count(RESOLUTION_KIND_DEPTH));

    QTemporaryDir dir;
    WriteFile(dir.filePath("depth.yaml"), "depth_resolution: 2\n");
    const QByteArray path = Utf8(dir.filePath("depth.yaml"));
    // Makes the camera refuse the next SetFrameResolution for device 41, the one the import sends.
    HVSim_FailNext("SetFrameResolution", 41, 1, HV_STATUS_GENERAL);
    ASSERT_EQ(EC_SUCCESS, m_control->ImportConfiguration(41, path.size(), path.constData()));
    // at() would throw if the import had not added a depth entry to the record.
    const ResolutionInfo depth = Record(41).mapCurrentResolution.at(RESOLUTION_KIND_DEPTH);
    EXPECT_EQ(2u, depth.nCode);
    EXPECT_EQ(640u, depth.nWidth);
    EXPECT_EQ(480u, depth.nHeight);
}

// Mirror, flip and filter switched on, away from the bare block's defaults, so that a file that
// switched them off would show.
void SwitchAllOn(DeviceControl* control, uint32_t id)
{
    // An ASSERT here leaves only this helper; the test that called it keeps running.
    ASSERT_EQ(EC_SUCCESS, control->SetMirror(id, true));
    ASSERT_EQ(EC_SUCCESS, control->SetFlip(id, true));
    ASSERT_EQ(EC_SUCCESS, control->SetFilter(id, true));
}

// Every file here, and /proc/self/status, is refused by the library's parser. The library writes
// its reason, with the path, to stderr, and the controller logs the path and the library's status.
// The camera, the record and its stored block stay unchanged, and no setter runs and no signal is
// emitted.
TEST_F(ControllerTest, RefusedConfigurationIsLoggedWithItsPathAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Open(kType7);
    SwitchAllOn(m_control, kType7);
    // Snapshots of the camera and of the record, taken after switching everything on. Each refused
    // file is compared against them.
    const CameraSettings camera = ReadCamera(kType7);
    const DeviceParam before = Record(kType7);
    HVSim_ClearCallLog();
    ParamSignals emitted(m_control);
    pipeline_test::LogCapture log;

    const std::vector<std::pair<const char*, const char*>> files = {
        {"empty map", "{}\n"},
        {"misspelt key", "mirorr: false\n"},
        {"duplicate key", "mirror: true\nflip: false\nmirror: false\n"},
        {"duplicate filter type",
         "filters:\n  - {type: 1, params: [3, 1]}\n  - {type: 1, params: [5, 2]}\n"},
        {"wrong value type", "flip: [false]\n"},
        {"out-of-range value", "mirror: false\nintegral_time: 99999\n"},
        {"the simulated-camera device file", "devices:\n  - {id: 300, type: 7, ip: 192.0.2.80}\n"},
        {"not YAML", "Dear camera,\n\tplease: hold: still\n"},
    };
    // Each file is written under its own name, bad0.yaml, bad1.yaml and so on, so no file's text
    // replaces another's.
    std::vector<QByteArray> paths;
    for (size_t i = 0; i < files.size(); ++i) {
        const QString file = dir.filePath(QStringLiteral("bad%1.yaml").arg(i));
        WriteFile(file, files[i].second);
        paths.push_back(Utf8(file));
    }
    paths.push_back(QByteArrayLiteral("/proc/self/status"));  // a map of unknown keys
    for (const QByteArray& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Captures stderr around each import to read the library's own reason for the refusal.
        testing::internal::CaptureStderr();
        EXPECT_EQ(EC_FAILED, m_control->ImportConfiguration(kType7, path.size(), path.constData()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("ParseConfiguration " + path.toStdString() + ": "), std::string::npos)
            << "the library names the reason: " << said;
        // WaitFor looks for a log line containing the text: the path, followed by the library's
        // status.
        EXPECT_TRUE(log.WaitFor("configuration file " + path.toStdString() +
                                " refused by the camera library (status 10"));
        // Checked after every file, so a change made by any one refused file shows at once.
        EXPECT_EQ(camera, ReadCamera(kType7));
        const DeviceParam after = Record(kType7);
        EXPECT_TRUE(after.bMirror);
        EXPECT_TRUE(after.bFlip);
        EXPECT_TRUE(after.bFilterOn);
        EXPECT_FALSE(after.bConfigPending);
        EXPECT_EQ(0, std::memcmp(&before.sdkConfig, &after.sdkConfig, sizeof(SdkConfiguration)));
    }
    // Over all the refused files, the setters that an accepted import would call are never called.
    EXPECT_EQ(std::vector<std::string>(),
              CallsOf({"SetMirror", "SetFlip", "SetFilter", "SetFrameResolution"}));
    EXPECT_TRUE(emitted.seen.empty());
}

// Files the library takes for some camera, imported into one that may not take them ---------------

namespace {

// One configuration file imported into one device, with the expected result. Refused cases list
// the log line parts that must appear. Accepted cases can check the values the camera holds once
// streaming has replayed the file.
struct CapabilityCase {
    const char* name;
    uint32_t device;
    const char* text;
    bool refused;
    // Each entry is a substring; some line of the import's log must contain it.
    std::vector<std::string> logged;   // parts of the error lines the import logs
    // Zero means not checked, so a case cannot check a value of zero.
    int timeAfter = 0;                 // accepted: the camera's integration time after the
    int fpsAfter = 0;                  // replay, its frame rate (0: not checked) and its filter
    std::vector<int> chainAfter = {};  // chain (empty: not checked)
};

void PrintTo(const CapabilityCase& c, std::ostream* os)
{
    *os << c.name;
}

// Some refusals come from the controller's capability checks and are logged as "configuration
// refused: …". The others come from the library's parser and are logged with parser's text.
std::vector<CapabilityCase> CapabilityCases()
{
    const std::string parser = "refused by the camera library (status 10";
    // The cases trace the range check. For kType7, integral_time 4000 falls outside [100, 2000] at
    // depth code 2, and 2000, the top edge, passes. kType1 accepts 4000 at its current resolution.
    // The same value is refused when the file also sets depth_resolution 2, because the range of
    // the file's code is used. When the file's code is itself refused, the current code's range is
    // used.
    return {
        {"IntegralTimeAboveTheTr9MaxRange",
         kType7,
         "mirror: false\nintegral_time: 4000\n",
         true,
         {"configuration refused: integral_time 4000 outside [100, 2000], the camera's range at "
          "depth resolution 2"}},
        {"IntegralTimeAtTheTopOfTheTr9MaxRange", kType7, "integral_time: 2000\n", false, {}, 2000},
        {"IntegralTimeOfTheTr7AtItsSmallResolution",
         kType1,
         "integral_time: 4000\n",
         false,
         {},
         4000},
        {"IntegralTimeAgainstTheDepthResolutionOfTheFile",
         kType1,
         "depth_resolution: 2\nintegral_time: 4000\n",
         true,
         {"integral_time 4000 outside [100, 2000], the camera's range at depth resolution 2"}},
        {"DepthResolution5OnTheTr9Max",
         kType7,
         "flip: false\ndepth_resolution: 5\n",
         true,
         {"configuration refused: depth_resolution 5 is not one the camera lists: [2]"}},
        {"DepthResolution5OnTheTr7Dual",
         kType1,
         "flip: false\ndepth_resolution: 5\n",
         true,
         {"depth_resolution 5 is not one the camera lists: [1, 2]"}},
        {"DepthResolution5OnTheTr5X",
         kType5,
         "flip: false\ndepth_resolution: 5\n",
         true,
         {"depth_resolution 5 is not one the camera lists: [2, 1]"}},
        {"DepthResolution5OnTheTr9Ai",
         kTypeUnknown,
         "flip: false\ndepth_resolution: 5\n",
         true,
         {"depth_resolution 5 is not one the camera lists: [2, 1]"}},
        {"RgbResolutionTheTr7Lacks",
         kType1,
         "mirror: false\nrgb_resolution: 6\n",
         true,
         {"rgb_resolution 6 is not one the camera lists: [1, 4, 3, 2]"}},
        {"RgbResolutionOnACameraWithoutRgb",
         kType5,
         "rgb_resolution: 2\n",
         true,
         {"rgb_resolution 2 is not one the camera lists: none"}},
        {"AmplitudeFilterOnTheTr9Max",
         kType7,
         "filters:\n  - {type: 2, params: [20]}\n",
         true,
         {"filters entry 1 type 2 is not one of the camera's filters [11, 1, 3, 4, 8]"}},
        {"IrFilterOnTheTr7",
         kType1,
         "filters:\n  - {type: 1, params: [3, 1]}\n  - {type: 11, params: [64]}\n",
         true,
         {"filters entry 2 type 11 is not one of the camera's filters [2, 1, 3, 4, 8]"}},
        {"FilterWithTooFewParameters",
         kType1,
         "filters:\n  - {type: 4, params: [50]}\n",
         true,
         {parser}},
        {"FrameRateOfACameraThatCannotSetIt",
         kType1,
         "mirror: false\nframe_rate: 15\n",
         true,
         {"frame_rate 15: the camera's frame rate cannot be set; it runs at 30"}},
        {"FrameRateACameraThatCannotSetItRunsAt", kType1, "frame_rate: 30\n", false, {}, 0, 30},
        {"FrameRateBelowTheSliderButWithinTheCamera", kType5, "frame_rate: 5\n", false, {}, 0, 5},
        {"FrameRateAboveEveryCamera", kType5, "frame_rate: 31\n", true, {parser}},
        {"EveryRefusalIsNamed",
         kType7,
         "depth_resolution: 5\nrgb_resolution: 1\nintegral_time: 4000\n"
         "filters:\n  - {type: 2, params: [20]}\n",
         true,
         {"depth_resolution 5 is not one",
          "rgb_resolution 1 is not one the camera lists: [2, 6, 5, 4]",
          "filters entry 1 type 2 is not one"}},
        // The file's depth code has no range: the integration time is held to the current one.
        {"IntegralTimeBesideARefusedDepthResolution",
         kType7,
         "depth_resolution: 5\nintegral_time: 4000\n",
         true,
         {"configuration refused: depth_resolution 5 is not one the camera lists: [2]; the camera "
          "keeps its settings",
          "configuration refused: integral_time 4000 outside [100, 2000], the camera's range at "
          "its current depth resolution 2; the camera keeps its settings"}},
        {"FilterChainOfTheTr9MaxWithAnEntryWithoutParameters",
         kType7,
         "filters:\n  - {type: 11, params: [80]}\n  - {type: 8}\n",
         false,
         {},
         0,
         0,
         {11, 8}},
    };
}

// The codes of a record's current resolutions, by kind.
std::map<int, uint32_t> CurrentCodes(const DeviceParam& param)
{
    // Reduces each current resolution to its code, by kind, so that before and after can be
    // compared with ==.
    std::map<int, uint32_t> codes;
    for (const auto& entry : param.mapCurrentResolution)
        codes[entry.first] = entry.second.nCode;
    return codes;
}

// A fixture with the controller set-up of ControllerTest that takes one CapabilityCase per
// instantiation.
class CapabilityTest : public ControllerTest,
                       public ::testing::WithParamInterface<CapabilityCase> {};

}  // namespace

// A refused file returns EC_FAILED and changes neither the camera nor the record. It emits nothing
// and leaves nothing pending, so a later stream start replays nothing either. An accepted file
// returns EC_SUCCESS and emits once with a pending configuration. Its integration time, frame rate
// and chain reach the camera only when streaming starts.
TEST_P(CapabilityTest, AFileTheCameraCannotTakeIsRefusedWholeAndLogged)
{
    const CapabilityCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("camera.yaml"), c.text);
    const QByteArray path = Utf8(dir.filePath("camera.yaml"));
    Open(c.device);
    ASSERT_EQ(0, HVSim_SetManualFrames(c.device, true));
    SwitchAllOn(m_control, c.device);
    const CameraSettings camera = ReadCamera(c.device);
    const DeviceParam before = Record(c.device);
    HVSim_ClearCallLog();
    ParamSignals emitted(m_control);
    pipeline_test::LogCapture log;

    testing::internal::CaptureStderr();  // the library's reason, for the files it refuses itself
    const ErrorCode result =
        m_control->ImportConfiguration(c.device, path.size(), path.constData());
    // The captured text is discarded. Only the controller's log lines are checked here.
    testing::internal::GetCapturedStderr();
    // Waits for every expected part before checking calls and state.
    for (const std::string& part : c.logged)
        EXPECT_TRUE(log.WaitFor(part)) << part;
    // The calls the controller makes at stream start to apply a pending configuration.
    const std::initializer_list<const char*> replayed = {
        "SetIntegralTime", "SetFrameRate", "ClearFilter", "AddFilter", "SetFilterParam"};

    if (c.refused) {
        EXPECT_EQ(EC_FAILED, result);
        // No setter at all ran during the refused import, not even for the keys the camera could
        // take.
        EXPECT_EQ(
            std::vector<std::string>(),
            CallsOf({"SetMirror", "SetFlip", "SetFilter", "SetFrameResolution", "SetIntegralTime",
                     "SetFrameRate", "ClearFilter", "AddFilter", "SetFilterParam"}));
        EXPECT_EQ(camera, ReadCamera(c.device));
        EXPECT_TRUE(emitted.seen.empty());
        const DeviceParam after = Record(c.device);
        EXPECT_TRUE(after.bMirror);
        EXPECT_TRUE(after.bFlip);
        EXPECT_TRUE(after.bFilterOn);
        EXPECT_EQ(CurrentCodes(before), CurrentCodes(after));
        EXPECT_EQ(before.vecFilterList, after.vecFilterList);
        EXPECT_EQ(before.mapFilterParams, after.mapFilterParams);
        EXPECT_EQ(before.nIntegralTime, after.nIntegralTime);
        EXPECT_EQ(before.nFrameRate, after.nFrameRate);
        EXPECT_FALSE(after.bConfigPending);
        EXPECT_EQ(0, std::memcmp(&before.sdkConfig, &after.sdkConfig, sizeof(SdkConfiguration)));
        // Nothing of the file waits for the next stream start either.
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(c.device, STREAM_DEPTH));
        EXPECT_EQ(std::vector<std::string>(), CallsOf(replayed));
        EXPECT_EQ(camera, ReadCamera(c.device));
    } else {
        EXPECT_EQ(EC_SUCCESS, result);
        ASSERT_EQ(1u, emitted.seen.size());
        EXPECT_TRUE(emitted.seen.front().bConfigPending);
        // Starting the stream applies the pending configuration and clears the pending flag.
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(c.device, STREAM_DEPTH));
        EXPECT_FALSE(Record(c.device).bConfigPending);
        int value = 0;
        if (c.timeAfter != 0) {
            EXPECT_EQ(0, ::GetIntegralTime(c.device, &value));
            EXPECT_EQ(c.timeAfter, value);
        }
        if (c.fpsAfter != 0) {
            EXPECT_EQ(0, ::GetFrameRate(c.device, &value));
            EXPECT_EQ(c.fpsAfter, value);
        }
        // The chain must match both on the camera and in the record, so neither can drift from the
        // other.
        if (!c.chainAfter.empty()) {
            EXPECT_EQ(c.chainAfter, ReadCamera(c.device).chain);
            EXPECT_EQ(c.chainAfter, Record(c.device).vecFilterList);
        }
    }
    // Settle lets the log come to rest before counting, so a late "refused" line is still counted.
    ASSERT_TRUE(log.Settle());
    if (!c.refused) {
        EXPECT_EQ(0, log.Count("refused")) << "the camera took everything it was sent";
    }
    // Both branches have started streaming, so both stop it here.
    EXPECT_EQ(EC_SUCCESS, m_control->StopStreaming(c.device));
}

// Each instance takes its case name as a suffix, for example
// Files/CapabilityTest.…/IrFilterOnTheTr7.
INSTANTIATE_TEST_SUITE_P(Files, CapabilityTest, ::testing::ValuesIn(CapabilityCases()),
                         [](const ::testing::TestParamInfo<CapabilityCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The camera's filter chain made `chain`, through the controller as the filter panel does it.
void SetChain(DeviceControl* control, uint32_t id, const std::vector<int>& chain)
{
    // Empties the chain with one delete call per entry the record lists, each at index 0. It then
    // adds each type of chain in order, so the camera ends with exactly chain.
    DeviceParam param;
    ASSERT_EQ(EC_SUCCESS, control->GetDeviceParam(id, param));
    for (size_t i = 0; i < param.vecFilterList.size(); ++i)
        ASSERT_EQ(EC_SUCCESS, control->AddOrDeleteFilter(id, 0, 0, false));
    for (int type : chain)
        ASSERT_EQ(EC_SUCCESS, control->AddOrDeleteFilter(id, 0, type, true));
}

}  // namespace

// A file the library writes for a camera is one that camera takes back, at the edges of its
// ranges too, and with its filter chain whole: an empty chain as well as a full one. A file
// imported after it without `filters` keeps the chain, even over an empty list still waiting.
TEST_F(ControllerTest, EveryDefaultCameraImportsItsOwnExportAndReplaysItWhole)
{
    // For each default camera, runs two rounds. In the first, an empty chain is exported and a
    // full one is on the camera at import. In the second, a full chain is exported and an empty
    // one is on the camera. Each round exports at the top of the integration range with mirror on,
    // moves to the bottom with mirror off, and imports. Starting the stream must restore the
    // exported camera state exactly, without a refusal logged.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("nofilters.yaml"), "mirror: false\n");
    const QByteArray noFilters = Utf8(dir.filePath("nofilters.yaml"));
    for (uint32_t id : {kType7, kType1, kType5, kTypeUnknown}) {
        SCOPED_TRACE(id);
        const DeviceParam opened = Open(id);
        ASSERT_EQ(0, HVSim_SetManualFrames(id, true));
        const std::vector<int> full = opened.vecFilterList;
        ASSERT_FALSE(full.empty());
        int min = 0;
        int max = 0;
        // The range at the camera's current depth code. max tests that the top edge survives the
        // export and the import.
        ASSERT_EQ(0, ::GetIntegralTimeRange(
                         id, int(opened.mapCurrentResolution.at(RESOLUTION_KIND_DEPTH).nCode), &min,
                         &max));
        // The chain exported, then the one the camera has when the file comes back.
        const std::vector<std::pair<std::vector<int>, std::vector<int>>> chains = {{{}, full},
                                                                                   {full, {}}};
        // Keeps the path of the export with the empty chain for the final step, after both rounds.
        QByteArray emptyList;
        for (const auto& chain : chains) {
            SCOPED_TRACE(chain.first.empty() ? "empty chain" : "full chain");
            SetChain(m_control, id, chain.first);
            ASSERT_EQ(EC_SUCCESS, m_control->SetIntegralTime(id, max));
            ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(id, true));
            const CameraSettings exported = ReadCamera(id);
            ASSERT_EQ(chain.first, exported.chain);
            const QByteArray path = Utf8(
                dir.filePath(QStringLiteral("camera%1_%2.yaml").arg(id).arg(chain.first.size())));
            ASSERT_EQ(0, m_control->ExportConfiguration(id, path.size(), path.constData()));
            if (chain.first.empty())
                emptyList = path;
            // Sets the other end of the range and mirror off, so the replay has to change both
            // back.
            ASSERT_EQ(EC_SUCCESS, m_control->SetIntegralTime(id, min));
            ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(id, false));
            SetChain(m_control, id, chain.second);

            pipeline_test::LogCapture log;
            ASSERT_EQ(EC_SUCCESS,
                      m_control->ImportConfiguration(id, path.size(), path.constData()));
            // An exported empty chain still counts as a filter list given, so replaying it empties
            // the camera's chain.
            EXPECT_TRUE(Record(id).bConfigFilterListGiven);
            ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(id, STREAM_DEPTH));
            EXPECT_FALSE(Record(id).bConfigPending);
            // CameraSettings equality covers mirror, flip, filter switch, time, rate, chain and
            // every filter's parameters.
            EXPECT_EQ(exported, ReadCamera(id));
            EXPECT_EQ(chain.first, Record(id).vecFilterList);
            ASSERT_TRUE(log.Settle());
            EXPECT_EQ(0, log.Count("refused"));
            EXPECT_EQ(EC_SUCCESS, m_control->StopStreaming(id));
        }

        // The camera has its full chain again. The empty list imported first is replaced whole
        // by the file without `filters` imported after it.
        ASSERT_EQ(EC_SUCCESS,
                  m_control->ImportConfiguration(id, emptyList.size(), emptyList.constData()));
        ASSERT_EQ(EC_SUCCESS,
                  m_control->ImportConfiguration(id, noFilters.size(), noFilters.constData()));
        // The second import replaces the pending empty list as a whole. No filter list is given
        // any more, so the stream start leaves the chain alone.
        EXPECT_FALSE(Record(id).bConfigFilterListGiven);
        // Clears the log after both imports, so only the stream start's calls are checked.
        HVSim_ClearCallLog();
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(id, STREAM_DEPTH));
        EXPECT_FALSE(Record(id).bConfigPending);
        EXPECT_EQ(std::vector<std::string>(), CallsOf({"ClearFilter", "AddFilter"}));
        EXPECT_EQ(full, ReadCamera(id).chain);
        EXPECT_EQ(full, Record(id).vecFilterList);
        EXPECT_EQ(EC_SUCCESS, m_control->StopStreaming(id));
    }
}

// Each file names only some keys. After the import, the keys it names hold the file's values and
// all others keep the camera's values. A file with only integration time, or only the camera's own
// depth code, leaves mirror, flip and filter on.
TEST_F(ControllerTest, ConfigurationKeysLeftOutKeepTheCameraValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* text;
        bool mirror, flip, filterOn;  // afterwards
    };
    // The last two files name no switch, so all three expected flags stay true.
    const Case cases[] = {
        {"mirror: false\n", false, true, true},
        {"flip: false\n", true, false, true},
        {"filter_on: false\n", true, true, false},
        {"format: tavirolumena-sim-config/1\nintegral_time: 1500\n", true, true, true},
        {"depth_resolution: 2\n", true, true, true},
    };
    Open(kType7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Switches everything on again each round, undoing the previous file's changes.
        SwitchAllOn(m_control, kType7);
        CameraSettings expected = ReadCamera(kType7);
        expected.mirror = c.mirror;
        expected.flip = c.flip;
        expected.filterOn = c.filterOn;
        // The same path for every case; WriteFile truncates it each time.
        const QString file = dir.filePath(QStringLiteral("partial.yaml"));
        WriteFile(file, c.text);
        const QByteArray path = Utf8(file);
        // A new collector for each case, so each import's single emission is counted alone.
        ParamSignals emitted(m_control);
        ASSERT_EQ(EC_SUCCESS,
                  m_control->ImportConfiguration(kType7, path.size(), path.constData()));
        // Integration time, frame rate and filter chain wait for the next stream start.
        EXPECT_EQ(expected, ReadCamera(kType7));
        const DeviceParam after = Record(kType7);
        EXPECT_EQ(c.mirror, after.bMirror);
        EXPECT_EQ(c.flip, after.bFlip);
        EXPECT_EQ(c.filterOn, after.bFilterOn);
        EXPECT_TRUE(after.bConfigPending);
        ASSERT_EQ(1u, emitted.seen.size());
        EXPECT_EQ(c.mirror, emitted.seen.front().bMirror);
    }
}

// The simulated disk fills after 0 bytes, and then after 16. In both cases the export returns 1,
// the library reports that no space is left, the controller logs the path with the status, and no
// file, hidden or partial, is left. With the limit lifted, the same export succeeds.
TEST_F(ControllerTest, FailedExportIsLoggedAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Open(kType7);
    const QByteArray path = Utf8(dir.filePath(QStringLiteral("full_sdkconfig.yaml")));
    pipeline_test::LogCapture log;
    // With 0, the very first write fails. With 16, the write fails after part of the file is
    // written, and that partial file must not remain either.
    for (const int64_t limit : {0, 16}) {
        SCOPED_TRACE(limit);
        HVSim_LimitFileWrites(limit);  // the disk fills up after this many bytes
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, m_control->ExportConfiguration(kType7, path.size(), path.constData()));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("No space left on device"),
                  std::string::npos);
        EXPECT_TRUE(log.WaitFor("export of the configuration to " + path.toStdString() +
                                " failed (status 10"));
        // Hidden and System widen the listing, so that temporary or partial files also count.
        EXPECT_TRUE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
    }
    // -1 lifts the write limit, so the last export can succeed.
    HVSim_LimitFileWrites(-1);
    EXPECT_EQ(0, m_control->ExportConfiguration(kType7, path.size(), path.constData()));
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(path)));
}

// A configuration path comes from a file dialog and may be of any length; the log line naming a
// failed import or export stays short and still shows both ends of the path.
TEST_F(ControllerTest, VeryLongConfigurationPathsAreLoggedByTheirEnds)
{
    Open(kType7);
    // The path is 5 + 40,000 + 1 + 40,000 + 19 = 80,025 bytes. That is the count the log line must
    // state, while the line itself stays under 600 bytes.
    const QByteArray path =
        "/tmp/" + QByteArray(40000, 'd') + "/" + QByteArray(40000, 'e') + "/end_sdkconfig.yaml";
    pipeline_test::LogCapture log;
    testing::internal::CaptureStderr();
    // Both calls fail on the same long path, which gives one import line and one export line in
    // the log.
    EXPECT_EQ(EC_FAILED, m_control->ImportConfiguration(kType7, path.size(), path.constData()));
    EXPECT_EQ(1, m_control->ExportConfiguration(kType7, path.size(), path.constData()));
    testing::internal::GetCapturedStderr();
    for (const char* said : {"refused by the camera library", "failed (status"}) {
        SCOPED_TRACE(said);
        ASSERT_TRUE(log.WaitFor(said));
        const std::vector<std::string> lines = log.Messages(said);
        // One line for each phrase: the import logs once and the export once, with no repeat.
        ASSERT_EQ(1u, lines.size());
        EXPECT_LT(lines[0].size(), 600u);
        // The line keeps the path's start, /tmp/ and the first d's, and its end, the last e's and
        // the file name, followed by the full length.
        EXPECT_NE(lines[0].find("/tmp/ddd"), std::string::npos);
        EXPECT_NE(lines[0].find("eee/end_sdkconfig.yaml (" + std::to_string(path.size()) +
                                " characters)"),
                  std::string::npos);
    }
}
