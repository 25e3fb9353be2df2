#include "core/SceneEngine.h"

#include "core/Error.h"
#include "core/Json.h"
#include "core/SceneJournal.h"
#include "core/Scoped.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace vantermoor {

// MARK: SettingsGateway

QCoro::Task<std::optional<QString>> SettingsGateway::sceneContext(SettingKey) { co_return std::nullopt; }

void SettingsGateway::validateSceneContext(SettingKey, std::optional<QString>) {}

QCoro::Task<void> SettingsGateway::writeScene(SettingKey key, SettingValue value, std::optional<QString>) {
    co_await write(key, std::move(value));
}

// MARK: SceneEntry

QJsonObject SceneEntry::toJson(const QString &path) const {
    QJsonObject object{
        {QStringLiteral("key"), key.toJson()},
        {QStringLiteral("before"), before.toJson(json::member(path, QStringLiteral("before")))},
        {QStringLiteral("applied"), applied.toJson(json::member(path, QStringLiteral("applied")))},
        {QStringLiteral("completed"), completed},
        {QStringLiteral("manual"), manual},
    };
    if (context) object.insert(QStringLiteral("context"), *context);
    return object;
}

SceneEntry SceneEntry::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    const json::Field key = json::field(object, "key", path);
    const json::Field before = json::field(object, "before", path);
    const json::Field applied = json::field(object, "applied", path);
    const json::Field completed = json::field(object, "completed", path);
    const json::Field manual = json::field(object, "manual", path);
    std::optional<QString> context;
    if (const auto stored = json::optional(object, QStringLiteral("context"))) {
        context = json::string(*stored, json::member(path, QStringLiteral("context")));
    }
    return SceneEntry{SettingKey::fromJson(key.value, key.path),
                      SettingValue::fromJson(before.value, before.path),
                      SettingValue::fromJson(applied.value, applied.path),
                      completed.boolean(),
                      manual.boolean(),
                      std::move(context)};
}

// MARK: SceneRun

SceneRun::SceneRun(SceneDefinition scene, Date start) : id(QUuid::createUuid()), scene(std::move(scene)), start(start) {}

QJsonObject SceneRun::toJson(const QString &path) const {
    const QString entriesPath = json::member(path, QStringLiteral("entries"));
    QJsonArray entryList;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entryList.append(entries[i].toJson(json::element(entriesPath, static_cast<qsizetype>(i))));
    }
    QJsonObject object{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("scene"), scene.toJson(json::member(path, QStringLiteral("scene")))},
        {QStringLiteral("start"), json::finite(start, json::member(path, QStringLiteral("start")))},
        {QStringLiteral("entries"), entryList},
        {QStringLiteral("problems"), QJsonArray::fromStringList(problems)},
        {QStringLiteral("needsRecovery"), needsRecovery},
    };
    if (end) object.insert(QStringLiteral("end"), json::finite(*end, json::member(path, QStringLiteral("end"))));
    return object;
}

SceneRun SceneRun::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    const json::Field id = json::field(object, "id", path);
    const json::Field scene = json::field(object, "scene", path);
    const json::Field start = json::field(object, "start", path);
    const json::Field entries = json::field(object, "entries", path);
    const json::Field problems = json::field(object, "problems", path);
    const json::Field needsRecovery = json::field(object, "needsRecovery", path);

    SceneRun run(SceneDefinition::fromJson(scene.value, scene.path), start.number());
    run.id = json::uuid(id.value, id.path);
    if (const auto stored = json::optional(object, QStringLiteral("end"))) {
        run.end = json::number(*stored, json::member(path, QStringLiteral("end")));
    }
    const QJsonArray entryList = entries.array();
    for (qsizetype i = 0; i < entryList.size(); ++i) {
        run.entries.push_back(SceneEntry::fromJson(entryList.at(i), json::element(entries.path, i)));
    }
    const QJsonArray problemList = problems.array();
    for (qsizetype i = 0; i < problemList.size(); ++i) {
        run.problems.append(json::string(problemList.at(i), json::element(problems.path, i)));
    }
    run.needsRecovery = needsRecovery.boolean();
    return run;
}

// MARK: SceneEngine

namespace {

// One key's failure as the user sees it: "dnd：<description>".
QString problemLine(SettingKey key, const std::exception_ptr &error) {
    return key.rawValue() + QStringLiteral("：") + userDescription(error);
}

// Whether the key still carries the scene's change, so that writing `before` back undoes the
// scene and nothing else. A confirmed entry carries it while the value still matches what was
// read back. An unconfirmed one may or may not have been written: a value that is still the
// earlier one carries nothing. A toggle that is not, holds the scene's value. A level that is
// not may be the scene's write landed near the target (a display asked for 0.4 that stops at
// 0.41), which ending the scene must put back, or a value the user chose by hand meanwhile,
// which it must leave alone: only a value as close to the target as a display confirms is ours.
bool carriesSceneChange(const SceneEntry &entry, const SettingValue &current) {
    if (entry.completed) return current.matches(entry.applied);
    if (current.matches(entry.before)) return false;
    if (!entry.applied.isLevel()) return true;
    return current.isLevel() && std::fabs(*current.number() - *entry.applied.number()) < kLevelConfirmationTolerance;
}

} // namespace

SceneEngine::SceneEngine(std::shared_ptr<SettingsGateway> gateway, std::shared_ptr<SceneJournal> journal)
    : m_gateway(std::move(gateway)), m_journal(std::move(journal)) {}

