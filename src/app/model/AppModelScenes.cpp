// Scenes and the small preference edits: the favourite buttons, scene definitions and their
// summaries, starting, stepping through, ending and keeping a scene, and launch at login.

#include "app/model/AppModel.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "core/Scoped.h"

#include <algorithm>
#include <functional>

namespace vantermoor {

namespace {

const QString kWaitForOperation = QStringLiteral("请等待当前操作完成");

} // namespace

std::vector<ActionDefinition> AppModel::favorites() const {
    std::vector<ActionDefinition> actions;
    for (const QString &id : m_preferences.favorites) {
        if (std::optional<ActionDefinition> action = definition(id)) actions.push_back(std::move(*action));
    }
    return actions;
}

void AppModel::favorite(const QString &id) {
    Preferences preferences = m_preferences;
    if (preferences.favorites.contains(id)) {
        preferences.favorites.removeAll(id);
    } else {
        preferences.favorites.append(id);
    }
    setPreferences(std::move(preferences));
}

void AppModel::move(const QString &id, qsizetype offset) {
    const qsizetype from = m_preferences.favorites.indexOf(id);
    if (from < 0) return;
    // The bounds are tested on the offset itself, so that no sum can overflow.
    if (offset < -from || offset >= m_preferences.favorites.size() - from) return;
    Preferences preferences = m_preferences;
    preferences.favorites.swapItemsAt(from, from + offset);
    setPreferences(std::move(preferences));
}

void AppModel::moveDropped(const QString &id, const QString &before) {
    const QStringList &favorites = m_preferences.favorites;
    if (id == before || !favorites.contains(id) || !favorites.contains(before)) return;
    // Assigned once, in its final order: an in-between list without the dragged entry would
    // be saved (and lost, should the second save fail) and shown to every view.
    Preferences preferences = m_preferences;
    preferences.favorites.removeAll(id);
    // The target's place once the dragged entry is gone.
    preferences.favorites.insert(preferences.favorites.indexOf(before), id);
    setPreferences(std::move(preferences));
}

QCoro::Task<> AppModel::saveScene(SceneDefinition scene) {
    scene.validate();
    Preferences preferences = m_preferences;
    auto &scenes = preferences.scenes;
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const SceneDefinition &stored) { return stored.id == scene.id; });
    if (found != scenes.end()) {
        *found = scene;
    } else {
        scenes.push_back(scene);
    }
    const Preferences before = storePreferences(std::move(preferences));
    // Queued before anything else can run, so that it lands in the order of the assignments.
    QCoro::Task<> saving = m_saves->run(preferenceSave());
    if (preferencesChanged) preferencesChanged(before, m_preferences);
    // The editor shows a failed save in its own line and stays open; the banner would say it twice.
    std::optional<QString> failure;
    try {
        co_await std::move(saving);
    } catch (...) {
        failure = saveFailure(std::current_exception());
    }
    if (failure) throw VantermoorError(*failure);
}

bool AppModel::isSceneRunning(const SceneDefinition &scene) const {
    return (m_engine->active() && m_engine->active()->scene.id == scene.id) || (m_sceneActionQueue && m_sceneActionQueue->sceneID == scene.id);
}

bool AppModel::canAdvanceSceneAction() const {
    return !m_engine->busy() && !m_sceneStarting && m_busy.isEmpty() && !m_sheet.route && !m_cleanerActive;
}

void AppModel::advanceSceneAction() {
    if (!canAdvanceSceneAction() || !m_sceneActionQueue) return;
    SceneActionQueue queue = *m_sceneActionQueue;
    queue.advance();
    if (queue.current()) {
        setSceneActionQueue(std::move(queue));
    } else {
        setSceneActionQueue(std::nullopt);
        notify(QStringLiteral("场景操作列表已结束"));
    }
}

QStringList AppModel::sceneSummary(const SceneDefinition &scene) {
    QStringList lines;
    // SettingChanges iterates in the fixed key order of scenes.
    for (const auto &[key, value] : scene.changes) {
        if (key == SettingKey::brightness) {
            // Truncated, not rounded: 0.29 reads 28. The stored level may be any number.
            const std::int64_t percent = saturatingInteger<std::int64_t>(value.number().value_or(0) * 100);
            lines.append(QStringLiteral("亮度设为 ") + QString::number(percent) + QStringLiteral("%"));
        } else {
            const std::optional<ActionDefinition> action = definition(key.rawValue());
            lines.append((value.boolValue() == true ? QStringLiteral("开启") : QStringLiteral("关闭")) + (action ? action->name : key.rawValue()));
        }
    }
    for (const QString &id : scene.actions) {
        const std::optional<ActionDefinition> action = definition(id);
        lines.append((id == QLatin1String("windows") ? QStringLiteral("自动") : QStringLiteral("操作")) + QStringLiteral(" · ") +
                     (action ? action->name : id));
    }
    return lines;
}

