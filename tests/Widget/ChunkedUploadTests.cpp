// The chunked file sender shared by the firmware dialog and the AI model panel, without a camera:
// which files it takes, and that it never sends a chunk shorter than the file promised.
#include "ChunkedUpload.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ChunkedUpload::FileCheck;

TEST(ChunkedUploadTest, OnlyFilesThatCanBeSentWholeAreTaken)
{
    QTemporaryDir dir;
    auto make = [&](const char* name, qint64 size) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));  // sparse: no disk space is used
        return path;
    };
    const std::vector<std::pair<QString, FileCheck>> cases = {
        {make("one", 1), FileCheck::Ok},
        {make("largest", 2147483647), FileCheck::Ok},
        {make("2GiB", 2147483648LL), FileCheck::TooLarge},
        {make("empty", 0), FileCheck::Empty},
        {dir.filePath(QStringLiteral("missing")), FileCheck::CannotOpen},
        {dir.path(), FileCheck::CannotOpen},  // a folder
        {QString(), FileCheck::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        ChunkedUpload::UploadJob job;
        job.path = c.first;
        EXPECT_EQ(c.second, ChunkedUpload::OpenForUpload(job));
        EXPECT_EQ(c.second == FileCheck::Ok, job.file != nullptr && job.file->isOpen());
    }
}

TEST(ChunkedUploadTest, AFileThatShrinksAfterTheCheckFailsInsteadOfSendingAShortChunk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image"));
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writer.resize(2500000));
    ChunkedUpload::UploadJob job;
    job.path = path;
    ASSERT_EQ(FileCheck::Ok, ChunkedUpload::OpenForUpload(job));
    ASSERT_TRUE(writer.resize(1500000));  // replaced or cut while the camera was prepared
    std::vector<std::pair<uint32_t, uint32_t>> sent;
    job.send = [&](uint32_t offset, const uint8_t*, uint32_t length) {
        sent.emplace_back(offset, length);
        return 0;
    };
    std::vector<int> progress;
    EXPECT_FALSE(ChunkedUpload::SendAll(job, [&](int bytes) { progress.push_back(bytes); }));
    EXPECT_FALSE(job.succeeded);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 1000000}}), sent);
    EXPECT_EQ(std::vector<int>{1000000}, progress);
    EXPECT_FALSE(job.file->isOpen()) << "the worker closes the file whatever the outcome";
}

}  // namespace
