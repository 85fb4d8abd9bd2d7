// Fixture of the maintenance widget tests: a fresh controller over a fresh simulated library,
// program-wide values reset, every dialog answered by a recorder, and files in a temporary folder.
#pragma once

#include "Control/DeviceControlTestSupport.h"
#include "DialogRecorder.h"
#include "GlobalDefine.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace maintenance_test {

using control_test::CallsOf;

// A file of `size` bytes whose content depends on every position, so a chunk sent from the
// wrong offset changes the digest.
inline QByteArray ImageBytes(qint64 size)
{
    QByteArray bytes(static_cast<int>(size), '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[static_cast<int>(i)] = static_cast<char>((i * 131 + i / 997) & 0xFF);
    return bytes;
}

inline QString Md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The expected chunk lines of an upload of `size` bytes to `id`.
inline std::vector<std::string> ChunkLines(const char* function, uint32_t id, qint64 size)
{
    std::vector<std::string> lines;
    for (qint64 offset = 0; offset < size; offset += 1000000) {
        const qint64 length = std::min<qint64>(1000000, size - offset);
        lines.push_back(std::string(function) + " " + std::to_string(id) + " " +
                        std::to_string(offset) + " " + std::to_string(length));
    }
    return lines;
}

// Collects the Qt debug messages of every thread (the MD5 check runs on a pool thread) while it
// lives; they still reach the handler that was there before.
class QtDebugCapture {
public:
    QtDebugCapture()
    {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&QtDebugCapture::Handle);
    }
    ~QtDebugCapture() { qInstallMessageHandler(s_previous); }
    QtDebugCapture(const QtDebugCapture&) = delete;
    QtDebugCapture& operator=(const QtDebugCapture&) = delete;

    // Every debug message so far that begins with `prefix`, in order; then forgets them all.
    std::vector<std::string> Take(const QString& prefix)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        std::vector<std::string> found;
        for (const QString& line : s_lines)
            if (line.startsWith(prefix))
                found.push_back(line.toStdString());
        s_lines.clear();
        return found;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtDebugMsg) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines.push_back(text);
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<QString> s_lines;
};

// The debug line of a file that cannot be opened, as the upload panels write it.
inline std::string CannotOpenLine(const QString& path)
{
    return "Error: Cannot open file \"" + path.toStdString() + "\"";
}

class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
        ResetGlobalsForTests();
        m_control = DeviceControl::GetInstance();
        std::vector<DeviceInfo> list;
        ASSERT_EQ(EC_SUCCESS, m_control->FindDevice(list));
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        HVSim_ClearFaults();  // releases held calls before anything waits for them
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeviceControl::ResetForTests();
        HVSim_Reset();
        ResetGlobalsForTests();
    }

    void Open(uint32_t id)
    {
        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        HVSim_ClearCallLog();
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(bytes.size(), file.write(bytes));
        return path;
    }

    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        for (const DialogRequest& request : m_dialogs.requests)
            if (request.kind == DialogRequest::Kind::Message)
                texts.push_back(request.text);
        return texts;
    }

    DeviceControl* m_control = nullptr;
    DialogRecorder m_dialogs;
    QTemporaryDir m_dir;
};

}  // namespace maintenance_test