void AppModel::beginScene(const SceneDefinition &scene) {
    if (m_shuttingDown || m_engine->busy() || m_sceneStarting || m_cleanerActive) return;
    if (m_engine->active() || m_sceneActionQueue) {
        present(SheetRoute::replaceScene(scene.id));
        return;
    }
    // Taken at the click, not when the queued start runs: a second click before then is
    // ignored like any click during a start, instead of being refused with a banner.
    setSceneStarting(true);
    startTask([scene, hiding = hidingTarget()](AppModel &model) { return model.startScene(scene, hiding); });
}

bool AppModel::sceneStartRefused() const {
    return m_shuttingDown || !m_busy.isEmpty() || m_engine->busy() || m_engine->active() || m_sceneActionQueue || m_cleanerActive;
}

QCoro::Task<> AppModel::beginSceneNow(SceneDefinition scene) {
    if (m_sceneStarting || sceneStartRefused()) {
        setBanner(kWaitForOperation);
        co_return;
    }
    const HidingTarget hiding = hidingTarget();
    // Set before the first suspension: the only guard against two starts at once.
    setSceneStarting(true);
    co_await startScene(std::move(scene), hiding);
}

QCoro::Task<std::optional<QString>> AppModel::keepUnreadableJournal() {
    if (!m_unreadableJournalKept) co_return std::nullopt;
    const QString path = m_supportDirectory + QStringLiteral("/SceneRecovery.json");
    // On the save queue, ahead of the journal saves of the start that waits for it. Nothing to
    // keep when the file has gone meanwhile.
    std::function<void()> copy = [path, backup = backupPath(QStringLiteral("SceneRecovery"))] { copyAside(path, backup); };
    std::optional<QString> failure;
    try {
        co_await m_saves->run(std::move(copy));
        m_unreadableJournalKept = false;
    } catch (const std::exception &error) {
        failure = QStringLiteral("场景恢复记录无法读取且备份失败，为免覆盖“%1”，暂不开始场景，请先检查数据目录。").arg(path) + userDescription(error);
    }
    co_return failure;
}

QCoro::Task<> AppModel::startScene(SceneDefinition scene, HidingTarget hiding) {
    // sceneStarting is lowered and announced however the start ends, a failure included; the
    // end of a start that got under way lowers it before the refresh.
    struct Starting {
        AppModel &model;
        void end() {
            if (!model.m_sceneStarting) return;
            model.setSceneStarting(false);
            emit model.engineChanged();
        }
        ~Starting() { end(); }
    } starting{*this};

    // Tested again for a start queued by beginScene(), which held only sceneStarting meanwhile.
    if (sceneStartRefused()) {
        setBanner(kWaitForOperation);
        co_return;
    }
    // An unreadable journal without a copy would be overwritten by the engine.
    const std::optional<QString> kept = co_await keepUnreadableJournal();
    if (kept) {
        setBanner(*kept);
        co_return;
    }
    stateMonitor().invalidate();
    ++m_choiceRevision;
    emit engineChanged();

    if (scene.changes.contains(SettingKey::dnd)) {
        // A missing companion shortcut is found before any setting changes.
        DNDShortcutService &focus = m_gateway->focus();
        focus.stateCache().invalidate();
        try {
            const DNDState state = co_await focus.read();
            Q_UNUSED(state);
        } catch (const DNDShortcutError &) {
            setFocusInstallation(DNDInstallation::missing());
            present(SheetRoute::focusInstall());
            co_return;
        } catch (const std::exception &) {
            // Anything else is the engine's to meet and report.
        }
        // Quitting during the read: the engine would clear the stop shut-down asked for and
        // apply the scene after shut-down had stopped waiting for it.
        if (m_shuttingDown) co_return;
    }

    std::optional<SceneActionQueue> queue;
    QStringList problems;
    std::optional<QString> failure;
    try {
        queue.emplace(scene);
        if (!scene.changes.empty()) {
            auto lines = co_await m_engine->begin(scene, m_options.now());
            problems = std::move(lines);
        }
    } catch (const std::exception &error) {
        failure = userDescription(error);
    }

    if (failure) {
        // Whatever the engine journalled stays with it; no queue, no automatic action.
        setBanner(*failure);
    } else {
        // Quitting: what was applied stays journalled for shut-down to end.
        if (m_shuttingDown) co_return;
        bool windowsHidden = false;
        for (const SceneAutomaticAction automatic : scene.automaticActions()) {
            // Hiding other windows is the only automatic action.
            Q_UNUSED(automatic);
            try {
                const int hidden = co_await hideOtherApplications(hiding);
                Q_UNUSED(hidden);
                windowsHidden = true;
            } catch (const std::exception &error) {
                problems.append(QStringLiteral("隐藏其他窗口：") + userDescription(error));
            }
        }
        if (m_shuttingDown) co_return;

        setSceneActionQueue(queue->current() ? queue : std::nullopt);
        setClock(m_options.now());
        if (!problems.isEmpty()) {
            setBanner(QStringLiteral("以下项目未能完成，已保留实际执行结果：\n") + friendly(problems).join(QLatin1Char('\n')));
            notify(QStringLiteral("场景部分项目未完成"));
        } else if (m_engine->active() || m_sceneActionQueue) {
            notify(QStringLiteral("已进入") + scene.name);
        } else if (windowsHidden) {
            notify(QStringLiteral("已自动隐藏其他窗口"));
        } else {
            notify(QStringLiteral("没有可执行的场景项目"));
        }
    }

    starting.end();
    co_await refresh(false);
}

