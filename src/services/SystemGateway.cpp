// The gateway's reads and writes of the thirteen settings, and the keep-awake assertion.

#include "services/SystemGateway.h"

#include "core/Error.h"
#include "services/CommandRunner.h"

namespace vantermoor {

namespace {

// The Finder domain is both read here and written through `defaults`; the Dock domain is only
// read, since Dock writes go through System Events.
const QString kFinder = QStringLiteral("com.apple.finder");
const QString kDock = QStringLiteral("com.apple.dock");
// The name the keep-awake power assertion is created under in `setKeepAwake`.
const QString kKeepAwakeName = QStringLiteral("青禾小舟保持唤醒");

// One spelling serves both the `-bool` argument of `defaults` and the AppleScript literal: false
// gives "false".
QString boolWord(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// `m_options` is declared before the services, so it is already moved in when they take its pause,
// timeout and clocks. Until `setPreferences` replaces it, `m_preferences` yields
// default-constructed preferences.
SystemGateway::SystemGateway(platform::Host &host, SystemGatewayOptions options)
    : m_host(host),
      m_options(std::move(options)),
      m_audio(host),
      m_brightness(host),
      m_advanced(host, m_options.pause, m_options.toolTimeout),
      m_power(host, m_options.now, m_options.power),
      m_focus(host, m_options.now, m_options.focus),
      m_preferences([] { return Preferences(); }) {}

void SystemGateway::setPreferences(std::function<Preferences()> preferences) { m_preferences = std::move(preferences); }

QCoro::Task<SettingValue> SystemGateway::read(SettingKey key) {
    switch (SettingKey::Value(key)) {
    case SettingKey::awake:
        // Reports only the assertion this gateway holds, not ones held by other processes.
        co_return SettingValue::toggle(m_assertion != 0);
    // `CreateDesktop` defaults to true when absent, so a missing key reads as icons shown and the
    // toggle as off.
    case SettingKey::desktop:
        // Hidden desktop icons: the Finder does not create the desktop.
        co_return SettingValue::toggle(!finderBool(QStringLiteral("CreateDesktop"), true));
    case SettingKey::dark: {
        platform::PreferenceDomains &domains = m_host.preferenceDomains();
        // Synchronizing first picks up values another process wrote since this one last read the
        // domain.
        domains.synchronize(platform::kAnyApplicationDomain);
        const auto style = domains.copyValue(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"));
        // An absent key means the light appearance; only the exact text "Dark" reads as on.
        co_return SettingValue::toggle(style && style->text() == QStringLiteral("Dark"));
    }
    case SettingKey::mic:
        co_return SettingValue::toggle(m_audio.micMuted());
    case SettingKey::dnd: {
        const DNDState state = co_await m_focus.read();
        // Another focus mode raises an error naming it, instead of being reported as off, so a
        // scene never records it as off.
        if (state.kind() == DNDState::Kind::other) {
            throw VantermoorError(QStringLiteral("当前使用“%1”；点开启可切换为勿扰模式").arg(state.name()));
        }
        co_return SettingValue::toggle(state.kind() == DNDState::Kind::on);
    }
    case SettingKey::hidden:
        co_return SettingValue::toggle(finderBool(QStringLiteral("AppleShowAllFiles"), false));
    case SettingKey::dock: {
        platform::PreferenceDomains &domains = m_host.preferenceDomains();
        domains.synchronize(kDock);
        const auto autohide = domains.copyValue(kDock, QStringLiteral("autohide"));
        // An absent or non-Boolean `autohide` reads as off.
        co_return SettingValue::toggle(autohide && autohide->boolValue().value_or(false));
    }
    case SettingKey::brightness:
        // Brightness is the only key that yields a level instead of a toggle.
        co_return SettingValue::level(m_brightness.read());
    case SettingKey::night:
        co_return SettingValue::toggle(m_advanced.readNight());
    case SettingKey::truetone:
        co_return SettingValue::toggle(m_advanced.readTrueTone());
    case SettingKey::stage:
        co_return SettingValue::toggle(m_advanced.readStage());
    case SettingKey::widgets:
        co_return SettingValue::toggle(m_advanced.readWidgetsHidden());
    case SettingKey::lowpower: {
        const bool on = co_await m_power.readLowPower();
        co_return SettingValue::toggle(on);
    }
    }
    // Reached only when the key's value matches no case of the switch.
    throw VantermoorError(QStringLiteral("无效的开关值"));
}

QCoro::Task<void> SystemGateway::write(SettingKey key, SettingValue value) {
    // Brightness is handled before the toggle check, which would otherwise reject its level value.
    if (key == SettingKey::brightness) {
        if (!value.isLevel()) throw VantermoorError(QStringLiteral("无效亮度"));
        m_brightness.set(*value.number());
        co_return;
    }
    // Every other key takes a toggle; a value of the wrong kind throws here, before any system
    // call changes anything.
    if (!value.isToggle()) throw VantermoorError(QStringLiteral("无效的开关值"));
    const bool on = *value.boolValue();

    switch (SettingKey::Value(key)) {
    case SettingKey::awake:
        setKeepAwake(on);
        break;
    case SettingKey::desktop:
        // Hiding the icons is the Finder not creating the desktop.
        co_await writeFinder(QStringLiteral("CreateDesktop"), !on);
        break;
    case SettingKey::hidden:
        co_await writeFinder(QStringLiteral("AppleShowAllFiles"), on);
        break;
    case SettingKey::dark: {
        // "System Events" in straight double quotes, as AppleScript requires.
        const QString script = QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to ") + boolWord(on);
        co_await runScript(script);
        break;
    }
    case SettingKey::dock: {
        // Written through System Events, although `read` takes the value straight from the Dock's
        // domain.
        const QString script = QStringLiteral("tell application \"System Events\" to tell dock preferences to set autohide to ") + boolWord(on);
        co_await runScript(script);
        break;
    }
    case SettingKey::mic:
        m_audio.setMicMuted(on);
        break;
    case SettingKey::dnd:
        co_await m_focus.set(on);
        break;
    case SettingKey::night:
        co_await m_advanced.setNight(on);
        break;
    case SettingKey::truetone:
        co_await m_advanced.setTrueTone(on);
        break;
    case SettingKey::stage:
        co_await m_advanced.setStage(on);
        break;
    case SettingKey::widgets:
        co_await m_advanced.setWidgetsHidden(on);
        break;
    case SettingKey::lowpower:
        co_await m_power.setLowPower(on);
        break;
    case SettingKey::brightness:
        break;  // taken above
    }
}

// The fallback covers both an absent key and a value with no Boolean reading; an absent
// `AppleShowAllFiles` gives false.
bool SystemGateway::finderBool(const QString &key, bool fallback) {
    platform::PreferenceDomains &domains = m_host.preferenceDomains();
    domains.synchronize(kFinder);
    const auto value = domains.copyValue(kFinder, key);
    return value ? value->boolValue().value_or(fallback) : fallback;
}

QCoro::Task<void> SystemGateway::writeFinder(QString key, bool value) {
    // For example, hiding the desktop icons runs `defaults write com.apple.finder CreateDesktop
    // -bool false`.
    const QStringList write{QStringLiteral("write"), kFinder, key, QStringLiteral("-bool"), boolWord(value)};
    const QString written = co_await CommandRunner::run(QStringLiteral("/usr/bin/defaults"), write, m_options.toolTimeout);
    Q_UNUSED(written);
    const QStringList finder{QStringLiteral("Finder")};
    // Started only after the write has finished, so the restarted Finder reads the new value.
    const QString restarted = co_await CommandRunner::run(QStringLiteral("/usr/bin/killall"), finder, m_options.toolTimeout);
    Q_UNUSED(restarted);
}

QCoro::Task<void> SystemGateway::runScript(QString script) {
    // The whole script goes to `osascript` as the single argument after `-e`; its output is
    // discarded.
    const QStringList arguments{QStringLiteral("-e"), script};
    const QString output = co_await CommandRunner::run(QStringLiteral("/usr/bin/osascript"), arguments, m_options.toolTimeout);
    Q_UNUSED(output);
}

// A zero `m_assertion` means none is held, so turning on twice or off twice does nothing the
// second time.
void SystemGateway::setKeepAwake(bool on) {
    platform::Power &power = m_host.power();
    if (on) {
        if (m_assertion != 0) return;
        const auto created = power.createAssertion(platform::power::kNoDisplaySleepAssertion, platform::power::kAssertionLevelOn, kKeepAwakeName);
        // A failed creation throws with the platform status and leaves `m_assertion` at 0.
        if (!created.ok()) throw VantermoorError(QStringLiteral("无法建立唤醒请求（%1）").arg(created.status));
        m_assertion = created.value;
        return;
    }
    if (m_assertion == 0) return;
    const platform::Status status = power.releaseAssertion(m_assertion);
    // A failed release throws before the id is cleared, so the assertion stays recorded and a
    // later call can try again.
    if (status != platform::kSuccess) throw VantermoorError(QStringLiteral("无法释放唤醒请求（%1）").arg(status));
    m_assertion = 0;
}

void SystemGateway::releaseAssertion() {
    if (m_assertion == 0) return;
    // Unlike `setKeepAwake`, the platform's status is ignored and the id is forgotten either way.
    m_host.power().releaseAssertion(m_assertion);
    m_assertion = 0;
}

} // namespace vantermoor
