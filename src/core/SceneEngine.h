#pragma once

#include "core/Clock.h"
#include "core/Models.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace vantermoor {

class SceneJournal;

// How the scene engine, the state monitor and the model touch system settings. Everything
// runs on the main thread; the asynchronous operations suspend without blocking it and resume
// on it. Failures are thrown.
class SettingsGateway {
public:
    virtual ~SettingsGateway() = default;

    // The setting's live value.
    virtual QCoro::Task<SettingValue> read(SettingKey key) = 0;
    // Applies a value on the user's behalf.
    virtual QCoro::Task<void> write(SettingKey key, SettingValue value) = 0;
    // What the key's setting is bound to right now (a device, a power source), recorded with a
    // scene's entry. Absent unless the gateway says otherwise.
    virtual QCoro::Task<std::optional<QString>> sceneContext(SettingKey key);
    // Fails when the key's binding no longer matches a recorded context. Never fails unless
    // the gateway says otherwise.
    virtual void validateSceneContext(SettingKey key, std::optional<QString> context);
    // Applies a value on behalf of a scene, for the recorded context. Unless the gateway says
    // otherwise this is write(key, value) and the context is ignored.
    virtual QCoro::Task<void> writeScene(SettingKey key, SettingValue value, std::optional<QString> context);
};

// The journal of one setting key within a scene run.
struct SceneEntry {
    SettingKey key;          // never changes once recorded
    SettingValue before;     // the value read just before the scene touched the key; never changes
    SettingValue applied;    // the target when recorded; the value read back once confirmed
    bool completed = false;  // the target was confirmed by reading back
    bool manual = false;     // changed by hand while the scene ran: restoring leaves it alone
    std::optional<QString> context;  // what sceneContext() gave when the entry was recorded

    // "context" is written only when present.
    QJsonObject toJson(const QString &path = QString()) const;
    static SceneEntry fromJson(const QJsonValue &value, const QString &path = QString());

    // Exact comparison of every field (levels as doubles, not with matches()).
    friend bool operator==(const SceneEntry &, const SceneEntry &) = default;
};

// One run of a scene: the whole content of "SceneRecovery.json".
struct SceneRun {
    QUuid id;
    SceneDefinition scene;     // the scene as it was when the run began
    Date start = 0;            // the date given to SceneEngine::begin()
    std::optional<Date> end;   // carried in the file; the engine never sets it
    std::vector<SceneEntry> entries;  // one per key that got as far as being recorded, in order
    QStringList problems;      // problem lines ("key：description") in the order they arose
    // The run awaits recovery instead of running: set when loaded at launch and at the start
    // of every restore, never set back (the run is cleared instead).
    bool needsRecovery = false;

    // A new run with a fresh random id, no entries and no problems.
    SceneRun(SceneDefinition scene, Date start);

    // The id is written as upper-case UUID text and must be UUID text when read.
    QJsonObject toJson(const QString &path = QString()) const;
    static SceneRun fromJson(const QJsonValue &value, const QString &path = QString());

    friend bool operator==(const SceneRun &, const SceneRun &) = default;
};

// Carries out scenes: applies the setting targets one key at a time through the gateway,
// journals every step before and after each change, notices settings changed by hand while
// the scene runs, and on request writes the recorded earlier values back. One instance lives
// as long as the application, on the main thread.
//
// A refusal or a journal failure that aborts an operation is thrown; a failure of one key
// becomes a problem line (the key's raw value, "：", the failure's description) and the
// engine goes on with the next key.
//
// Every operation that saves the journal suspends until the save has landed (the journal saves
// off the main thread), and begin() and restore() suspend at each asynchronous gateway call too.
// In between, other work on the main thread may call observe(), markManual() or requestStop();
// `busy` is the only guard. The engine must outlive every operation it started.
class SceneEngine {
public:
    SceneEngine(std::shared_ptr<SettingsGateway> gateway, std::shared_ptr<SceneJournal> journal);
    SceneEngine(const SceneEngine &) = delete;
    SceneEngine &operator=(const SceneEngine &) = delete;

    // The run being applied, running, or awaiting recovery; absent when no scene is in force.
    const std::optional<SceneRun> &active() const noexcept { return m_active; }
    // True while begin() or restore() is in progress.
    bool busy() const noexcept { return m_busy; }

    // Takes up a journal left behind: the stored run becomes active, marked as needing
    // recovery. Nothing is saved. A load failure is thrown unchanged.
    void loadRecovery();
    // Makes a running begin() stop before its next key. Cleared by the start of the next begin().
    void requestStop();
    // Applies the scene's setting targets in ascending raw-value order of their keys; returns
    // the problem lines. Refused while busy, while a run is in force, or for a scene without
    // setting targets.
    QCoro::Task<QStringList> begin(SceneDefinition scene, Date now);
    // The user changed `key` by hand: its entries are left alone on restore. Saves the journal
    // whenever a run is in force and the engine is not busy. The entries are marked at the call,
    // so that a restore or a save that follows carries the mark.
    QCoro::Task<> markManual(SettingKey key);
    // A value just read for `key`: marks the key manual when it no longer matches what the
    // scene applied (completed entries only, and only while the context still holds).
    QCoro::Task<> observe(SettingKey key, SettingValue value);
    // Writes back, last entry first, each recorded earlier value the user did not change;
    // returns this restore's problem lines. Entries that could not be restored stay journalled.
    QCoro::Task<QStringList> restore();
    // Ends the run and leaves every setting as it is. Busy while the journal is being cleared,
    // so that nothing marks or saves the run meanwhile and brings the journal back.
    QCoro::Task<> keepCurrent();

private:
    std::shared_ptr<SettingsGateway> m_gateway;
    std::shared_ptr<SceneJournal> m_journal;
    std::optional<SceneRun> m_active;
    bool m_busy = false;
    bool m_stopRequested = false;
};

} // namespace vantermoor
