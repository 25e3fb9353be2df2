#pragma once

#include "core/Clock.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

// The shared vocabulary of the system and the records of "Preferences.json".
namespace vantermoor {

// One of the thirteen system settings the program reads and writes. Its raw value is also the
// id of the action that switches it.
class SettingKey {
public:
    // Declaration order is significant: it is the order of allCases().
    enum Value : std::uint8_t { awake, desktop, dark, mic, dnd, hidden, dock, brightness, night, truetone, stage, widgets, lowpower };

    constexpr SettingKey(Value value) : m_value(value) {}
    // Explicit, so that a key never passes silently as a number (to arg(), an index, arithmetic).
    constexpr explicit operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    static const std::array<SettingKey, 13> &allCases();
    // Exact, case-sensitive: any other text gives no key.
    static std::optional<SettingKey> fromRawValue(const QString &rawValue);
    QString rawValue() const;

    QJsonValue toJson() const { return rawValue(); }
    static SettingKey fromJson(const QJsonValue &value, const QString &path = QString());

    friend constexpr bool operator==(SettingKey, SettingKey) = default;

private:
    Value m_value;
};

inline size_t qHash(SettingKey key, size_t seed = 0) { return ::qHash(static_cast<int>(key.value()), seed); }

// Orders keys by raw value ("awake" < "brightness" < "dark" ...): the fixed order in which
// scenes apply and list their settings. SettingKey itself has no ordering.
struct RawValueOrder {
    bool operator()(SettingKey a, SettingKey b) const { return rank(a) < rank(b); }

    // The key's place in raw-value order, from a fixed table (no strings built per comparison).
    static int rank(SettingKey key);
};

// The value a setting takes: on/off, or a level (a fraction, only for brightness).
class SettingValue {
public:
    static SettingValue toggle(bool on) { return SettingValue(on); }
    static SettingValue level(double fraction) { return SettingValue(fraction); }

    bool isToggle() const { return std::holds_alternative<bool>(m_value); }
    bool isLevel() const { return std::holds_alternative<double>(m_value); }
    // The toggle's value; absent for a level.
    std::optional<bool> boolValue() const;
    // The level's value; absent for a toggle.
    std::optional<double> number() const;

    // Tolerant comparison: equal toggles, or levels less than 0.004 apart (NaN never matches).
    bool matches(const SettingValue &other) const;
    // Exact equality: levels compare as doubles.
    friend bool operator==(const SettingValue &a, const SettingValue &b) { return a.m_value == b.m_value; }

    // {"toggle":{"_0":true}} or {"level":{"_0":0.4}}; a non-finite level cannot be written.
    QJsonObject toJson(const QString &path = QString()) const;
    static SettingValue fromJson(const QJsonValue &value, const QString &path = QString());

private:
    explicit SettingValue(bool on) : m_value(on) {}
    explicit SettingValue(double fraction) : m_value(fraction) {}

    std::variant<bool, double> m_value;
};

// How far (strictly less) a level read back may lie from the level asked for and still count as
// reached: a display lands near a brightness, not on it, and the brightness service confirms its
// writes within this. SettingValue::matches() is the finer test of whether a value is unchanged.
inline constexpr double kLevelConfirmationTolerance = 0.02;

// Target values of a scene, at most one per key, iterated in ascending raw-value order.
using SettingChanges = std::map<SettingKey, SettingValue, RawValueOrder>;

// A user-defined panel button. Only carried in the preferences: nothing creates, shows or runs one.
struct CustomAction {
    enum class Kind { shortcut, application, website };

    QString id;
    QString name;
    Kind kind = Kind::shortcut;
    QString target;

    CustomAction() = default;
    CustomAction(QString id, QString name, Kind kind, QString target);
    // A new action with a fresh random UUID (upper-case canonical text) as its id.
    CustomAction(QString name, Kind kind, QString target);

    static const std::array<Kind, 3> &allKinds();
    // The stored form: "快捷指令", "打开应用", "打开网址".
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &rawValue);

    // The system symbol shown for the kind: "command", "app" or "link".
    QString symbol() const;
    // Throws VantermoorError when the name or target is blank or a website is no http(s) address.
    void validate() const;

    QJsonObject toJson() const;
    static CustomAction fromJson(const QJsonValue &value, const QString &path = QString());

    friend bool operator==(const CustomAction &, const CustomAction &) = default;
};

// The only action a scene runs by itself: hiding the other applications ("windows").
enum class SceneAutomaticAction { hideOtherWindows };

// A named bundle of setting targets and actions.
struct SceneDefinition {
    QString id;
    QString name;
    QString symbol;
    QString detail;
    std::int64_t minutes = 0;
    SettingChanges changes;
    QStringList actions;

    SceneDefinition(QString id, QString name, QString symbol, QString detail, std::int64_t minutes, SettingChanges changes,
                    QStringList actions);

    // The number of setting targets plus the number of actions.
    qsizetype itemCount() const { return static_cast<qsizetype>(changes.size()) + actions.size(); }

    // The three default scenes: "focus", "meeting", "reading".
    static const std::vector<SceneDefinition> &defaults();

    // Throws VantermoorError with the scene editor's message for the first rule broken.
    void validate() const;
    // One hideOtherWindows for every "windows" entry of `actions`, in order.
    std::vector<SceneAutomaticAction> automaticActions() const;

    // `changes` is written as a flat array alternating key and value.
    QJsonObject toJson(const QString &path = QString()) const;
    static SceneDefinition fromJson(const QJsonValue &value, const QString &path = QString());

    friend bool operator==(const SceneDefinition &, const SceneDefinition &) = default;
};

// One global keyboard shortcut; modifiers in the Carbon mask (command 256, shift 512,
// option 2048, control 4096).
struct Hotkey {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    QString label;

    QJsonObject toJson() const;
    static Hotkey fromJson(const QJsonValue &value, const QString &path = QString());

    friend bool operator==(const Hotkey &, const Hotkey &) = default;
};

// The persisted preferences, the content of "Preferences.json". Default-constructed, every
// field holds its default. `pinned` and the three focus texts are carried, never read.
struct Preferences {
    std::int64_t schemaVersion = 1;
    QStringList favorites{QStringLiteral("awake"), QStringLiteral("desktop"), QStringLiteral("dark"),
                          QStringLiteral("mic"),   QStringLiteral("dnd"),     QStringLiteral("hidden")};
    std::vector<CustomAction> customActions;
    std::vector<SceneDefinition> scenes = SceneDefinition::defaults();
    QString appearance = QStringLiteral("system");
    QString layout = QStringLiteral("grid");
    bool pinned = false;
    // Keyed "panel" for the panel shortcut, otherwise by the id of the action it runs.
    std::map<QString, Hotkey> hotkeys{{QStringLiteral("panel"), Hotkey{49, 2048, QStringLiteral("⌥ Space")}}};
    QString focusOn;
    QString focusOff;
    QString focusRead;
    QString musicApp = QStringLiteral("com.apple.Music");
    std::optional<Date> awakeUntil;

    // Keeps only known, first-occurrence favourites and resets an unknown appearance or layout.
    void sanitize();

    QJsonObject toJson() const;
    static Preferences fromJson(const QJsonValue &value, const QString &path = QString());
};

// Leading and trailing white space and line breaks (Unicode) removed.
QString trimmedText(const QString &text);

} // namespace vantermoor

template <>
struct std::hash<vantermoor::SettingKey> {
    size_t operator()(vantermoor::SettingKey key) const noexcept { return static_cast<size_t>(key.value()); }
};
