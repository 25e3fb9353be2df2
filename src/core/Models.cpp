/*
 * Implements the record types of the preferences file: setting keys and their fixed raw-value
 * order, setting values, custom actions, scenes, hotkeys and the preferences themselves. Each
 * record writes itself with toJson and reads itself back with fromJson through the strict json
 * helpers, passing a path down so a failure names the exact member or element. Reading throws
 * json::CodingError on the first value of the wrong shape, and writing throws on a level or
 * awakeUntil that JSON cannot carry. Neither fromJson nor toJson calls validate() or sanitize();
 * callers run those separately.
 */
#include "core/Models.h"

#include "core/Catalog.h"
#include "core/Error.h"
#include "core/Json.h"

#include <QSet>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <string_view>

namespace vantermoor {

// MARK: SettingKey

namespace {

// Indexed by SettingKey::Value, so the strings must stay in the enum's declaration order:
// rawValue() and fromRawValue() both index this table with m_value.
constexpr std::array<const char *, 13> kRawValues{"awake", "desktop", "dark",     "mic",   "dnd",     "hidden",  "dock",
                                                  "brightness", "night", "truetone", "stage", "widgets", "lowpower"};

// Each key's place in ascending raw-value order, indexed by its Value.
constexpr std::array<std::uint8_t, 13> kRawValueRanks{
    0,  // awake
    3,  // desktop
    2,  // dark
    8,  // mic
    4,  // dnd
    6,  // hidden
    5,  // dock
    1,  // brightness
    9,  // night
    11, // truetone
    10, // stage
    12, // widgets
    7,  // lowpower
};

// Checks every ordered pair, including a key against itself, so the ranks must agree exactly with
// string order. For example, "dark" (2) and "desktop" (3) pass because 'a' < 'e' and 2 < 3. Two
// distinct keys sharing a rank would fail, because one string is still less than the other.
constexpr bool ranksFollowRawValues() {
    for (std::size_t a = 0; a < kRawValues.size(); ++a) {
        for (std::size_t b = 0; b < kRawValues.size(); ++b) {
            const bool before = std::string_view(kRawValues[a]) < std::string_view(kRawValues[b]);
            if ((kRawValueRanks[a] < kRawValueRanks[b]) != before) return false;
        }
    }
    return true;
}
// Editing either table so that the ranks no longer follow the strings stops compilation rather
// than silently reordering every SettingChanges map.
static_assert(ranksFollowRawValues(), "the rank table must give the order of the raw values");

} // namespace

// A plain table lookup; RawValueOrder uses it as the comparator of SettingChanges, so this decides
// the order in which scenes list and write their settings.
int RawValueOrder::rank(SettingKey key) { return kRawValueRanks[key.value()]; }

// Built once on first use, in enum declaration order, which fromRawValue() then searches.
const std::array<SettingKey, 13> &SettingKey::allCases() {
    static const std::array<SettingKey, 13> cases{awake, desktop, dark,     mic,   dnd,     hidden,  dock,
                                                  brightness, night, truetone, stage, widgets, lowpower};
    return cases;
}

// A linear search over the thirteen keys with exact comparison. For example, "dark" gives
// SettingKey::dark, while "Dark" or " dark" gives no key.
std::optional<SettingKey> SettingKey::fromRawValue(const QString &rawValue) {
    for (const SettingKey key : allCases()) {
        if (rawValue == QLatin1String(kRawValues[key.value()])) return key;
    }
    return std::nullopt;
}

// m_value is always a declared enumerator, so the index stays within the thirteen entries.
QString SettingKey::rawValue() const { return QString::fromLatin1(kRawValues[m_value]); }

// A non-string fails first inside json::string with its own message; a string that names no key
// fails here, with the text and the path in the message.
SettingKey SettingKey::fromJson(const QJsonValue &value, const QString &path) {
    const QString text = json::string(value, path);
    const auto key = fromRawValue(text);
    if (!key) {
        throw json::CodingError(QStringLiteral("Cannot initialize SettingKey from invalid String value %1 at %2.").arg(text, path));
    }
    return *key;
}

// MARK: SettingValue

std::optional<bool> SettingValue::boolValue() const {
    if (const bool *on = std::get_if<bool>(&m_value)) return *on;
    return std::nullopt;
}

std::optional<double> SettingValue::number() const {
    if (const double *fraction = std::get_if<double>(&m_value)) return *fraction;
    return std::nullopt;
}

// Both values are checked to be of the same kind before number() or boolValue() is dereferenced,
// so a toggle and a level never match. For example, levels 0.40 and 0.41 differ by 0.01 and do not
// match.
bool SettingValue::matches(const SettingValue &other) const {
    if (isLevel() && other.isLevel()) {
        // A NaN makes the difference NaN, and NaN < 0.004 is false.
        return std::fabs(*number() - *other.number()) < 0.004;
    }
    if (isToggle() && other.isToggle()) return *boolValue() == *other.boolValue();
    return false;
}

// A toggle cannot fail, so only the level branch uses the path, extended to its "level" and "_0"
// members, so that a non-finite error names the number itself.
QJsonObject SettingValue::toJson(const QString &path) const {
    if (const bool *on = std::get_if<bool>(&m_value)) {
        return {{QStringLiteral("toggle"), QJsonObject{{QStringLiteral("_0"), *on}}}};
    }
    const QJsonValue fraction = json::finite(std::get<double>(m_value), json::member(json::member(path, QStringLiteral("level")), QStringLiteral("_0")));
    return {{QStringLiteral("level"), QJsonObject{{QStringLiteral("_0"), fraction}}}};
}

// Exactly one of "toggle" and "level" must be present: both or neither throws. Other keys beside
// the chosen one are not examined.
SettingValue SettingValue::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    const bool hasToggle = object.contains(QStringLiteral("toggle"));
    const bool hasLevel = object.contains(QStringLiteral("level"));
    if (hasToggle == hasLevel) {
        throw json::CodingError(QStringLiteral("Invalid number of keys found, expected one."));
    }
    const QString caseName = hasToggle ? QStringLiteral("toggle") : QStringLiteral("level");
    const QString casePath = json::member(path, caseName);
    // The payload under the chosen case must itself be an object holding a non-null "_0".
    const QJsonObject payload = json::object(object.value(caseName), casePath);
    const QString payloadPath = json::member(casePath, QStringLiteral("_0"));
    const QJsonValue inner = json::required(payload, QStringLiteral("_0"), casePath);
    // A toggle needs a JSON boolean; a level accepts any finite number, with no range check on the
    // fraction.
    if (hasToggle) return toggle(json::boolean(inner, payloadPath));
    return level(json::number(inner, payloadPath));
}