QStringList AppModel::friendly(const QStringList &problems) {
    const QString colon = QStringLiteral("：");
    QStringList lines;
    lines.reserve(problems.size());
    for (QString line : problems) {
        for (const SettingKey key : SettingKey::allCases()) {
            const QString raw = key.rawValue();
            QString name;
            if (const std::optional<ActionDefinition> action = definition(raw)) {
                name = action->name;
            } else if (key == SettingKey::brightness) {
                name = QStringLiteral("屏幕亮度");
            } else {
                continue;
            }
            line.replace(raw + colon, name + colon);
        }
        lines.append(line);
    }
    return lines;
}

QCoro::Task<> AppModel::endScene() {
    // Asked again while this model restores (a double click): the restore under way is the
    // answer, not a refusal.
    if (m_endingScene) co_return;
    if (m_cleanerActive) {
        setBanner(QStringLiteral("请先退出屏幕清洁或解锁键盘，再结束场景"));
        co_return;
    }
    const bool running = m_engine->active().has_value();
    setSceneActionQueue(std::nullopt);
    if (!running) {
        notify(QStringLiteral("已结束场景操作"));
        co_return;
    }

    const FlagScope ending(m_endingScene);
    stateMonitor().invalidate();
    ++m_choiceRevision;
    // Restoring Do Not Disturb must start from a fresh read, not from a state cached while the
    // scene ran.
    const std::vector<SceneEntry> &entries = m_engine->active()->entries;
    if (std::any_of(entries.begin(), entries.end(), [](const SceneEntry &entry) { return entry.key == SettingKey::dnd && !entry.manual; })) {
        m_gateway->focus().stateCache().invalidate();
    }

    try {
        // Announced once the restore has begun, so that views read the engine busy at once.
        QCoro::Task<QStringList> restoring = m_engine->restore();
        emit engineChanged();
        const QStringList problems = co_await std::move(restoring);
        if (problems.isEmpty()) {
            notify(QStringLiteral("已恢复场景设置，并保留手动调整"));
        } else {
            setBanner(QStringLiteral("部分项目未恢复，可重试或保留当前：\n") + friendly(problems).join(QLatin1Char('\n')));
        }
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
    }
    emit engineChanged();
    co_await refresh(false);
}

void AppModel::keepCurrent() { follow(keepScene()); }

QCoro::Task<> AppModel::keepScene() {
    // Announced once the clearing has begun, so that views read the engine busy at once.
    QCoro::Task<> keeping = m_engine->keepCurrent();
    emit engineChanged();
    bool kept = true;
    try {
        co_await std::move(keeping);
    } catch (const std::exception &error) {
        kept = false;
        setBanner(userDescription(error));
    }
    // A failure leaves the queue with the run it belongs to.
    if (kept) setSceneActionQueue(std::nullopt);
    emit engineChanged();
    if (kept) notify(QStringLiteral("已保留当前设置"));
}

void AppModel::setLogin(bool on) {
    platform::LoginItem &item = m_host.loginItem();
    bool changed = true;
    try {
        if (on) {
            item.registerItem();
        } else {
            item.unregisterItem();
        }
    } catch (const std::exception &error) {
        changed = false;
        setBanner(QStringLiteral("开机启动设置失败：") + userDescription(error));
    }
    const platform::LoginItemStatus status = item.status();
    if (changed && status == platform::LoginItemStatus::RequiresApproval) {
        setBanner(QStringLiteral("请在系统设置 → 通用 → 登录项中允许青禾小舟启动"));
    }
    setLoginEnabled(status == platform::LoginItemStatus::Enabled);
}

} // namespace vantermoor
