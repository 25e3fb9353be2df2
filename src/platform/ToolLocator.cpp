/*
 * Keeps the process-wide tool locator in a function-local static, starting as a locator that
 * returns every tool path unchanged.
 */
#include "platform/ToolLocator.h"

namespace vantermoor::platform {

namespace {

class DirectLocator final : public ToolLocator {
public:
    QString executable(const QString &toolPath) const override { return toolPath; }
};

std::shared_ptr<const ToolLocator> &installed() {
    static std::shared_ptr<const ToolLocator> locator = std::make_shared<DirectLocator>();
    return locator;
}

} // namespace

void setToolLocator(std::shared_ptr<const ToolLocator> locator) {
    // A null locator puts the pass-through default back, so toolLocator() never hands out null.
    installed() = locator ? std::move(locator) : std::make_shared<DirectLocator>();
}

// Returns a copy of the shared pointer, so a caller's locator stays alive even after a later
// setToolLocator replaces it.
std::shared_ptr<const ToolLocator> toolLocator() { return installed(); }

} // namespace vantermoor::platform