// MARK: CustomAction

CustomAction::CustomAction(QString id, QString name, Kind kind, QString target)
    : id(std::move(id)), name(std::move(name)), kind(kind), target(std::move(target)) {}

// The new id is canonical upper-case UUID text, the same form uuidText() writes elsewhere.
CustomAction::CustomAction(QString name, Kind kind, QString target)
    : CustomAction(json::uuidText(QUuid::createUuid()), std::move(name), kind, std::move(target)) {}

const std::array<CustomAction::Kind, 3> &CustomAction::allKinds() {
    static const std::array<Kind, 3> kinds{Kind::shortcut, Kind::application, Kind::website};
    return kinds;
}

// These labels are what the file stores, so changing one makes existing files fail in
// kindFromRawValue(). The final return only covers a value outside the three enumerators.
QString CustomAction::rawValue(Kind kind) {
    switch (kind) {
    case Kind::shortcut:
        return QStringLiteral("快捷指令");
    case Kind::application:
        return QStringLiteral("打开应用");
    case Kind::website:
        return QStringLiteral("打开网址");
    }
    return {};
}

// The inverse of rawValue(), by exact text comparison over allKinds().
std::optional<CustomAction::Kind> CustomAction::kindFromRawValue(const QString &text) {
    for (const Kind kind : allKinds()) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

QString CustomAction::symbol() const {
    switch (kind) {
    case Kind::shortcut:
        return QStringLiteral("command");
    case Kind::application:
        return QStringLiteral("app");
    case Kind::website:
        return QStringLiteral("link");
    }
    return {};
}

void CustomAction::validate() const {
    const QString blank = QStringLiteral("请填写按钮名称和执行内容");
    if (trimmedText(name).isEmpty()) throw VantermoorError(blank);
    if (trimmedText(target).isEmpty()) throw VantermoorError(blank);
    if (kind != Kind::website) return;

    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        throw VantermoorError(QStringLiteral("请输入有效的 http:// 或 https:// 网址"));
    }
}

