// SIGTERM, SIGINT and SIGHUP sent to this process: each becomes one notification delivered by the
// event loop on the notifier's thread (never a call from inside the handler), in the order sent,
// whichever thread the signal reached; one sent before the notifier exists waits for it; and the
// fatal signals stay with the crash handler, whichever of the two is installed first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "CrashHandler.h"
#include "Eventually.h"
#include "TerminationSignalNotifier.h"

namespace {

class TerminationSignals : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InstallTerminationSignalHandlers()); }

    void TearDown() override
    {
        m_notifier.reset();
        ResetTerminationSignalsForTests();
    }

    void Watch()
    {
        m_notifier = std::make_unique<TerminationSignalNotifier>();
        ASSERT_TRUE(m_notifier->IsWatching());
        QObject::connect(m_notifier.get(), &TerminationSignalNotifier::sig_termination_requested,
                         [this](int sig) {
                             m_received.push_back(sig);
                             m_threads.push_back(QThread::currentThread());
                         });
    }

    // Runs the event loop until `count` notifications arrived (bounded), then a few turns more,
    // so that a surplus one shows too.
    void AwaitNotifications(std::size_t count)
    {
        const bool arrived = Eventually([&] {
            QCoreApplication::processEvents();
            return m_received.size() >= count;
        });
        ASSERT_TRUE(arrived) << "got " << m_received.size() << " of " << count;
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }

    std::unique_ptr<TerminationSignalNotifier> m_notifier;
    std::vector<int> m_received;
    std::vector<QThread*> m_threads;
};

class EachTerminationSignal : public TerminationSignals,
                              public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(EachTerminationSignal, IsOneQueuedNotificationAndTheProcessLivesOn)
{
    ASSERT_NO_FATAL_FAILURE(Watch());
    ASSERT_EQ(0, raise(GetParam()));
    EXPECT_TRUE(m_received.empty()) << "nothing is called from inside the handler";
    AwaitNotifications(1);
    EXPECT_EQ(std::vector<int>{GetParam()}, m_received);
}

INSTANTIATE_TEST_SUITE_P(Signals, EachTerminationSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

TEST_F(TerminationSignals, ASignalBeforeTheNotifierExistsWaitsForIt)
{
    ASSERT_EQ(0, raise(SIGHUP));
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(Watch());
    AwaitNotifications(1);
    EXPECT_EQ(std::vector<int>{SIGHUP}, m_received);
}

TEST_F(TerminationSignals, SignalsInARowAreEachNotifiedInOrder)
{
    ASSERT_NO_FATAL_FAILURE(Watch());
    ASSERT_EQ(0, raise(SIGINT));
    ASSERT_EQ(0, raise(SIGTERM));
    AwaitNotifications(2);
    EXPECT_EQ((std::vector<int>{SIGINT, SIGTERM}), m_received);
}

TEST_F(TerminationSignals, ASignalHandledOnAnotherThreadIsNotifiedOnTheNotifiersThread)
{
    ASSERT_NO_FATAL_FAILURE(Watch());
    int result = -1;
    std::thread worker([&] { result = raise(SIGTERM); });  // raise: delivered to the worker
    worker.join();
    ASSERT_EQ(0, result);
    AwaitNotifications(1);
    EXPECT_EQ(std::vector<int>{SIGTERM}, m_received);
    EXPECT_EQ(std::vector<QThread*>{QThread::currentThread()}, m_threads);
}

TEST_F(TerminationSignals, FatalSignalsStayWithTheCrashHandlerInEitherInstallOrder)
{
    // "fast" (fork): the child must write into the directory the parent then inspects.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const bool crashHandlerFirst : {false, true}) {
        SCOPED_TRACE(crashHandlerFirst ? "crash handler first" : "termination handlers first");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // SIGTERM must neither end the child nor reach the crash handler; SIGSEGV must.
        EXPECT_EXIT(
            {
                ResetTerminationSignalsForTests();
                if (crashHandlerFirst)
                    InstallCrashHandler(QFile::encodeName(dir.path()));
                if (!InstallTerminationSignalHandlers())
                    _exit(3);
                if (!crashHandlerFirst)
                    InstallCrashHandler(QFile::encodeName(dir.path()));
                raise(SIGTERM);
                raise(SIGSEGV);
                _exit(4);
            },
            ::testing::KilledBySignal(SIGSEGV), "");
        QStringList dumps;
        QDirIterator it(dir.path(), {"*.dmp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            dumps << it.next();
        ASSERT_EQ(1, dumps.size());
        QFile dump(dumps.first());
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
        EXPECT_TRUE(dump.readAll().contains("signal: 11 (SIGSEGV)"));
    }
}
