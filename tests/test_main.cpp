// One application object per test binary, created before any test runs, as Qt requires for
// timers, queued signals, images and (in the widget binaries) every widget.
#include <gtest/gtest.h>

#ifdef TAVIROLUMENA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
