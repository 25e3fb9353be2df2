#pragma once

// A scene over all thirteen settings on the simulated Mac, shared by the end-to-end test and the
// child process of the crash-recovery test, which must agree on it.

#include "core/DNDShortcut.h"
#include "core/Models.h"
#include "platform/sim/FocusState.h"
#include "platform/sim/SimHost.h"
#include "services/SystemGateway.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace vantermoor::testing {

// A scene over every setting runs some fifty simulated tools; on a busy machine that takes a while.
inline constexpr std::chrono::seconds kSceneWatchdog{180};

inline QCoro::Task<> noPause(double) { co_return; }

// How long any one tool may run: what these tests look at is the scene, never a tool's time-out,
// and on a busy machine one simulated tool can take longer than a real Mac's allows.
inline constexpr double kAmpleToolTimeout = 150;

// The gateway without the display settings' real pauses between confirmation reads, its tools
// given ample time.
inline SystemGatewayOptions gatewayWithoutPauses() {
    SystemGatewayOptions options;
    options.pause = noPause;
    options.toolTimeout = kAmpleToolTimeout;
    options.power.listing = kAmpleToolTimeout;
    options.power.authorisedChange = kAmpleToolTimeout;
    options.focus.list = kAmpleToolTimeout;
    options.focus.read = kAmpleToolTimeout;
    options.focus.change = kAmpleToolTimeout;
    return options;
}

// The default Mac with the Do Not Disturb companion shortcut installed, so that every setting
// can be read and changed.
inline void prepareForEverySetting(platform::sim::SimHost &host) {
    host.store().update([](QJsonObject &state) { platform::sim::importShortcut(state, DNDShortcut::name); });
}

// The thirteen settings as that Mac has them.
inline SettingChanges everySettingBefore() {
    const SettingValue on = SettingValue::toggle(true);
    const SettingValue off = SettingValue::toggle(false);
    return {{SettingKey::awake, off}, {SettingKey::brightness, SettingValue::level(0.62f)},
            {SettingKey::dark, off},  {SettingKey::desktop, off},
            {SettingKey::dnd, off},   {SettingKey::dock, off},
            {SettingKey::hidden, off}, {SettingKey::lowpower, off},
            {SettingKey::mic, off},   {SettingKey::night, off},
            {SettingKey::stage, off}, {SettingKey::truetone, on},
            {SettingKey::widgets, off}};
}

// A scene that changes every one of them.
inline SceneDefinition sceneOverEverySetting() {
    SettingChanges targets;
    for (const auto &[key, before] : everySettingBefore()) {
        targets.emplace(key, before.isLevel() ? SettingValue::level(0.4) : SettingValue::toggle(!*before.boolValue()));
    }
    return SceneDefinition(QStringLiteral("every-setting"), QStringLiteral("全部设置"), QStringLiteral("square.grid.3x3"), QString(), 30,
                           targets, {});
}

} // namespace vantermoor::testing
