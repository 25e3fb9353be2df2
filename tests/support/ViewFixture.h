#pragma once

#include "support/AppModelFixture.h"
#include "support/MemoryGateway.h"
#include "ui/components/ModelTask.h"

#include <memory>

namespace vantermoor::testing {

// Views over a real model on a simulated Mac whose settings are kept in memory, so that a test
// sets what each setting reads, fails or holds; the lists (audio outputs, volumes, displays,
// power) are the simulated Mac's own.
class ViewFixture : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        memory = memoryMac();
        settings = memory;
    }

    void TearDown() override {
        if (model) {
            if (memory) memory->release();
            EXPECT_TRUE(settleViews()) << "tasks that views started were still running";
        }
        AppModelFixture::TearDown();
    }

    // The model, having read every setting and list once.
    AppModel &makeRead() {
        make();
        readAll();
        return *model;
    }
    void readAll() { EXPECT_TRUE(await(model->refresh(false))); }

    // Waits until every task a control or the model started has ended.
    bool settleViews() {
        return spinUntil([this] { return ui::runningModelTasks() == 0 && model->pendingTasks() == 0; }, 60s);
    }

    std::shared_ptr<MemoryGateway> memory;
};

} // namespace vantermoor::testing
