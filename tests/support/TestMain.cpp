#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test runs with the Qt application object alive, so coroutines, timers and event loops
// work as they do in the application.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
