// Firmware and AI model uploads.
#include "SdkFixture.h"

#include <atomic>

using namespace sdktest;

namespace {

// MD5 of one million 'a' (the RFC 1321 test suite's long vector).
const uint8_t kMillionAMd5[16] = {0x77, 0x07, 0xd6, 0xae, 0x4e, 0x02, 0x7c, 0x70,
                                  0xee, 0xa2, 0xa9, 0x35, 0xc2, 0x29, 0x6f, 0x21};

// Fixture for the upload tests: each test starts with kTr9Max open and m_data holding one million
// 'a' bytes, whose digest is kMillionAMd5, so a full, in-order upload of m_data passes the
// completion check.
class SdkUpload : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        Open(kTr9Max);
        // The size must stay 1000000 to match Announce's default size. Chunk reads m_data with no
        // bounds check, so offset plus length must stay within it.
        m_data.assign(1000000, 'a');
    }
    // Sends [offset, offset + length) of the image.
    int Chunk(uint32_t offset, uint32_t length)
    {
        return UpdateFirmwareFile(kTr9Max, offset, m_data.data() + offset, length);
    }
    // Announces file index 0 of the session. The defaults describe m_data exactly; tests pass a
    // changed digest to make the completion check fail.
    int Announce(const uint8_t* md5 = kMillionAMd5, uint32_t size = 1000000)
    {
        return UpdateFirmwareFileInfo(kTr9Max, 0, size, md5, "update.img");
    }

    std::vector<uint8_t> m_data;
};

}  // namespace

TEST_F(SdkUpload, FirmwareInChunksWithRetriesChangesTheVersion)
{
    const std::string before = Text(GetDeviceHWVersion, kTr9Max);
    ASSERT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 0);
    ASSERT_EQ(Announce(), 0);
    // A chunk is taken at the current end, or again at the offset of the last chunk. Here 0 is
    // sent twice, then 300000, then 600000 twice, so the end reaches 900000.
    ASSERT_EQ(Chunk(0, 300000), 0);
    ASSERT_EQ(Chunk(0, 300000), 0) << "a chunk re-sent at the same offset";
    ASSERT_EQ(Chunk(300000, 300000), 0);
    // A retry that first carried damaged bytes, then the right ones: only the last copy counts.
    std::vector<uint8_t> damaged(300000, 'b');
    ASSERT_EQ(UpdateFirmwareFile(kTr9Max, 600000, damaged.data(), 300000), 0);
    ASSERT_EQ(Chunk(600000, 300000), 0);
    // With the end at 900000, offset 500000 is behind it and 950000 leaves a gap. Only 900000 is
    // accepted, which brings the end to 1000000; 999999 plus 2 then passes the announced size.
    EXPECT_EQ(Chunk(500000, 100000), 3) << "an older offset cannot be rewritten";
    EXPECT_EQ(Chunk(950000, 50000), 3) << "a gap";
    ASSERT_EQ(Chunk(900000, 100000), 0);
    EXPECT_EQ(UpdateFirmwareFile(kTr9Max, 999999, m_data.data(), 2), 3) << "past the size";
    // The completion check passes only because the last copy sent at 600000 replaced the damaged
    // 'b' bytes.
    ASSERT_EQ(UpdateFirmwareFileSingleCompleted(kTr9Max), 0);
    ASSERT_EQ(UpdateFirmwareFileExecute(kTr9Max), 0);
    const std::string after = Text(GetDeviceHWVersion, kTr9Max);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, "FW-sim-7707d6ae");
    // A second Execute returns 1 because the first one ended the session.
    EXPECT_EQ(UpdateFirmwareFileExecute(kTr9Max), 1) << "the session ended";
}

