#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test runs with the Qt application object alive, so coroutines, timers, event loops and
// widgets work as they do in the application. Tests run on Qt's offscreen platform.
int main(int argc, char **argv) {
    // Also when the runner lists the tests at build time, outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
