/*
 * Keeps settings and scene contexts in maps and checks each call against rules the test adds.
 * Every call first appends its log line, then rulesFor() bumps the counter for its operation and
 * key and collects the rules whose call range covers that number. A suspend rule parks the
 * coroutine through Suspension in m_suspended until release(); after that, fail rules throw,
 * ignore rules skip the store and land rules swap the value. write() and writeScene() share one
 * counter through counted() and run through storeWrite().
 */
#include "support/MemoryGateway.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace vantermoor::testing {

// Parks the calling coroutine until release().
struct MemoryGateway::Suspension {
    MemoryGateway *gateway;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { gateway->m_suspended.push_back(handle); }
    void await_resume() const noexcept {}
};

namespace {

QString withContext(QString line, const std::optional<QString> &context) {
    if (context) line += QStringLiteral(" @") + *context;
    return line;
}

// write() and writeScene() share their rules and their count.
MemoryGateway::Operation counted(MemoryGateway::Operation operation) {
    // A rule added for writeScene also counts write() calls, and a rule for write covers
    // writeScene() calls.
    return operation == MemoryGateway::Operation::writeScene ? MemoryGateway::Operation::write : operation;
}

} // namespace

QString logText(const SettingValue &value) {
    // Anything other than on or off is printed as its number, so a level of 0.4 logs as "0.4".
    if (const auto on = value.boolValue()) return *on ? QStringLiteral("on") : QStringLiteral("off");
    return QString::number(*value.number());
}

MemoryGateway::MemoryGateway(std::shared_ptr<QStringList> log) : m_log(std::move(log)) {}

MemoryGateway::~MemoryGateway() {
    // A suspended call that is never released leaks its coroutine and whatever awaits it.
    if (!m_suspended.empty()) ADD_FAILURE() << m_suspended.size() << " gateway call(s) were left suspended";
}

void MemoryGateway::set(SettingKey key, SettingValue value) { m_values.insert_or_assign(key, value); }

std::optional<SettingValue> MemoryGateway::value(SettingKey key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return std::nullopt;
    return found->second;
}

void MemoryGateway::setContext(SettingKey key, std::optional<QString> context) {
    if (context) {
        m_contexts.insert_or_assign(key, *context);
    } else {
        m_contexts.erase(key);
    }
}

void MemoryGateway::addRule(Operation operation, SettingKey key, Effect effect, int nth, QString message,
                            std::optional<SettingValue> landing) {
    operation = counted(operation);
    // Ranges are absolute call numbers: with 4 writes already done, nth 2 gives first = last = 6,
    // while nth 0 gives first 5 and last -1, open-ended. An unseen pair reads as 0 here.
    const long done = m_calls[{static_cast<int>(operation), static_cast<int>(key.value())}];
    const long first = nth == 0 ? done + 1 : done + nth;
    const long last = nth == 0 ? -1 : first;
    m_rules.push_back(Rule{operation, key, effect, first, last, std::move(message), std::move(landing)});
}

void MemoryGateway::fail(Operation operation, SettingKey key, QString message, int nth) {
    addRule(operation, key, Effect::fail, nth, std::move(message));
}

void MemoryGateway::ignoreWrites(SettingKey key, int nth) { addRule(Operation::write, key, Effect::ignore, nth); }

void MemoryGateway::landWrites(SettingKey key, SettingValue landing, int nth) {
    addRule(Operation::write, key, Effect::land, nth, {}, landing);
}

void MemoryGateway::suspend(Operation operation, SettingKey key, int nth) { addRule(operation, key, Effect::suspend, nth); }

void MemoryGateway::clearRules() { m_rules.clear(); }

void MemoryGateway::release() {
    std::vector<std::coroutine_handle<>> waiting;
    // Swapped out before resuming, so a call started by resumed code that suspends waits for the
    // next release() instead of being resumed by this loop.
    waiting.swap(m_suspended);
    for (const std::coroutine_handle<> handle : waiting) handle.resume();
}

QStringList MemoryGateway::logOf(const QString &prefix) const {
    QStringList lines;
    for (const QString &line : std::as_const(*m_log)) {
        if (line.startsWith(prefix)) lines.append(line);
    }
    return lines;
}