TEST_F(SdkUpload, FirmwareDigestMismatchAndShortUploadFail)
{
    const std::string before = Text(GetDeviceHWVersion, kTr9Max);
    uint8_t wrong[16];
    std::memcpy(wrong, kMillionAMd5, 16);
    // Flipping one bit of the last digest byte is enough for completion to return 10, even though
    // every byte arrived.
    wrong[15] ^= 1;
    ASSERT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 0);
    ASSERT_EQ(Announce(wrong), 0);
    ASSERT_EQ(Chunk(0, 1000000), 0);
    EXPECT_EQ(UpdateFirmwareFileSingleCompleted(kTr9Max), 10);
    EXPECT_EQ(UpdateFirmwareFileExecute(kTr9Max), 1);

    ASSERT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 0);
    ASSERT_EQ(Announce(), 0);
    // This upload is one byte short of the announced size, so completion returns 1. The bytes
    // already received are kept, and the single byte sent next completes the file.
    ASSERT_EQ(Chunk(0, 999999), 0);
    EXPECT_EQ(UpdateFirmwareFileSingleCompleted(kTr9Max), 1) << "one byte missing";
    EXPECT_EQ(UpdateFirmwareFileExecute(kTr9Max), 1);
    // The missing byte still completes it: the failed check changed nothing.
    ASSERT_EQ(Chunk(999999, 1), 0);
    EXPECT_EQ(UpdateFirmwareFileSingleCompleted(kTr9Max), 0);
    // A new session replaces the completed one without applying it, so the version stays as
    // before.
    ASSERT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 0);
    EXPECT_EQ(Text(GetDeviceHWVersion, kTr9Max), before) << "a new session before Execute";
}

TEST_F(SdkUpload, FirmwareStepsOutOfOrderOrWithBadArgumentsAreRefused)
{
    EXPECT_EQ(Announce(), 1) << "no session";
    EXPECT_EQ(Chunk(0, 10), 1) << "no session";
    EXPECT_EQ(UpdateFirmwareFileSingleCompleted(kTr9Max), 1);
    // A count of 0 is refused with 3. The three calls before it return 1 because no session is
    // open yet.
    EXPECT_EQ(UpdateFirmwareFileCount(kTr9Max, 0), 3);
    ASSERT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 0);
    EXPECT_EQ(Chunk(0, 10), 1) << "no file announced";
    EXPECT_EQ(UpdateFirmwareFileInfo(kTr9Max, 1, 10, kMillionAMd5, "update.img"), 3) << "index";
    EXPECT_EQ(UpdateFirmwareFileInfo(kTr9Max, 0, 0, kMillionAMd5, "update.img"), 3) << "size 0";
    EXPECT_EQ(UpdateFirmwareFileInfo(kTr9Max, 0, 0x80000000u, kMillionAMd5, "update.img"), 3)
        << "2 GiB";
    EXPECT_EQ(UpdateFirmwareFileInfo(kTr9Max, 0, 10, nullptr, "update.img"), 3);
    EXPECT_EQ(UpdateFirmwareFileInfo(kTr9Max, 0, 10, kMillionAMd5, nullptr), 3);
    ASSERT_EQ(Announce(), 0);
    EXPECT_EQ(UpdateFirmwareFile(kTr9Max, 0, nullptr, 10), 3);
    EXPECT_EQ(Chunk(0, 0), 3);

    // With manual frames set, the stream starts. Starting a session and sending a chunk then both
    // return 6 while it runs.
    ASSERT_EQ(HVSim_SetManualFrames(kTr9Max, true), 0);
    ASSERT_EQ(StartStreaming(kTr9Max, 2), 0);
    EXPECT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 6) << "refused while streaming";
    EXPECT_EQ(Chunk(0, 10), 6);
}

