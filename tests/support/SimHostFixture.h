#pragma once

#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantermoor::testing {

// A fresh simulated Mac in the test's own temporary folder, whose tools the command runner
// uses for the length of the test.
class SimHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host = std::make_unique<platform::sim::SimHost>(dir.filePath(QStringLiteral("mac")));
        platform::setToolLocator(host->toolLocator());
    }
    void TearDown() override { platform::setToolLocator(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<platform::sim::SimHost> host;
};

} // namespace vantermoor::testing