// The kind is written as its stored label, not as an enum number or the symbol.
QJsonObject CustomAction::toJson() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("kind"), rawValue(kind)}, {QStringLiteral("target"), target}};
}

// The kind is read and checked before the other members, so a bad kind is the error reported even
// when later members are also wrong. The id is read as any string; it is not parsed as a UUID.
CustomAction CustomAction::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    const json::Field kindField = json::field(object, "kind", path);
    const QString kindText = kindField.string();
    const auto kind = kindFromRawValue(kindText);
    if (!kind) {
        throw json::CodingError(QStringLiteral("Cannot initialize Kind from invalid String value %1 at %2.").arg(kindText, kindField.path));
    }
    const QString id = json::field(object, "id", path).string();
    const QString name = json::field(object, "name", path).string();
    const QString target = json::field(object, "target", path).string();
    return CustomAction(id, name, *kind, target);
}

// MARK: SceneDefinition

SceneDefinition::SceneDefinition(QString id, QString name, QString symbol, QString detail, std::int64_t minutes, SettingChanges changes,
                                 QStringList actions)
    : id(std::move(id)), name(std::move(name)), symbol(std::move(symbol)), detail(std::move(detail)), minutes(minutes),
      changes(std::move(changes)), actions(std::move(actions)) {}

// Built once on first call. "focus" and "meeting" share the same three toggles turned on;
// "reading" turns dark on and sets brightness to the level 0.4. None of the three has actions.
const std::vector<SceneDefinition> &SceneDefinition::defaults() {
    static const std::vector<SceneDefinition> scenes = [] {
        const SettingValue on = SettingValue::toggle(true);
        const SettingChanges focused{{SettingKey::awake, on}, {SettingKey::desktop, on}, {SettingKey::dnd, on}};
        return std::vector<SceneDefinition>{
            {QStringLiteral("focus"), QStringLiteral("深度专注"), QStringLiteral("scope"), QStringLiteral("把干扰留在外面"), 45, focused, {}},
            {QStringLiteral("meeting"), QStringLiteral("会议演示"), QStringLiteral("person.2.wave.2"), QStringLiteral("分享之前，准备妥当"), 60, focused, {}},
            {QStringLiteral("reading"), QStringLiteral("夜间阅读"), QStringLiteral("book"), QStringLiteral("让屏幕柔和一些"), 30,
             {{SettingKey::dark, on}, {SettingKey::brightness, SettingValue::level(0.4)}}, {}},
        };
    }();
    return scenes;
}

// The map iterates in raw-value order, so the flat array is stable. For example, "focus" writes
// ["awake", {toggle}, "desktop", {toggle}, "dnd", {toggle}]. Each value's error path ends in its
// key's raw value under "changes".
QJsonObject SceneDefinition::toJson(const QString &path) const {
    QJsonArray flat;
    for (const auto &[key, value] : changes) {
        flat.append(key.toJson());
        flat.append(value.toJson(json::member(json::member(path, QStringLiteral("changes")), key.rawValue())));
    }
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("minutes"), QJsonValue(static_cast<qint64>(minutes))},
        {QStringLiteral("changes"), flat},
        {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
    };
}