void SceneEngine::loadRecovery() {
    std::optional<SceneRun> run = m_journal->load();
    if (!run) return;
    run->needsRecovery = true;
    m_active = std::move(run);
}

void SceneEngine::requestStop() { m_stopRequested = true; }

QCoro::Task<QStringList> SceneEngine::begin(SceneDefinition scene, Date now) {
    if (m_busy) throw VantermoorError(QStringLiteral("正在处理上一次操作，请稍候"));
    if (m_active) throw VantermoorError(QStringLiteral("请先结束或保留上一个场景"));
    if (scene.changes.empty()) throw VantermoorError(QStringLiteral("请至少选择一项设置"));

    // `busy` holds for the life of the operation, whichever way it ends.
    const FlagScope busy(m_busy);
    m_stopRequested = false;

    SceneRun run(std::move(scene), now);
    // The run reaches the journal before it becomes active and before any setting is touched.
    co_await m_journal->save(run);
    m_active = run;

    // SettingChanges iterates in ascending raw-value order: the order scenes apply their keys.
    const SettingChanges targets = run.scene.changes;
    for (auto target = targets.cbegin(); target != targets.cend(); ++target) {
        if (m_stopRequested) break;
        const SettingKey key = target->first;
        const SettingValue goal = target->second;
        try {
            const std::optional<QString> context = co_await m_gateway->sceneContext(key);
            const SettingValue before = co_await m_gateway->read(key);
            m_gateway->validateSceneContext(key, context);
            if (m_stopRequested) break;

            // The before value is journalled before the key is written, so a crash from here
            // on can always be undone.
            run.entries.push_back(SceneEntry{key, before, goal, false, false, context});
            m_active = run;
            co_await m_journal->save(run);

            if (!before.matches(goal)) {
                co_await m_gateway->writeScene(key, goal, context);
            }
            const SettingValue after = co_await m_gateway->read(key);
            m_gateway->validateSceneContext(key, context);
            if (!after.matches(goal)) throw VantermoorError(QStringLiteral("设置未达到目标状态"));
            run.entries.back().applied = after;
            run.entries.back().completed = true;
        } catch (...) {
            run.problems.append(problemLine(key, std::current_exception()));
        }
        // A failure of this closing save aborts the scene; the run stays in force as it stands.
        m_active = run;
        co_await m_journal->save(run);
    }

    if (run.entries.empty()) {
        co_await m_journal->save(std::nullopt);
        m_active.reset();
    }
    co_return run.problems;
}

QCoro::Task<> SceneEngine::markManual(SettingKey key) {
    if (!m_active || m_busy) co_return;
    for (SceneEntry &entry : m_active->entries) {
        if (entry.key == key) entry.manual = true;
    }
    co_await m_journal->save(m_active);
}

QCoro::Task<> SceneEngine::observe(SettingKey key, SettingValue value) {
    if (!m_active) co_return;
    const auto &entries = m_active->entries;
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), [key](const SceneEntry &e) { return e.key == key; });
    if (entry == entries.cend()) co_return;
    if (!entry->completed || entry->manual || m_busy) co_return;
    bool bound = true;
    try {
        m_gateway->validateSceneContext(key, entry->context);
    } catch (...) {
        // The setting is bound to something else now (another device): what we read says
        // nothing about the scene's value, so it is not taken for a change by hand.
        bound = false;
    }
    if (!bound || value.matches(entry->applied)) co_return;
    co_await markManual(key);
}

QCoro::Task<QStringList> SceneEngine::restore() {
    if (m_busy) throw VantermoorError(QStringLiteral("场景操作正在进行，请稍候"));
    if (!m_active) co_return QStringList();

    const FlagScope busy(m_busy);
    SceneRun run = *m_active;
    run.needsRecovery = true;
    m_active = run;
    co_await m_journal->save(run);

    QStringList problems;
    std::vector<SceneEntry> kept;  // in walk order, last entry first
    for (auto it = run.entries.crbegin(); it != run.entries.crend(); ++it) {
        const SceneEntry entry = *it;
        if (entry.manual) continue;                          // the user's value stays
        if (entry.before.matches(entry.applied)) continue;   // nothing to undo
        try {
            m_gateway->validateSceneContext(entry.key, entry.context);
            const SettingValue current = co_await m_gateway->read(entry.key);
            m_gateway->validateSceneContext(entry.key, entry.context);
            if (!carriesSceneChange(entry, current)) continue;  // changed since: the current value stays

            co_await m_gateway->writeScene(entry.key, entry.before, entry.context);
            const SettingValue after = co_await m_gateway->read(entry.key);
            m_gateway->validateSceneContext(entry.key, entry.context);
            if (!after.matches(entry.before)) throw VantermoorError(QStringLiteral("恢复结果未能确认"));
        } catch (...) {
            kept.push_back(entry);
            problems.append(problemLine(entry.key, std::current_exception()));
        }
    }

    if (!kept.empty()) {
        std::reverse(kept.begin(), kept.end());
        run.entries = std::move(kept);
        run.problems = problems;
        m_active = run;
        co_await m_journal->save(run);
    } else {
        co_await m_journal->save(std::nullopt);
        m_active.reset();
    }
    co_return problems;
}

QCoro::Task<> SceneEngine::keepCurrent() {
    if (m_busy) throw VantermoorError(QStringLiteral("请等待场景操作完成"));
    // Held while the journal is cleared: a run marked or saved in between would be written
    // after the clearing and offered for recovery at the next launch.
    const FlagScope busy(m_busy);
    co_await m_journal->save(std::nullopt);
    m_active.reset();
}

} // namespace vantermoor
