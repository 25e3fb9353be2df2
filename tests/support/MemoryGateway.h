#pragma once

#include "core/Models.h"
#include "core/SceneEngine.h"

#include <QString>
#include <QStringList>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor::testing {

// A settings gateway kept in memory. Its calls can be made to fail, writes can be made not to
// take effect or to land on another value, and any call can be made to suspend until the test
// lets it go, so that tests can interleave other work with a suspended scene or refresh.
//
// Every call is logged as one line: "read dark", "write dark on", "writeScene brightness 0.4",
// "sceneContext mic", "validate mic" (with " @context" when a context is given).
class MemoryGateway : public SettingsGateway {
public:
    enum class Operation { read, write, sceneContext, validate, writeScene };

    // `log` may be shared with a journal so that one log shows the order of both.
    explicit MemoryGateway(std::shared_ptr<QStringList> log = std::make_shared<QStringList>());
    ~MemoryGateway() override;

    // The stored values. A key without a value fails to read.
    void set(SettingKey key, SettingValue value);
    std::optional<SettingValue> value(SettingKey key) const;
    // What sceneContext() gives for the key (absent by default).
    void setContext(SettingKey key, std::optional<QString> context);

    // In the rules below `nth` counts the calls of that operation for that key from now on:
    // 1 is the next call, 2 the one after it; 0 means every call from now on. Writes cover
    // both write() and writeScene().

    // The call fails with a VantermoorError carrying `message`.
    void fail(Operation operation, SettingKey key, QString message, int nth = 0);
    // Writes succeed without changing the stored value.
    void ignoreWrites(SettingKey key, int nth = 0);
    // Writes store `landing` instead of the value asked for.
    void landWrites(SettingKey key, SettingValue landing, int nth = 0);
    // The call suspends (before it takes effect) until release().
    void suspend(Operation operation, SettingKey key, int nth = 1);
    // Removes every rule.
    void clearRules();

    // Resumes every suspended call in the order they suspended; they take effect now.
    void release();
    int suspendedCount() const { return static_cast<int>(m_suspended.size()); }

    const QStringList &log() const { return *m_log; }
    void clearLog() { m_log->clear(); }
    // The log lines that start with `prefix` ("writeScene", "read dark").
    QStringList logOf(const QString &prefix) const;

    QCoro::Task<SettingValue> read(SettingKey key) override;
    QCoro::Task<void> write(SettingKey key, SettingValue value) override;
    QCoro::Task<std::optional<QString>> sceneContext(SettingKey key) override;
    void validateSceneContext(SettingKey key, std::optional<QString> context) override;
    QCoro::Task<void> writeScene(SettingKey key, SettingValue value, std::optional<QString> context) override;

private:
    enum class Effect { fail, ignore, land, suspend };
    struct Rule {
        Operation operation;
        SettingKey key;
        Effect effect;
        long first;  // the first matching call number
        long last;   // the last matching call number; -1 for no end
        QString message;
        std::optional<SettingValue> landing;
    };
    struct Suspension;

    // Counts the call and returns the rules that apply to it.
    std::vector<Rule> rulesFor(Operation operation, SettingKey key);
    void addRule(Operation operation, SettingKey key, Effect effect, int nth, QString message = {},
                 std::optional<SettingValue> landing = std::nullopt);
    static bool has(const std::vector<Rule> &rules, Effect effect);
    static void throwIfFailing(const std::vector<Rule> &rules);
    QCoro::Task<void> storeWrite(Operation operation, SettingKey key, SettingValue value, std::optional<QString> context);

    std::shared_ptr<QStringList> m_log;
    std::map<SettingKey, SettingValue, RawValueOrder> m_values;
    std::map<SettingKey, QString, RawValueOrder> m_contexts;
    std::vector<Rule> m_rules;
    std::map<std::pair<int, int>, long> m_calls;  // (operation, key) → calls so far
    std::vector<std::coroutine_handle<>> m_suspended;
};

// Text of a value as the gateway's log writes it: "on", "off", or the level ("0.4").
QString logText(const SettingValue &value);

} // namespace vantermoor::testing
