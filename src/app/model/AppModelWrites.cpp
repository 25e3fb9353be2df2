// Setting writes confirmed by reading back, and the dispatch of every other action.

#include "app/model/AppModel.h"

#include "core/Error.h"
#include "services/CommandRunner.h"

#include <QUrl>

#include <utility>

namespace vantermoor {

namespace {

// The read-back of a write: the first read at once, then up to three more this far apart.
constexpr int kExtraReads = 3;
// In seconds, the unit m_options.pause takes. A write that never shows pauses three times, 0.75 s
// in all, across four reads before it is reported.
constexpr double kReadBackPause = 0.25;

const QString kNotApplied = QStringLiteral("系统未能应用此设置，请稍后重试");
// The anchor passed to privacy() is appended after the "?".
const QString kPrivacyPane = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?");

// A read that carries no boolean never matches, so the read-back keeps trying and then fails as
// not applied.
bool shows(const SettingValue &read, bool value) { return read.boolValue() == value; }

} // namespace

// Returns a copy of the table entry, so callers keep no pointer into it; an unknown id gives
// nullopt.
std::optional<ActionDefinition> AppModel::definition(const QString &id) {
    if (const ActionDefinition *found = ActionDefinition::find(id)) return *found;
    return std::nullopt;
}

void AppModel::toggle(const ActionDefinition &action) {
    const std::optional<SettingKey> key = action.kind.key();
    // Actions that are not toggles, or toggles without a setting key, go through the ordinary
    // dispatch.
    if (action.kind.kind() != ActionDefinition::Kind::Case::toggle || !key) {
        run(action.id);
        return;
    }
    const auto found = m_states.find(*key);
    const std::optional<SettingValue> read = found != m_states.end() ? found->second.settingValue() : std::nullopt;
    // The new value is the opposite of the last value read: a stored true starts set(key, false).
    if (const std::optional<bool> on = read ? read->boolValue() : std::nullopt) {
        startTask([key = *key, value = !*on](AppModel &model) { return model.set(key, value); });
    } else if (*key == SettingKey::dnd) {
        // Never read yet, or unreadable: switching on is what the click most likely wants.
        startTask([](AppModel &model) { return model.set(SettingKey::dnd, true); });
    } else {
        // Other keys with no readable boolean open the action's detail sheet instead of guessing a
        // direction.
        present(SheetRoute::detail(action.id));
    }
}

QCoro::Task<> AppModel::set(SettingKey key, bool value) { co_await writeSetting(key, value, std::nullopt); }

QCoro::Task<> AppModel::keepAwake(int minutes) { co_await writeSetting(SettingKey::awake, true, minutes); }

QCoro::Task<> AppModel::writeSetting(SettingKey key, bool value, std::optional<int> awakeMinutes) {
    const QString id = key.rawValue();
    if (refuses(id)) co_return;
    // A read of this key already in flight is not delivered, and a power snapshot read across
    // the write is dropped; the busy id holds every refresh back until the end.
    stateMonitor().invalidate();
    ++m_choiceRevision;
    // The id is marked busy before the hold takes it. The hold is released below before the
    // refresh starts, since the busy id would otherwise hold that refresh back.
    insertBusy(id);
    BusyHold hold(*this, id);

    try {
        // Ending a running scene leaves a setting the user switched alone.
        // The mark is journalled before the setting is written.
        co_await m_engine->markManual(key);
        co_await m_settings->write(key, SettingValue::toggle(value));
        std::optional<SettingValue> read;
        // Pass 0 reads at once, and passes 1 to 3 pause first. If the value shows on the third
        // read, two pauses (0.5 s) were spent.
        for (int extra = 0; extra <= kExtraReads; ++extra) {
            if (extra > 0) co_await m_options.pause(kReadBackPause);
            auto next = co_await m_settings->read(key);
            read = std::move(next);
            if (shows(*read, value)) break;
        }
        // The last read is stored even when it differs, so the views show what the system actually
        // holds before the error is raised.
        setState(key, ReadState::value(*read));
        if (!shows(*read, value)) throw VantermoorError(kNotApplied);

        // Switching keep-awake off drops any stored end time.
        if (key == SettingKey::awake && !value) {
            Preferences preferences = m_preferences;
            preferences.awakeUntil.reset();
            setPreferences(std::move(preferences));
        }
        if (awakeMinutes) {
            // Right after this call's own read-back, into the preferences as they are now: a
            // switch-off that cleared the end time meanwhile has refused this call instead.
            Preferences preferences = m_preferences;
            preferences.awakeUntil.reset();
            // 30 minutes gives an end of now + 1800 s. Zero or fewer minutes leave keep-awake on
            // with no end time.
            if (*awakeMinutes >= 1) preferences.awakeUntil = m_options.now() + *awakeMinutes * 60.0;
            setPreferences(std::move(preferences));
        }
        const std::optional<ActionDefinition> action = definition(id);
        // Falls back to the raw key text when no action is defined for it.
        notify((action ? action->name : id) + (value ? QStringLiteral("已开启") : QStringLiteral("已关闭")));
    } catch (const DNDShortcutError &) {
        // A missing companion shortcut opens its setup sheet instead of a banner.
        setFocusInstallation(DNDInstallation::missing());
        present(SheetRoute::focusInstall());
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
    }

    // The refresh runs whether or not the write succeeded, so the state shown follows a fresh
    // read.
    stateMonitor().invalidate();
    ++m_choiceRevision;
    hold.release();
    startTask([](AppModel &model) { return model.refresh(false); });
}

void AppModel::run(QString id) {
    // A refused id stops here, before any sheet, busy mark or task.
    if (refuses(id)) return;

    if (id == QLatin1String("dnd")) {
        // Do Not Disturb is switched through toggle() rather than run as an immediate action.
        if (const std::optional<ActionDefinition> action = definition(id)) toggle(*action);
    } else if (id == QLatin1String("headphones")) {
        present(SheetRoute::devices());
    } else if (id == QLatin1String("eject")) {
        present(SheetRoute::disks());
    } else if (id == QLatin1String("clipboard")) {
        present(SheetRoute::confirmClipboard());
    } else if (id == QLatin1String("clean") || id == QLatin1String("keyboard")) {
        // Recorded before the trust check, so the choice between full and keyboard-only cleaning
        // is known even when the permission sheet shows instead.
        m_cleanerKeyboardOnly = id == QLatin1String("keyboard");
        if (!m_host.accessibility().isTrusted()) {
            present(SheetRoute::cleanPermission());
        } else if (startCleaner) {
            startCleaner(m_cleanerKeyboardOnly);
        }
    } else if (id == QLatin1String("trash")) {
        present(SheetRoute::trash());
    } else if (id == QLatin1String("xcode")) {
        present(SheetRoute::caches());
    } else if (id == QLatin1String("energy")) {
        present(SheetRoute::energy());
    } else if (id == QLatin1String("resolution")) {
        present(SheetRoute::resolution());
    } else if (id == QLatin1String("windows")) {
        insertBusy(id);
        // The target is captured at the click, from the app that was frontmost before the panel
        // and the surface in use then, not when the task runs.
        startTask([target = hidingTarget()](AppModel &model) { return model.hideOthers(target); });
    } else if (const std::optional<ActionDefinition> action = definition(id);
               action && action->kind.kind() == ActionDefinition::Kind::Case::pending) {
        // Actions still pending show their detail sheet rather than running.
        present(SheetRoute::detail(id));
    } else {
        insertBusy(id);
        // Everything else runs immediately; an id runImmediate does not know ends as a banner.
        startTask([id](AppModel &model) { return model.runImmediate(id); });
    }
}

AppModel::HidingTarget AppModel::hidingTarget() const {
    HidingTarget target;
    if (m_frontmostBeforePanel) target.preserved.emplace(*m_frontmostBeforePanel);
    // The app is reactivated after hiding only when it was presented from the panel.
    target.reactivate = m_presentationSurface == QLatin1String("panel");
    return target;
}

QCoro::Task<int> AppModel::hideOtherApplications(HidingTarget target) {
    // Asked before every hide.
    std::function<bool()> cancelled = [this] { return m_shuttingDown; };
    const int hidden = co_await m_windowHiding.hideOthers(std::move(target.preserved), target.reactivate, cancelled);
    co_return hidden;
}

QCoro::Task<> AppModel::hideOthers(HidingTarget target) {
    const BusyHold hold(*this, QStringLiteral("windows"));
    try {
        const int hidden = co_await hideOtherApplications(std::move(target));
        // The notice is the same whatever the count, zero included.
        Q_UNUSED(hidden);
        notify(QStringLiteral("已隐藏其他应用窗口"));
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
    }
}

QCoro::Task<> AppModel::runImmediate(QString id) {
    const BusyHold hold(*this, id);
    // During shutdown, nothing runs and nothing is notified.
    if (m_shuttingDown) co_return;
    try {
        if (id == QLatin1String("lock")) {
            m_gateway->lockScreen();
        } else if (id == QLatin1String("saver")) {
            co_await m_gateway->saver();
        } else if (id == QLatin1String("sleep")) {
            // The tool's output is not needed.
            const QStringList arguments{QStringLiteral("displaysleepnow")};
            const QString output = co_await CommandRunner::run(QStringLiteral("/usr/bin/pmset"), arguments, 12);
            Q_UNUSED(output);
        } else if (id == QLatin1String("music")) {
            co_await m_gateway->music();
        } else {
            // Reaches the banner through the catch below.
            throw VantermoorError(QStringLiteral("功能未找到"));
        }
        const std::optional<ActionDefinition> action = definition(id);
        notify((action ? action->name : QStringLiteral("操作")) + QStringLiteral("已执行"));
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
    }
}

void AppModel::detail(const ActionDefinition &action) {
    static const QStringList sheetIsDetail{QStringLiteral("headphones"), QStringLiteral("eject"),  QStringLiteral("clipboard"),
                                           QStringLiteral("trash"),      QStringLiteral("xcode"),  QStringLiteral("energy"),
                                           QStringLiteral("resolution")};
    if (action.id == QLatin1String("dnd")) {
        // While the shortcut is missing, the Do Not Disturb detail is replaced by its setup sheet.
        present(m_focusInstallation.kind() == DNDInstallation::Kind::missing ? SheetRoute::focusInstall() : SheetRoute::detail(action.id));
    } else if (sheetIsDetail.contains(action.id)) {
        // For these ids the sheet is the detail, so they go through run(), which also applies
        // refuses().
        run(action.id);
    } else {
        present(SheetRoute::detail(action.id));
    }
}

void AppModel::privacy(const QString &anchor) {
    const QUrl url(kPrivacyPane + anchor, QUrl::StrictMode);
    // An anchor that makes the URL invalid under strict parsing is ignored without any message.
    if (url.isValid()) m_host.workspace().open(url);
}

} // namespace vantermoor
