#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantermoor {

// One running application as the window-hiding policy sees it.
struct ApplicationVisibility {
    std::int32_t pid;
    // Regular activation policy: a Dock icon and a menu bar of its own. Accessory and
    // background-only applications are not regular.
    bool regular;
    // Hidden at the moment of the snapshot.
    bool hidden;
};

// Which applications "隐藏其他窗口" hides: every visible regular application except the one the
// user keeps in front and ourselves. A pure function, callable from any thread.
namespace WindowHidingPolicy {

// The process ids to hide, each once, in ascending order. Fails with VantermoorError when the
// application to keep cannot be confirmed: none given, ourselves, or not a visible regular
// application in the snapshot.
std::vector<std::int32_t> targets(const std::vector<ApplicationVisibility> &apps, std::optional<std::int32_t> preserving,
                                  std::int32_t ownPID);

} // namespace WindowHidingPolicy

} // namespace vantermoor