// id, name, symbol, detail and changes are required. minutes and actions may be missing or null,
// which gives 0 and an empty list. Any int64 is accepted for minutes, including a negative one.
SceneDefinition SceneDefinition::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    const QString id = json::field(object, "id", path).string();
    const QString name = json::field(object, "name", path).string();
    const QString symbol = json::field(object, "symbol", path).string();
    const QString detail = json::field(object, "detail", path).string();

    const json::Field changesField = json::field(object, "changes", path);
    const QString &changesPath = changesField.path;
    const QJsonArray flat = changesField.array();
    // Checked before any pair is decoded, so a dangling key is reported as such rather than as a
    // bad value.
    if (flat.size() % 2 != 0) {
        throw json::CodingError(QStringLiteral("Expected key/value pairs at %1 but found an odd number of elements.").arg(changesPath));
    }
    SettingChanges changes;
    // Element i holds a key and i + 1 its value, and each is read with its own index in the path.
    for (qsizetype i = 0; i < flat.size(); i += 2) {
        const SettingKey key = SettingKey::fromJson(flat.at(i), json::element(changesPath, i));
        // A key given twice: the later pair wins.
        changes.insert_or_assign(key, SettingValue::fromJson(flat.at(i + 1), json::element(changesPath, i + 1)));
    }

    std::int64_t minutes = 0;
    if (const auto stored = json::optional(object, QStringLiteral("minutes"))) {
        minutes = json::int64(*stored, json::member(path, QStringLiteral("minutes")));
    }
    QStringList actions;
    if (const auto stored = json::optional(object, QStringLiteral("actions"))) {
        const QString actionsPath = json::member(path, QStringLiteral("actions"));
        const QJsonArray list = json::array(*stored, actionsPath);
        for (qsizetype i = 0; i < list.size(); ++i) actions.append(json::string(list.at(i), json::element(actionsPath, i)));
    }
    return SceneDefinition(id, name, symbol, detail, minutes, std::move(changes), std::move(actions));
}

// MARK: Hotkey

QJsonObject Hotkey::toJson() const {
    // Both fields are widened to qint64 so that the whole uint32 range is written as a
    // non-negative JSON number.
    return {{QStringLiteral("keyCode"), QJsonValue(static_cast<qint64>(keyCode))},
            {QStringLiteral("modifiers"), QJsonValue(static_cast<qint64>(modifiers))},
            {QStringLiteral("label"), label}};
}

// uint32() rejects fractions, negatives and values of 2^32 or more, so a stored keyCode of 49.5 or
// -1 fails instead of being truncated.
Hotkey Hotkey::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    // Braced initialisation reads the fields in order, so the first bad one is the one reported.
    return Hotkey{json::field(object, "keyCode", path).uint32(), json::field(object, "modifiers", path).uint32(),
                  json::field(object, "label", path).string()};
}

// MARK: Preferences

void Preferences::sanitize() {
    // An id counts as known if any built-in or custom action has it. Favourites keep their order
    // and first occurrence only: with both ids known, ["a", "b", "a"] becomes ["a", "b"]. Unknown
    // ids are dropped. Scenes, hotkeys and custom actions are left untouched.
    QSet<QString> known;
    for (const ActionDefinition &action : ActionDefinition::builtIn()) known.insert(action.id);
    for (const CustomAction &action : customActions) known.insert(action.id);

    QStringList kept;
    QSet<QString> seen;
    for (const QString &id : std::as_const(favorites)) {
        if (known.contains(id) && !seen.contains(id)) {
            kept.append(id);
            seen.insert(id);
        }
    }
    favorites = kept;

    // Any text other than the three accepted values, including an empty string, resets to
    // "system"; layout likewise resets to "grid".
    if (appearance != QLatin1String("system") && appearance != QLatin1String("light") && appearance != QLatin1String("dark")) {
        appearance = QStringLiteral("system");
    }
    if (layout != QLatin1String("grid") && layout != QLatin1String("list")) {
        layout = QStringLiteral("grid");
    }
}