std::vector<MemoryGateway::Rule> MemoryGateway::rulesFor(Operation operation, SettingKey key) {
    operation = counted(operation);
    // Every call is counted even when no rule matches, so nth in later rules counts from the true
    // position.
    const long call = ++m_calls[{static_cast<int>(operation), static_cast<int>(key.value())}];
    std::vector<Rule> matching;
    for (const Rule &rule : m_rules) {
        // Several rules can match one call; all are returned, in the order they were added.
        if (rule.operation == operation && rule.key == key && call >= rule.first && (rule.last < 0 || call <= rule.last)) {
            matching.push_back(rule);
        }
    }
    return matching;
}

bool MemoryGateway::has(const std::vector<Rule> &rules, Effect effect) {
    return std::any_of(rules.begin(), rules.end(), [effect](const Rule &rule) { return rule.effect == effect; });
}

void MemoryGateway::throwIfFailing(const std::vector<Rule> &rules) {
    for (const Rule &rule : rules) {
        if (rule.effect == Effect::fail) throw VantermoorError(rule.message);
    }
}

QCoro::Task<SettingValue> MemoryGateway::read(SettingKey key) {
    m_log->append(QStringLiteral("read ") + key.rawValue());
    const std::vector<Rule> rules = rulesFor(Operation::read, key);
    // The rules were fixed when the call was counted, but the stored value is read only after
    // release, so a set() made while the read is suspended is what it returns.
    if (has(rules, Effect::suspend)) co_await Suspension{this};
    throwIfFailing(rules);
    const auto found = m_values.find(key);
    // A key never set fails like a refused read rather than giving a default.
    if (found == m_values.end()) throw VantermoorError(QStringLiteral("无法读取") + key.rawValue());
    co_return found->second;
}

QCoro::Task<void> MemoryGateway::write(SettingKey key, SettingValue value) {
    co_await storeWrite(Operation::write, key, std::move(value), std::nullopt);
}

QCoro::Task<std::optional<QString>> MemoryGateway::sceneContext(SettingKey key) {
    m_log->append(QStringLiteral("sceneContext ") + key.rawValue());
    const std::vector<Rule> rules = rulesFor(Operation::sceneContext, key);
    if (has(rules, Effect::suspend)) co_await Suspension{this};
    throwIfFailing(rules);
    const auto found = m_contexts.find(key);
    // An absent context is a normal result, not an error.
    if (found == m_contexts.end()) co_return std::nullopt;
    co_return found->second;
}

void MemoryGateway::validateSceneContext(SettingKey key, std::optional<QString> context) {
    m_log->append(withContext(QStringLiteral("validate ") + key.rawValue(), context));
    // Runs synchronously: only fail rules act here, though the call is still counted.
    throwIfFailing(rulesFor(Operation::validate, key));
}

QCoro::Task<void> MemoryGateway::writeScene(SettingKey key, SettingValue value, std::optional<QString> context) {
    co_await storeWrite(Operation::writeScene, key, std::move(value), std::move(context));
}

QCoro::Task<void> MemoryGateway::storeWrite(Operation operation, SettingKey key, SettingValue value, std::optional<QString> context) {
    const QString name = operation == Operation::writeScene ? QStringLiteral("writeScene ") : QStringLiteral("write ");
    // For example "writeScene brightness 0.4 @ctx"; the line is written before any rule acts, so
    // failed and suspended calls are logged too.
    m_log->append(withContext(name + key.rawValue() + QLatin1Char(' ') + logText(value), context));
    const std::vector<Rule> rules = rulesFor(operation, key);
    if (has(rules, Effect::suspend)) co_await Suspension{this};
    throwIfFailing(rules);
    // Fail is checked first, so a call matched by both fail and ignore throws; ignore then wins
    // over land.
    if (has(rules, Effect::ignore)) co_return;
    for (const Rule &rule : rules) {
        // When several land rules match, the one added last decides the stored value.
        if (rule.effect == Effect::land) value = *rule.landing;
    }
    // Stored only after any suspension ends, so reads made while the write is suspended still see
    // the old value.
    m_values.insert_or_assign(key, value);
}

} // namespace vantermoor::testing