TEST_F(SdkUpload, AiModelNeedsNoCompletionAndTakesRetries)
{
    Open(kAi);
    std::vector<uint8_t> model(2500000, 7);
    EXPECT_EQ(UpdateAIModelFile(kAi, 0, model.data(), 1000000), 1) << "no model announced";
    // Index 0 is announced with size 0 and no digest. Chunks are still checked for order: 0, 0
    // again, 1000000 and 2000000 are taken, while 1500000 leaves a gap.
    ASSERT_EQ(UpdateAIModelFileInfo(kAi, 0, 0, nullptr, 45.f, 60.f), 0);
    ASSERT_EQ(UpdateAIModelFile(kAi, 0, model.data(), 1000000), 0);
    ASSERT_EQ(UpdateAIModelFile(kAi, 0, model.data(), 1000000), 0) << "re-sent";
    EXPECT_EQ(UpdateAIModelFile(kAi, 1500000, model.data(), 1000000), 3) << "a gap";
    ASSERT_EQ(UpdateAIModelFile(kAi, 1000000, model.data(), 1000000), 0);
    ASSERT_EQ(UpdateAIModelFile(kAi, 2000000, model.data(), 500000), 0);
    EXPECT_EQ(UpdateAIModelFile(kAi, 0, nullptr, 10), 3);
    // Nothing more is required; the optional calls still work.
    EXPECT_EQ(UpdateAIModelFileCompleted(kAi), 0);
    const uint8_t labels[] = "box\nball\n";
    EXPECT_EQ(UpdateAILabelInfo(kAi, labels, sizeof labels - 1), 0);
    EXPECT_EQ(UpdateAILabelInfo(kAi, nullptr, 4), 3);
    EXPECT_EQ(UpdateAIModelFileInfo(kAi, -1, 0, nullptr, 45.f, 60.f), 3);
    // kTr9Max has no AI stream, so the model announcement there returns 7.
    EXPECT_EQ(UpdateAIModelFileInfo(kTr9Max, 0, 0, nullptr, 45.f, 60.f), 7) << "no AI stream";
}

TEST_F(SdkUpload, ChunkFaultsApplyToTheirOffsetAndHeldCallsWait)
{
    ASSERT_EQ(UpdateFirmwareFileCount(kTr9Max, 1), 0);
    ASSERT_EQ(Announce(), 0);
    // The fault applies only at offset 500000 of kTr9Max. As traced below, it refuses two calls
    // there with 7 and is then used up.
    HVSim_FailChunk("UpdateFirmwareFile", kTr9Max, 500000, 2, 7);
    ASSERT_EQ(Chunk(0, 500000), 0) << "another offset is not refused";
    EXPECT_EQ(Chunk(500000, 500000), 7);
    EXPECT_EQ(Chunk(500000, 500000), 7);
    ASSERT_EQ(Chunk(500000, 500000), 0) << "the fault is used up";
    // Completion passes with 0+500000 and 500000+500000 accepted, which shows the refused sends
    // left nothing behind.
    ASSERT_EQ(UpdateFirmwareFileSingleCompleted(kTr9Max), 0) << "a refused chunk had no effect";

    HVSim_HoldCalls("UpdateFirmwareFile", true);
    std::atomic<int> result{-1};
    std::thread sender([&] { result = Chunk(0, 1000); });
    // Let go and joined on every way out, a failed assertion included.
    struct ReleaseAndJoin {
        std::thread& sender;
        ~ReleaseAndJoin()
        {
            HVSim_HoldCalls("UpdateFirmwareFile", false);
            if (sender.joinable())
                sender.join();
        }
    } releaseAndJoin{sender};
    ASSERT_TRUE(Eventually([] {
        const auto log = HVSim_CallLog();
        // The trailing space in the prefix keeps longer names such as UpdateFirmwareFileInfo from
        // matching.
        return !log.empty() && log.back().rfind("UpdateFirmwareFile ", 0) == 0;
    }));
    // A result still at -1 shows the call was logged but has not returned.
    EXPECT_EQ(result.load(), -1) << "held after it was logged";
    HVSim_HoldCalls("UpdateFirmwareFile", false);
    sender.join();
    // The test checks only that the released call returned, not which code it returned.
    EXPECT_NE(result.load(), -1);
}