QJsonObject Preferences::toJson() const {
    QJsonArray customs;
    for (const CustomAction &action : customActions) customs.append(action.toJson());
    QJsonArray sceneList;
    // Each scene receives a path starting at its "scenes" element, so a non-finite level names the
    // scene's index.
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        sceneList.append(scenes[i].toJson(json::element(QStringLiteral("scenes"), static_cast<qsizetype>(i))));
    }
    QJsonObject keys;
    for (const auto &[id, hotkey] : hotkeys) keys.insert(id, hotkey.toJson());

    QJsonObject object{
        {QStringLiteral("schemaVersion"), QJsonValue(static_cast<qint64>(schemaVersion))},
        {QStringLiteral("favorites"), QJsonArray::fromStringList(favorites)},
        {QStringLiteral("customActions"), customs},
        {QStringLiteral("scenes"), sceneList},
        {QStringLiteral("appearance"), appearance},
        {QStringLiteral("layout"), layout},
        {QStringLiteral("pinned"), pinned},
        {QStringLiteral("hotkeys"), keys},
        {QStringLiteral("focusOn"), focusOn},
        {QStringLiteral("focusOff"), focusOff},
        {QStringLiteral("focusRead"), focusRead},
        {QStringLiteral("musicApp"), musicApp},
    };
    // Written only when set, and a non-finite value throws before anything is returned. When it is
    // absent, the key is left out rather than written as null.
    if (awakeUntil) object.insert(QStringLiteral("awakeUntil"), json::finite(*awakeUntil, QStringLiteral("awakeUntil")));
    return object;
}

// Every member except awakeUntil is required. The record starts from the defaults, so favorites,
// scenes and hotkeys are cleared before filling; otherwise the stored entries would be added to
// the defaults. A stored empty array or object therefore gives an empty list, not the defaults.
// customActions starts empty, so it is only appended to.
Preferences Preferences::fromJson(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);

    Preferences preferences;
    preferences.schemaVersion = json::field(object, "schemaVersion", path).int64();
    {
        const json::Field list = json::field(object, "favorites", path);
        const QJsonArray items = list.array();
        preferences.favorites.clear();
        for (qsizetype i = 0; i < items.size(); ++i) preferences.favorites.append(json::string(items.at(i), json::element(list.path, i)));
    }
    {
        const json::Field list = json::field(object, "customActions", path);
        const QJsonArray items = list.array();
        for (qsizetype i = 0; i < items.size(); ++i) preferences.customActions.push_back(CustomAction::fromJson(items.at(i), json::element(list.path, i)));
    }
    {
        const json::Field list = json::field(object, "scenes", path);
        const QJsonArray items = list.array();
        preferences.scenes.clear();
        for (qsizetype i = 0; i < items.size(); ++i) preferences.scenes.push_back(SceneDefinition::fromJson(items.at(i), json::element(list.path, i)));
    }
    preferences.appearance = json::field(object, "appearance", path).string();
    preferences.layout = json::field(object, "layout", path).string();
    preferences.pinned = json::field(object, "pinned", path).boolean();
    {
        const json::Field stored = json::field(object, "hotkeys", path);
        const QJsonObject keys = stored.object();
        preferences.hotkeys.clear();
        // A JSON object cannot repeat a key, so each stored hotkey id gives exactly one map entry,
        // and the map reorders the entries by id.
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            preferences.hotkeys.insert_or_assign(it.key(), Hotkey::fromJson(it.value(), json::member(stored.path, it.key())));
        }
    }
    preferences.focusOn = json::field(object, "focusOn", path).string();
    preferences.focusOff = json::field(object, "focusOff", path).string();
    preferences.focusRead = json::field(object, "focusRead", path).string();
    preferences.musicApp = json::field(object, "musicApp", path).string();
    // Any finite number is taken; missing or null leaves awakeUntil absent.
    if (const auto stored = json::optional(object, QStringLiteral("awakeUntil"))) {
        preferences.awakeUntil = json::number(*stored, json::member(path, QStringLiteral("awakeUntil")));
    }
    return preferences;
}

// Used by CustomAction::validate(), so a name made only of spaces or line breaks counts as blank.
QString trimmedText(const QString &text) {
    // QChar::isSpace covers the Unicode white-space and line-break characters.
    return text.trimmed();
}

} // namespace vantermoor
