// Scenes and the small preference edits: the favourite buttons, ending the running scene and
// the problem lines shown for it.

#include "app/model/AppModel.h"

#include "core/Error.h"

#include <algorithm>

namespace vantermoor {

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

    stateMonitor().invalidate();
    ++m_choiceRevision;
    emit engineChanged();
    // Restoring Do Not Disturb must start from a fresh read, not from a state cached while the
    // scene ran.
    const std::vector<SceneEntry> &entries = m_engine->active()->entries;
    if (std::any_of(entries.begin(), entries.end(), [](const SceneEntry &entry) { return entry.key == SettingKey::dnd && !entry.manual; })) {
        m_gateway->focus().stateCache().invalidate();
    }

    try {
        const QStringList problems = co_await m_engine->restore();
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

} // namespace vantermoor
