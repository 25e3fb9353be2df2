/*
 * Tests the value types of the settings model and their JSON forms: setting keys and values, the
 * trimming shared by validation, custom actions, scene definitions, hot keys and preferences. Most
 * records are checked in three ways: a round trip through encoded bytes, the exact shape of what
 * is written, and strict reading that throws CodingError for each malformed variant. Validation
 * tests compare the exact user-facing message through the failure helper, where empty text means
 * nothing was thrown. The preferences tests also cover sanitize, which cleans favourites,
 * appearance and layout and leaves every other field as it was.
 */
#include "core/Catalog.h"
#include "core/Error.h"
#include "core/Json.h"
#include "core/Models.h"
#include "support/Failure.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace vantermoor {
// Declared in the types' own namespace so gtest finds these printers by argument-dependent lookup
// when it shows failing values.
void PrintTo(SettingKey key, std::ostream *out) { *out << key.rawValue().toStdString(); }
void PrintTo(const SettingValue &value, std::ostream *out) {
    // The accessor of the matching case is dereferenced directly; the other accessor is empty for
    // this case.
    if (value.isToggle()) *out << "toggle(" << (*value.boolValue() ? "true" : "false") << ')';
    else *out << "level(" << *value.number() << ')';
}
} // namespace vantermoor

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The exact user-facing messages that validate raises, compared in full, not by prefix.
const QString kBlankButton = QStringLiteral("请填写按钮名称和执行内容");
const QString kBadAddress = QStringLiteral("请输入有效的 http:// 或 https:// 网址");
const QString kIncompleteScene = QStringLiteral("请填写名称并至少选择一项功能");

// A value as it comes out of a parsed document.
QJsonValue parsed(const char *literal) {
    return json::decode(QByteArray("{\"v\":") + literal + "}").value(QStringLiteral("v"));
}

// A value written to bytes and read back, as a file would carry it.
QJsonValue throughBytes(const QJsonValue &value) {
    // Wrapped in an object because only a top-level object can be encoded; this catches values
    // whose in-memory form differs from what survives being written.
    return json::decode(json::encode(QJsonObject{{QStringLiteral("v"), value}})).value(QStringLiteral("v"));
}

template <typename Record>
Record roundTrip(const Record &record) {
    // Works for any record with toJson and a static fromJson taking a QJsonValue.
    return Record::fromJson(throughBytes(record.toJson()));
}

SettingValue on() { return SettingValue::toggle(true); }
SettingValue off() { return SettingValue::toggle(false); }
SettingValue level(double fraction) { return SettingValue::level(fraction); }

// ---------------------------------------------------------------------------------------------
// SettingKey

TEST(SettingKey, AllCasesInDeclarationOrderWithTheirRawValues) {
    // The expected list is in declaration order; each key must also be found again from its raw
    // value, survive a trip through bytes, and be written as a bare string.
    const QStringList expected{QStringLiteral("awake"),      QStringLiteral("desktop"), QStringLiteral("dark"),     QStringLiteral("mic"),
                               QStringLiteral("dnd"),        QStringLiteral("hidden"),  QStringLiteral("dock"),     QStringLiteral("brightness"),
                               QStringLiteral("night"),      QStringLiteral("truetone"), QStringLiteral("stage"),   QStringLiteral("widgets"),
                               QStringLiteral("lowpower")};
    QStringList actual;
    for (const SettingKey key : SettingKey::allCases()) {
        actual.append(key.rawValue());
        EXPECT_EQ(SettingKey::fromRawValue(key.rawValue()), key);
        EXPECT_EQ(roundTrip(key), key);
        EXPECT_EQ(key.toJson(), QJsonValue(key.rawValue()));
    }
    EXPECT_EQ(actual, expected);
}

TEST(SettingKey, AnyOtherTextGivesNoKey) {
    // Other letter case, surrounding spaces, a camel-case variant and unrelated words are all
    // refused; a number and null are refused as well.
    for (const char *text : {"Awake", "AWAKE", "awake ", " dnd", "", "trueTone", "panel", "windows"}) {
        EXPECT_FALSE(SettingKey::fromRawValue(QString::fromUtf8(text)).has_value()) << text;
        EXPECT_THROW(SettingKey::fromJson(QJsonValue(QString::fromUtf8(text))), json::CodingError) << text;
    }
    EXPECT_THROW(SettingKey::fromJson(parsed("1")), json::CodingError);
    EXPECT_THROW(SettingKey::fromJson(parsed("null")), json::CodingError);
}

// Iterating a SettingChanges holding every key gives raw-value order, not declaration order:
// awake, brightness, dark, desktop, dnd, dock, and so on. 13 is the number of keys.
TEST(SettingKey, ScenesIterateInAscendingRawValueOrder) {
    SettingChanges changes;
    for (const SettingKey key : SettingKey::allCases()) changes.insert_or_assign(key, on());
    QStringList order;
    for (const auto &[key, value] : changes) order.append(key.rawValue());
    QStringList sorted = order;
    sorted.sort();
    EXPECT_EQ(order, sorted);
    EXPECT_EQ(order.size(), 13);
}

// ---------------------------------------------------------------------------------------------
// SettingValue

TEST(SettingValue, DerivedValuesBelongToTheirCase) {
    // Each accessor is empty for the other case.
    EXPECT_EQ(on().boolValue(), true);
    EXPECT_EQ(off().boolValue(), false);
    EXPECT_FALSE(on().number().has_value());
    EXPECT_EQ(level(0.4).number(), 0.4);
    EXPECT_FALSE(level(0.4).boolValue().has_value());
}

TEST(SettingValue, MatchesToleratesLessThanFourThousandths) {
    struct Case { SettingValue a; SettingValue b; bool matches; };
    // Levels match when they differ by less than 0.004: 0.5 and 0.5039 differ by 0.0039 and match,
    // while 0.5 and 0.504 do not. NaN and infinity match nothing, not even themselves, and a
    // toggle never matches a level, even one of the same meaning.
    const Case cases[] = {
        {level(0.5), level(0.5039), true},
        {level(0.5039), level(0.5), true},
        {level(0.5), level(0.504), false},   // exactly 0.004 apart does not match
        {level(0.504), level(0.5), false},
        {level(0.5), level(0.4961), true},
        {level(0.5), level(0.5), true},
        {level(0.0), level(0.0039), true},
        {level(0.0), level(0.004), false},
        {level(kNaN), level(kNaN), false},
        {level(kNaN), level(0.5), false},
        {level(0.5), level(kNaN), false},
        {level(kInfinity), level(kInfinity), false},
        {level(kInfinity), level(1.0), false},
        {on(), on(), true},
        {off(), off(), true},
        {on(), off(), false},
        {on(), level(1.0), false},
        {level(1.0), on(), false},
        {off(), level(0.0), false},
    };
    for (const Case &c : cases) {
        // PrintToString uses the PrintTo above, so a failure shows both values.
        EXPECT_EQ(c.a.matches(c.b), c.matches) << ::testing::PrintToString(c.a) << " vs " << ::testing::PrintToString(c.b);
    }
}

// Equality has no tolerance, and a NaN level is unequal to itself, as NaN doubles are.
TEST(SettingValue, EqualityIsExact) {
    EXPECT_NE(level(0.5), level(0.5039));
    EXPECT_EQ(level(0.5), level(0.5));
    EXPECT_NE(level(kNaN), level(kNaN));
    EXPECT_EQ(on(), on());
    EXPECT_NE(on(), off());
    EXPECT_NE(on(), level(1.0));
    EXPECT_NE(off(), level(0.0));
}

TEST(SettingValue, WritesTaggedCasesWithThePayloadUnderUnderscoreZero) {
    EXPECT_EQ(on().toJson(), json::decode(R"({"toggle":{"_0":true}})"));
    EXPECT_EQ(off().toJson(), json::decode(R"({"toggle":{"_0":false}})"));
    EXPECT_EQ(level(0.4).toJson(), json::decode(R"({"level":{"_0":0.4}})"));
    // 0.1 + 0.2 is not exactly 0.3, and 5e-324 is the smallest positive subnormal double; both
    // must read back as the very same double.
    for (const SettingValue &value : {on(), off(), level(0.4), level(0.0), level(1.0), level(0.1 + 0.2), level(5e-324)}) {
        EXPECT_EQ(roundTrip(value), value) << ::testing::PrintToString(value);
    }
}

TEST(SettingValue, ANonFiniteLevelCannotBeWritten) {
    // Negative infinity is refused too, not only NaN and positive infinity.
    for (const double fraction : {kNaN, kInfinity, -kInfinity}) {
        EXPECT_THROW(level(fraction).toJson(), json::CodingError) << fraction;
    }
}

TEST(SettingValue, ReadingAcceptsExactlyOneWellFormedCase) {
    // The message for an object with zero, two or unknown case names; malformed payloads give
    // other coding errors whose text is not checked.
    const QString oneKey = QStringLiteral("Invalid number of keys found, expected one.");
    struct Case { const char *text; QString message; };  // message: "" for any coding error
    const Case failures[] = {
        {R"({"toggle":{"_0":true},"level":{"_0":1}})", oneKey},
        {R"({})", oneKey},
        {R"({"on":{"_0":true}})", oneKey},
        {R"({"Toggle":{"_0":true}})", oneKey},
        {R"({"toggle":{}})", {}},
        {R"({"toggle":{"_0":null}})", {}},
        {R"({"toggle":{"_0":1}})", {}},
        {R"({"toggle":{"_0":"true"}})", {}},
        {R"({"toggle":{"_1":true}})", {}},
        {R"({"toggle":true})", {}},
        {R"({"toggle":null})", {}},
        {R"({"toggle":[true]})", {}},
        {R"({"level":{"_0":true}})", {}},
        {R"({"level":{"_0":"0.5"}})", {}},
        {R"({"level":{"_0":null}})", {}},
        {R"(true)", {}},
        {R"([{"toggle":{"_0":true}}])", {}},
        {R"("toggle")", {}},
    };
    for (const Case &c : failures) {
        // Each failure is checked twice: for a non-empty message, then for the CodingError type
        // itself.
        const QString message = failure([&] { SettingValue::fromJson(parsed(c.text)); });
        EXPECT_FALSE(message.isEmpty()) << c.text;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(message, c.message) << c.text;
        }
        EXPECT_THROW(SettingValue::fromJson(parsed(c.text)), json::CodingError) << c.text;
    }

    struct Good { const char *text; SettingValue value; };
    // Extra payload keys and extra keys beside a case are ignored, the integer 1 reads as the
    // level 1.0, and a negative level is not refused when reading.
    const Good reads[] = {
        {R"({"level":{"_0":1}})", level(1.0)},
        {R"({"level":{"_0":0.25,"_1":9}})", level(0.25)},
        {R"({"toggle":{"_0":false},"extra":3})", off()},
        {R"({"level":{"_0":-0.5}})", level(-0.5)},
    };
    for (const Good &g : reads) EXPECT_EQ(SettingValue::fromJson(parsed(g.text)), g.value) << g.text;
}

// ---------------------------------------------------------------------------------------------
// Trimming shared by the validation rules

TEST(TrimmedText, UnicodeWhiteSpaceAndLineBreaksCountAsBlank) {
    // Space separators (Zs), line and paragraph separators, the ASCII controls that break lines
    // or tab, and NEXT LINE.
    const char16_t spaces[] = {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u00A0', u'\u1680',
                               u'\u2003', u'\u202F', u'\u2028', u'\u2029', u'\u205F', u'\u3000'};
    // Each character is doubled and placed around text with an inner space: trimming removes the
    // outer runs and keeps the inner space.
    for (const char16_t space : spaces) {
        const QString blank = QString(2, QChar(space));
        SCOPED_TRACE(QString::number(space, 16).toStdString());
        EXPECT_TRUE(trimmedText(blank).isEmpty());
        EXPECT_EQ(trimmedText(blank + QStringLiteral("名 称") + blank), QStringLiteral("名 称"));

        // A blank name or a blank target fails, a name with blank padding around real text passes,
        // and a scene with a blank name is incomplete even with one change.
        EXPECT_EQ(failure([&] { CustomAction(blank, CustomAction::Kind::shortcut, QStringLiteral("t")).validate(); }), kBlankButton);
        EXPECT_EQ(failure([&] { CustomAction(QStringLiteral("n"), CustomAction::Kind::application, blank).validate(); }), kBlankButton);
        EXPECT_EQ(failure([&] { CustomAction(blank + QStringLiteral("按钮"), CustomAction::Kind::shortcut, QStringLiteral("t")).validate(); }),
                  QString());
        EXPECT_EQ(failure([&] { SceneDefinition(QStringLiteral("s"), blank, {}, {}, 0, {{SettingKey::dark, on()}}, {}).validate(); }),
                  kIncompleteScene);
    }
    // Characters that only look empty are not white space.
    for (const char16_t invisible : {u'\u200B', u'\u2060', u'\u001C'}) {
        // A zero-width space, a word joiner and an ASCII separator control count as content, so
        // trimming leaves them.
        EXPECT_FALSE(trimmedText(QString(QChar(invisible))).isEmpty()) << int(invisible);
    }
}

// ---------------------------------------------------------------------------------------------
// CustomAction

TEST(CustomAction, KindsHaveTheirStoredFormsAndSymbols) {
    using Kind = CustomAction::Kind;
    // allKinds lists the three kinds in this order.
    ASSERT_EQ(CustomAction::allKinds(), (std::array<Kind, 3>{Kind::shortcut, Kind::application, Kind::website}));
    struct Case { Kind kind; const char *raw; const char *symbol; };
    // Each kind has a stored text that reads back to the same kind, and a symbol name.
    const Case cases[] = {{Kind::shortcut, "快捷指令", "command"}, {Kind::application, "打开应用", "app"}, {Kind::website, "打开网址", "link"}};
    for (const Case &c : cases) {
        EXPECT_EQ(CustomAction::rawValue(c.kind), QString::fromUtf8(c.raw));
        EXPECT_EQ(CustomAction::kindFromRawValue(QString::fromUtf8(c.raw)), c.kind);
        EXPECT_EQ(CustomAction(QStringLiteral("n"), c.kind, QStringLiteral("t")).symbol(), QString::fromUtf8(c.symbol));
    }
    // English names, a trailing space and empty text give no kind.
    for (const char *other : {"shortcut", "website", "打开网址 ", ""}) {
        EXPECT_FALSE(CustomAction::kindFromRawValue(QString::fromUtf8(other)).has_value()) << other;
    }
}

TEST(CustomAction, ANewActionGetsAFreshUpperCaseUuid) {
    const CustomAction first(QStringLiteral("打开"), CustomAction::Kind::website, QStringLiteral("https://example.com"));
    const CustomAction second(QStringLiteral("打开"), CustomAction::Kind::website, QStringLiteral("https://example.com"));
    // 36 characters is the hyphenated UUID form; two actions made from the same texts still get
    // different ids, so they compare unequal.
    EXPECT_EQ(first.id.size(), 36);
    EXPECT_TRUE(json::parseUuid(first.id).has_value()) << first.id.toStdString();
    EXPECT_EQ(first.id, first.id.toUpper());
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);  // equality compares every field, the id included
    EXPECT_EQ(first.name, QStringLiteral("打开"));
    EXPECT_EQ(first.kind, CustomAction::Kind::website);
    EXPECT_EQ(first.target, QStringLiteral("https://example.com"));
}

TEST(CustomAction, ValidateChecksBlankTextsThenWebAddresses) {
    using Kind = CustomAction::Kind;
    struct Case { const char *name; Kind kind; const char *target; QString message; };
    // Web addresses must be http or https with a host; ports above 65535, spaces, a missing host
    // and other schemes are refused. Targets of the other kinds are not checked beyond being
    // non-blank.
    const Case cases[] = {
        {"", Kind::website, "ftp://example.com", kBlankButton},  // names are checked first
        {"网站", Kind::website, "   ", kBlankButton},             // then blank targets, before the address
        {"网站", Kind::website, "https://example.com", {}},
        {"网站", Kind::website, "http://example.com/path?q=1#top", {}},
        {"网站", Kind::website, "HTTPS://Example.COM", {}},
        {"网站", Kind::website, "https://user@host:8080/p", {}},
        {"网站", Kind::website, "https://例子.测试/路径", {}},
        {"网站", Kind::website, "ftp://example.com", kBadAddress},
        {"网站", Kind::website, "https://", kBadAddress},
        {"网站", Kind::website, "https:///path", kBadAddress},
        {"网站", Kind::website, "http:example.com", kBadAddress},
        {"网站", Kind::website, "example.com", kBadAddress},
        {"网站", Kind::website, "//example.com", kBadAddress},
        {"网站", Kind::website, "mailto:someone@example.com", kBadAddress},
        {"网站", Kind::website, "file:///etc/hosts", kBadAddress},
        {"网站", Kind::website, " https://example.com", kBadAddress},  // the address is not trimmed
        {"网站", Kind::website, "https://exa mple.com", kBadAddress},
        {"网站", Kind::website, "https://example.com:99999", kBadAddress},
        {"捷径", Kind::shortcut, "任意 快捷指令 名称", {}},
        {"捷径", Kind::shortcut, "ftp://not-checked", {}},
        {"应用", Kind::application, "com.apple.Safari", {}},
        {"应用", Kind::application, "", kBlankButton},
    };
    for (const Case &c : cases) {
        const CustomAction action(QString::fromUtf8(c.name), c.kind, QString::fromUtf8(c.target));
        // failure returns the message thrown by validate, so an empty expected message means the
        // action is valid.
        EXPECT_EQ(failure([&] { action.validate(); }), c.message) << c.name << " / " << c.target;
    }
    // Only the program's own error type is raised.
    EXPECT_THROW(CustomAction(QString(), Kind::shortcut, QString()).validate(), VantermoorError);
}

TEST(CustomAction, JsonRoundTripAndStrictReading) {
    for (const auto kind : CustomAction::allKinds()) {
        // The four-argument constructor keeps the given id instead of making a new one.
        const CustomAction action(QStringLiteral("8F2C3E2A-0C57-4C3B-9E0D-3B1A6E1F9D10"), QStringLiteral("按钮"), kind, QStringLiteral("目标"));
        EXPECT_EQ(roundTrip(action), action);
    }
    const CustomAction written(QStringLiteral("id-1"), QStringLiteral("名"), CustomAction::Kind::website, QStringLiteral("https://a.b"));
    // The id is written as given, with no UUID check, and the kind in its stored form.
    EXPECT_EQ(written.toJson(), json::decode(R"({"id":"id-1","kind":"打开网址","name":"名","target":"https://a.b"})"));

    // Unknown keys such as icon are ignored when reading.
    EXPECT_EQ(CustomAction::fromJson(parsed(R"({"id":"x","kind":"快捷指令","name":"n","target":"t","icon":"star"})")),
              CustomAction(QStringLiteral("x"), QStringLiteral("n"), CustomAction::Kind::shortcut, QStringLiteral("t")));
    // Each text is refused: a missing field, a null target, an English or numeric kind, a numeric
    // id, a boolean name, or an array instead of an object.
    for (const char *text : {
             R"({"kind":"快捷指令","name":"n","target":"t"})",
             R"({"id":"x","name":"n","target":"t"})",
             R"({"id":"x","kind":"快捷指令","target":"t"})",
             R"({"id":"x","kind":"快捷指令","name":"n"})",
             R"({"id":"x","kind":"快捷指令","name":"n","target":null})",
             R"({"id":"x","kind":"shortcut","name":"n","target":"t"})",
             R"({"id":"x","kind":0,"name":"n","target":"t"})",
             R"({"id":7,"kind":"快捷指令","name":"n","target":"t"})",
             R"({"id":"x","kind":"快捷指令","name":false,"target":"t"})",
             R"(["x"])",
         }) {
        EXPECT_THROW(CustomAction::fromJson(parsed(text)), json::CodingError) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// SceneDefinition

TEST(SceneDefinition, ThreeDefaultScenes) {
    struct Expected { const char *id, *name, *symbol, *detail; std::int64_t minutes; SettingChanges changes; };
    // The defaults come in the order focus, meeting, reading; each must equal its expected scene
    // and also pass validate.
    const Expected expected[] = {
        {"focus", "深度专注", "scope", "把干扰留在外面", 45,
         {{SettingKey::awake, on()}, {SettingKey::desktop, on()}, {SettingKey::dnd, on()}}},
        {"meeting", "会议演示", "person.2.wave.2", "分享之前，准备妥当", 60,
         {{SettingKey::awake, on()}, {SettingKey::desktop, on()}, {SettingKey::dnd, on()}}},
        {"reading", "夜间阅读", "book", "让屏幕柔和一些", 30, {{SettingKey::dark, on()}, {SettingKey::brightness, level(0.4)}}},
    };
    const auto &defaults = SceneDefinition::defaults();
    ASSERT_EQ(defaults.size(), 3u);
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const Expected &e = expected[i];
        EXPECT_EQ(defaults[i], SceneDefinition(QString::fromUtf8(e.id), QString::fromUtf8(e.name), QString::fromUtf8(e.symbol),
                                               QString::fromUtf8(e.detail), e.minutes, e.changes, {}))
            << e.id;
        EXPECT_NO_THROW(defaults[i].validate()) << e.id;
    }
    // The same address on a second call shows that defaults returns one shared list, not a new one
    // each time.
    EXPECT_EQ(&SceneDefinition::defaults(), &defaults);  // built once
}

TEST(SceneDefinition, ItemCountAndFieldByFieldEquality) {
    const SceneDefinition base(QStringLiteral("s"), QStringLiteral("名"), QStringLiteral("star"), QStringLiteral("d"), 5,
                               {{SettingKey::brightness, level(0.4)}, {SettingKey::dark, on()}}, {QStringLiteral("lock"), QStringLiteral("eject")});
    // Four items: two changes plus two actions; an empty scene counts zero.
    EXPECT_EQ(base.itemCount(), 4);
    EXPECT_EQ(SceneDefinition(QString(), QString(), QString(), QString(), 0, {}, {}).itemCount(), 0);

    using Change = void (*)(SceneDefinition &);
    // Each function alters one field. A level changed by 0.0001 and actions only reordered must
    // also compare unequal, so changes compare exactly and actions as ordered lists.
    const Change changes[] = {
        [](SceneDefinition &s) { s.id = QStringLiteral("t"); },
        [](SceneDefinition &s) { s.name = QStringLiteral("别名"); },
        [](SceneDefinition &s) { s.symbol = QStringLiteral("moon"); },
        [](SceneDefinition &s) { s.detail = QString(); },
        [](SceneDefinition &s) { s.minutes = 6; },
        [](SceneDefinition &s) { s.changes.insert_or_assign(SettingKey::brightness, level(0.4001)); },  // exact, not tolerant
        [](SceneDefinition &s) { s.changes.insert_or_assign(SettingKey::dark, off()); },
        [](SceneDefinition &s) { s.changes.erase(SettingKey::dark); },
        [](SceneDefinition &s) { s.actions = {QStringLiteral("eject"), QStringLiteral("lock")}; },
    };
    EXPECT_EQ(base, SceneDefinition(base));
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SceneDefinition other = base;
        changes[i](other);
        EXPECT_NE(base, other) << "change " << i;
    }
}

TEST(SceneDefinition, JsonRoundTripWritesEveryKeyAndChangesAsAFlatArray) {
    std::vector<SceneDefinition> scenes = SceneDefinition::defaults();
    SettingChanges every;
    for (const SettingKey key : SettingKey::allCases()) every.insert_or_assign(key, key == SettingKey::brightness ? level(0.123456789) : off());
    // Extreme cases: the smallest and largest int64 minutes, a name with a newline, empty symbol
    // and detail, every key changed, and action names that are kept even if unknown.
    scenes.emplace_back(QStringLiteral("all"), QStringLiteral("全部 \n 设置"), QString(), QString(), std::numeric_limits<std::int64_t>::min(),
                        every, QStringList{QStringLiteral("windows"), QStringLiteral("lock"), QStringLiteral("unknown")});
    scenes.emplace_back(QStringLiteral("empty"), QString(), QString(), QString(), std::numeric_limits<std::int64_t>::max(), SettingChanges{},
                        QStringList{});
    for (const SceneDefinition &scene : scenes) {
        EXPECT_EQ(roundTrip(scene), scene) << scene.id.toStdString();
        const QJsonObject object = scene.toJson();
        EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("actions"), QStringLiteral("changes"), QStringLiteral("detail"), QStringLiteral("id"),
                                              QStringLiteral("minutes"), QStringLiteral("name"), QStringLiteral("symbol")}));
        // Changes are written as a flat array twice the map's size: key, value, key, value.
        EXPECT_EQ(object.value(QStringLiteral("changes")).toArray().size(), 2 * static_cast<qsizetype>(scene.changes.size()));
    }

    // The "reading" default: two keys and two values, alternating, in either order.
    const QJsonArray flat = SceneDefinition::defaults()[2].toJson().value(QStringLiteral("changes")).toArray();
    ASSERT_EQ(flat.size(), 4);
    SettingChanges reread;
    // Pairs are read back two at a time; the order of the pairs is not assumed, only the map they
    // make.
    for (qsizetype i = 0; i < flat.size(); i += 2) reread.insert_or_assign(SettingKey::fromJson(flat.at(i)), SettingValue::fromJson(flat.at(i + 1)));
    EXPECT_EQ(reread, SceneDefinition::defaults()[2].changes);
}

TEST(SceneDefinition, MissingMinutesAndActionsReadAsZeroAndEmptyAndAreWrittenBack) {
    // Missing or null minutes and actions read as 0 and an empty list, and are then written back
    // explicitly.
    for (const char *extra : {"", R"(,"minutes":null,"actions":null)"}) {
        const QByteArray text = QByteArray(R"({"id":"s","name":"n","symbol":"m","detail":"d","changes":["dark",{"toggle":{"_0":true}}])") + extra + "}";
        const SceneDefinition scene = SceneDefinition::fromJson(json::decode(text));
        EXPECT_EQ(scene.minutes, 0) << extra;
        EXPECT_TRUE(scene.actions.isEmpty()) << extra;
        const QJsonObject written = scene.toJson();
        EXPECT_EQ(written.value(QStringLiteral("minutes")), QJsonValue(0));
        EXPECT_EQ(written.value(QStringLiteral("actions")), QJsonValue(QJsonArray()));
    }
}

TEST(SceneDefinition, ARepeatedKeyInChangesTakesTheLaterValue) {
    const SceneDefinition scene = SceneDefinition::fromJson(json::decode(
        R"({"id":"s","name":"n","symbol":"m","detail":"d","unknown":[1],
            "changes":["dark",{"toggle":{"_0":true}},"awake",{"toggle":{"_0":true}},"dark",{"toggle":{"_0":false}}]})"));
    // A later repeat of a key overwrites the earlier one, so dark ends off; the unknown key is
    // ignored.
    EXPECT_EQ(scene.changes, (SettingChanges{{SettingKey::dark, off()}, {SettingKey::awake, on()}}));
}

TEST(SceneDefinition, ReadingFailsOnAnyMalformedPart) {
    // Each line replaces one member of an otherwise valid scene.
    const char *valid = R"("id":"s","name":"n","symbol":"m","detail":"d","minutes":5,"changes":["dark",{"toggle":{"_0":true}}],"actions":["lock"])";
    const QJsonObject base = json::decode(QByteArray("{") + valid + "}");
    ASSERT_NO_THROW(SceneDefinition::fromJson(base));
    // A null value pointer means the key is removed instead of replaced.
    struct Case { const char *key; const char *value; };  // value nullptr: the key is removed
    const Case cases[] = {
        {"id", nullptr}, {"name", nullptr}, {"symbol", nullptr}, {"detail", nullptr}, {"changes", nullptr},
        {"id", "null"}, {"name", "3"}, {"symbol", "false"}, {"detail", "[]"},
        {"changes", "null"},
        {"changes", R"({"dark":{"toggle":{"_0":true}}})"},
        {"changes", R"(["dark"])"},
        {"changes", R"(["dark",{"toggle":{"_0":true}},"awake"])"},
        {"changes", R"(["Dark",{"toggle":{"_0":true}}])"},
        {"changes", R"(["panel",{"toggle":{"_0":true}}])"},
        {"changes", R"([7,{"toggle":{"_0":true}}])"},
        {"changes", R"(["dark",true])"},
        {"changes", R"(["dark",{"toggle":{"_0":true},"level":{"_0":1}}])"},
        {"changes", R"(["dark",{"toggle":{"_0":true}},"dnd",{"toggle":{"_0":"yes"}}])"},
        {"minutes", "1.5"}, {"minutes", R"("45")"}, {"minutes", "true"}, {"minutes", "1e300"},
        {"actions", R"("lock")"}, {"actions", "[1]"}, {"actions", "[null]"}, {"actions", "{}"},
    };
    for (const Case &c : cases) {
        QJsonObject object = base;
        // The replacement goes through parsed, so it is a real decoded value, not one built in
        // code.
        if (c.value) object.insert(QString::fromUtf8(c.key), parsed(c.value));
        else object.remove(QString::fromUtf8(c.key));
        EXPECT_THROW(SceneDefinition::fromJson(object), json::CodingError) << c.key << " = " << (c.value ? c.value : "(missing)");
    }
    // A top-level array is refused even though each member is fine.
    EXPECT_THROW(SceneDefinition::fromJson(parsed("[]")), json::CodingError);
}

TEST(SceneDefinition, ANonFiniteLevelFailsWriting) {
    const SceneDefinition scene(QStringLiteral("s"), QStringLiteral("n"), {}, {}, 0, {{SettingKey::brightness, level(kNaN)}}, {});
    // One NaN level makes writing the whole scene fail.
    EXPECT_THROW(scene.toJson(), json::CodingError);
}

// ---------------------------------------------------------------------------------------------
// Hotkey

TEST(Hotkey, JsonRoundTripAndUnsigned32BitNumbers) {
    const Hotkey panel{49, 2048, QStringLiteral("⌥ Space")};
    EXPECT_EQ(panel.toJson(), json::decode(R"({"keyCode":49,"label":"⌥ Space","modifiers":2048})"));
    // The largest unsigned 32-bit values round trip, as do zero and an empty label.
    for (const Hotkey &hotkey : {panel, Hotkey{0, 0, QString()}, Hotkey{4294967295u, 4294967295u, QStringLiteral("⌘⇧⌥⌃ F19")}}) {
        EXPECT_EQ(roundTrip(hotkey), hotkey) << hotkey.label.toStdString();
    }
    EXPECT_NE(panel, (Hotkey{49, 2048, QStringLiteral("Space")}));
    EXPECT_NE(panel, (Hotkey{49, 256, QStringLiteral("⌥ Space")}));
    EXPECT_NE(panel, (Hotkey{50, 2048, QStringLiteral("⌥ Space")}));

    // 49.0 reads as the integer 49 and unknown keys are ignored.
    EXPECT_EQ(Hotkey::fromJson(parsed(R"({"keyCode":49.0,"modifiers":2048,"label":"x","extra":1})")), (Hotkey{49, 2048, QStringLiteral("x")}));
    // Refused: negative, fractional or above 32-bit numbers, numbers given as text or booleans, a
    // missing key, and a null or numeric label.
    for (const char *text : {
             R"({"keyCode":-1,"modifiers":0,"label":"x"})",
             R"({"keyCode":1.5,"modifiers":0,"label":"x"})",
             R"({"keyCode":4294967296,"modifiers":0,"label":"x"})",
             R"({"keyCode":0,"modifiers":-2048,"label":"x"})",
             R"({"keyCode":0,"modifiers":0.5,"label":"x"})",
             R"({"keyCode":0,"modifiers":1e20,"label":"x"})",
             R"({"keyCode":"49","modifiers":0,"label":"x"})",
             R"({"keyCode":true,"modifiers":0,"label":"x"})",
             R"({"modifiers":0,"label":"x"})",
             R"({"keyCode":0,"label":"x"})",
             R"({"keyCode":0,"modifiers":0})",
             R"({"keyCode":0,"modifiers":0,"label":null})",
             R"({"keyCode":0,"modifiers":0,"label":5})",
         }) {
        EXPECT_THROW(Hotkey::fromJson(parsed(text)), json::CodingError) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Preferences

// Preferences have no equality of their own: compare what they carry.
void expectSamePreferences(const Preferences &actual, const Preferences &expected) {
    EXPECT_EQ(actual.schemaVersion, expected.schemaVersion);
    EXPECT_EQ(actual.favorites, expected.favorites);
    EXPECT_EQ(actual.customActions, expected.customActions);
    EXPECT_EQ(actual.scenes, expected.scenes);
    EXPECT_EQ(actual.appearance, expected.appearance);
    EXPECT_EQ(actual.layout, expected.layout);
    EXPECT_EQ(actual.pinned, expected.pinned);
    EXPECT_EQ(actual.hotkeys, expected.hotkeys);
    EXPECT_EQ(actual.focusOn, expected.focusOn);
    EXPECT_EQ(actual.focusOff, expected.focusOff);
    EXPECT_EQ(actual.focusRead, expected.focusRead);
    EXPECT_EQ(actual.musicApp, expected.musicApp);
    EXPECT_EQ(actual.awakeUntil, expected.awakeUntil);
}

// Every field away from its default.
Preferences unusualPreferences() {
    // Duplicated and unknown favourites, an action with a non-UUID id and blank texts, negative
    // minutes, a level of 2.5, a capitalised appearance and an empty layout all show that reading
    // keeps values which sanitize or validate would change or refuse.
    Preferences preferences;
    preferences.schemaVersion = 7;
    preferences.favorites = {QStringLiteral("xcode"), QStringLiteral("nonsense"), QStringLiteral("xcode")};
    preferences.customActions = {CustomAction(QStringLiteral("C0FFEE00-0000-4000-8000-000000000001"), QStringLiteral("网页"),
                                              CustomAction::Kind::website, QStringLiteral("https://example.com")),
                                 CustomAction(QStringLiteral("not-a-uuid"), QString(), CustomAction::Kind::shortcut, QString())};
    preferences.scenes = {SceneDefinition(QStringLiteral("x"), QStringLiteral("自定义"), QStringLiteral("star"), QStringLiteral("说明"), -3,
                                          {{SettingKey::brightness, level(2.5)}, {SettingKey::lowpower, on()}},
                                          {QStringLiteral("lock"), QStringLiteral("lock")})};
    preferences.appearance = QStringLiteral("Dark");
    preferences.layout = QString();
    preferences.pinned = true;
    preferences.hotkeys = {{QStringLiteral("panel"), Hotkey{1, 256, QStringLiteral("⌘ S")}},
                           {QStringLiteral("lock"), Hotkey{37, 4096 | 256, QStringLiteral("⌃⌘ L")}},
                           {QStringLiteral("键"), Hotkey{4294967295u, 0, QString()}}};
    preferences.focusOn = QStringLiteral("开");
    preferences.focusOff = QStringLiteral("关");
    preferences.focusRead = QStringLiteral("读");
    preferences.musicApp = QStringLiteral("com.spotify.client");
    // A fractional date, so the round trip must keep the fraction.
    preferences.awakeUntil = 794'000'000.123456789;
    return preferences;
}

// Goes through bytes, so it checks what a file would hold, not only the in-memory object.
QJsonObject writtenPreferences(const Preferences &preferences) { return throughBytes(preferences.toJson()).toObject(); }

TEST(Preferences, Defaults) {
    const Preferences preferences;
    EXPECT_EQ(preferences.schemaVersion, 1);
    EXPECT_EQ(preferences.favorites, (QStringList{QStringLiteral("awake"), QStringLiteral("desktop"), QStringLiteral("dark"),
                                                  QStringLiteral("mic"), QStringLiteral("dnd"), QStringLiteral("hidden")}));
    EXPECT_TRUE(preferences.customActions.empty());
    EXPECT_EQ(preferences.scenes, SceneDefinition::defaults());
    EXPECT_EQ(preferences.appearance, QStringLiteral("system"));
    EXPECT_EQ(preferences.layout, QStringLiteral("grid"));
    EXPECT_FALSE(preferences.pinned);
    // By default one hot key, panel, exists.
    EXPECT_EQ(preferences.hotkeys, (std::map<QString, Hotkey>{{QStringLiteral("panel"), Hotkey{49, 2048, QStringLiteral("⌥ Space")}}}));
    EXPECT_EQ(preferences.focusOn, QString());
    EXPECT_EQ(preferences.focusOff, QString());
    EXPECT_EQ(preferences.focusRead, QString());
    EXPECT_EQ(preferences.musicApp, QStringLiteral("com.apple.Music"));
    EXPECT_FALSE(preferences.awakeUntil.has_value());
}

TEST(Preferences, JsonRoundTripOfDefaultsAndOfEveryFieldChanged) {
    for (const Preferences &preferences : {Preferences(), unusualPreferences()}) {
        const Preferences reread = Preferences::fromJson(json::decode(json::encode(preferences.toJson())));
        expectSamePreferences(reread, preferences);
        // Writing the reread record again gives the same bytes, so repeated saves produce the same
        // file.
        EXPECT_EQ(json::encode(reread.toJson()), json::encode(preferences.toJson()));  // stable when written again
    }
    // Dates keep their fraction, before and after the reference date.
    for (const Date date : {0.0, -1.5, 794'000'000.123456789, 1e12 + 0.25}) {
        // Dates before the reference date are negative; 1e12 + 0.25 still keeps its quarter
        // second.
        Preferences preferences;
        preferences.awakeUntil = date;
        EXPECT_EQ(Preferences::fromJson(writtenPreferences(preferences)).awakeUntil, date);
    }
}

TEST(Preferences, WrittenKeysAreTheFieldNamesAndAwakeUntilOnlyWhenPresent) {
    // The twelve keys that are always written, in sorted order; awakeUntil is added only when set,
    // giving 13.
    const QStringList twelve{QStringLiteral("appearance"), QStringLiteral("customActions"), QStringLiteral("favorites"), QStringLiteral("focusOff"),
                             QStringLiteral("focusOn"),    QStringLiteral("focusRead"),     QStringLiteral("hotkeys"),   QStringLiteral("layout"),
                             QStringLiteral("musicApp"),   QStringLiteral("pinned"),        QStringLiteral("scenes"),    QStringLiteral("schemaVersion")};
    const QJsonObject defaults = writtenPreferences(Preferences());
    EXPECT_EQ(defaults.keys(), twelve);
    // The hot keys are an object keyed by their text keys.
    EXPECT_EQ(defaults.value(QStringLiteral("hotkeys")), parsed(R"({"panel":{"keyCode":49,"label":"⌥ Space","modifiers":2048}})"));

    Preferences timed;
    timed.awakeUntil = 12.5;
    const QJsonObject written = writtenPreferences(timed);
    EXPECT_EQ(written.size(), 13);
    EXPECT_EQ(written.value(QStringLiteral("awakeUntil")), QJsonValue(12.5));

    // A NaN date fails writing, and so does an infinite level inside one scene.
    timed.awakeUntil = kNaN;
    EXPECT_THROW(timed.toJson(), json::CodingError);
    Preferences badScene;
    badScene.scenes.front().changes.insert_or_assign(SettingKey::brightness, level(kInfinity));
    EXPECT_THROW(badScene.toJson(), json::CodingError);
}

TEST(Preferences, EveryKeyButAwakeUntilIsRequiredAndTyped) {
    const QJsonObject valid = writtenPreferences(unusualPreferences());
    struct Case { const char *key; const char *wrong; };
    const Case cases[] = {
        {"schemaVersion", "1.5"}, {"schemaVersion", R"("1")"},
        {"favorites", R"("awake")"}, {"favorites", "[1]"},
        {"customActions", "{}"}, {"customActions", R"([{"id":"x"}])"},
        {"scenes", "{}"}, {"scenes", R"([{"id":"x"}])"},
        {"appearance", "1"}, {"layout", "true"}, {"pinned", R"("false")"}, {"pinned", "0"},
        {"hotkeys", "[]"}, {"hotkeys", R"({"panel":{"keyCode":-1,"modifiers":0,"label":""}})"},
        {"focusOn", "false"}, {"focusOff", "0"}, {"focusRead", "[]"}, {"musicApp", "{}"},
    };
    // Each key is tried missing, null and of the wrong type, and each of the three must throw.
    for (const Case &c : cases) {
        const QString key = QString::fromUtf8(c.key);
        QJsonObject missing = valid;
        missing.remove(key);
        EXPECT_THROW(Preferences::fromJson(missing), json::CodingError) << c.key << " missing";
        QJsonObject null = valid;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(Preferences::fromJson(null), json::CodingError) << c.key << " null";
        QJsonObject wrong = valid;
        wrong.insert(key, parsed(c.wrong));
        EXPECT_THROW(Preferences::fromJson(wrong), json::CodingError) << c.key << " = " << c.wrong;
    }
    QJsonObject wrongDate = valid;
    // A date given as text is refused; only a number or null is read.
    wrongDate.insert(QStringLiteral("awakeUntil"), QStringLiteral("2026-01-01"));
    EXPECT_THROW(Preferences::fromJson(wrongDate), json::CodingError);
    EXPECT_THROW(Preferences::fromJson(parsed("[]")), json::CodingError);
}

TEST(Preferences, AbsentOrNullAwakeUntilAndUnknownKeysAreAccepted) {
    QJsonObject object = writtenPreferences(unusualPreferences());
    // Unknown keys are ignored, and a null awakeUntil reads as absent and is then left out when
    // written.
    object.insert(QStringLiteral("theme"), QStringLiteral("ocean"));
    object.remove(QStringLiteral("awakeUntil"));
    EXPECT_FALSE(Preferences::fromJson(object).awakeUntil.has_value());
    object.insert(QStringLiteral("awakeUntil"), QJsonValue::Null);
    const Preferences reread = Preferences::fromJson(object);
    EXPECT_FALSE(reread.awakeUntil.has_value());
    EXPECT_FALSE(writtenPreferences(reread).contains(QStringLiteral("awakeUntil")));
}

TEST(Preferences, ReadingNeitherSanitisesNorChecksTheSchema) {
    const Preferences stored = unusualPreferences();
    // Reading keeps schema version 7, duplicate favourites, "Dark" and an empty layout; cleaning
    // them is left to sanitize.
    const Preferences reread = Preferences::fromJson(writtenPreferences(stored));
    EXPECT_EQ(reread.schemaVersion, 7);
    EXPECT_EQ(reread.favorites, stored.favorites);
    EXPECT_EQ(reread.appearance, QStringLiteral("Dark"));
    EXPECT_EQ(reread.layout, QString());
}

TEST(Preferences, SanitizeKeepsKnownFirstFavouritesInOrder) {
    QStringList everyBuiltIn;
    // Built-in ids are prepended, giving the reverse of the catalogue's order, so the last case
    // shows sanitize keeps the given order instead of sorting.
    for (const ActionDefinition &action : ActionDefinition::builtIn()) everyBuiltIn.prepend(action.id);
    struct Case { QStringList favorites; QStringList customIds; QStringList expected; };
    // Repeats keep only the first, custom action ids count as known, and matching is exact; the
    // test expects brightness and panel to be dropped.
    const Case cases[] = {
        {{"dnd", "brightness", "dnd", "awake"}, {}, {"dnd", "awake"}},
        {{"mine", "awake", "theirs"}, {"mine"}, {"mine", "awake"}},
        {{"xcode", "xcode", "mine", "mine", "panel"}, {"mine"}, {"xcode", "mine"}},
        {{"Awake", "awake ", " awake", "AWAKE"}, {}, {}},
        {{"MINE"}, {"mine"}, {}},
        {{}, {}, {}},
        {everyBuiltIn, {}, everyBuiltIn},
    };
    for (const Case &c : cases) {
        Preferences preferences;
        preferences.favorites = c.favorites;
        for (const QString &id : c.customIds) preferences.customActions.emplace_back(id, QStringLiteral("n"), CustomAction::Kind::shortcut, QStringLiteral("t"));
        preferences.sanitize();
        EXPECT_EQ(preferences.favorites, c.expected) << c.favorites.join(QLatin1Char(',')).toStdString();
    }
}

TEST(Preferences, SanitizeResetsUnknownAppearanceAndLayoutExactly) {
    struct Case { const char *given; const char *appearance; const char *layout; };
    // Appearance keeps only system, light and dark, and layout only grid and list, matched
    // exactly; anything else becomes system or grid.
    const Case cases[] = {
        {"system", "system", "grid"}, {"light", "light", "grid"}, {"dark", "dark", "grid"},
        {"grid", "system", "grid"},   {"list", "system", "list"}, {"Dark", "system", "grid"},
        {"LIST", "system", "grid"},   {" dark", "system", "grid"}, {"list ", "system", "grid"},
        {"", "system", "grid"},
    };
    for (const Case &c : cases) {
        Preferences preferences;
        // The same text goes into both fields, so one value checks both rules at once.
        preferences.appearance = preferences.layout = QString::fromUtf8(c.given);
        preferences.sanitize();
        EXPECT_EQ(preferences.appearance, QString::fromUtf8(c.appearance)) << '"' << c.given << '"';
        EXPECT_EQ(preferences.layout, QString::fromUtf8(c.layout)) << '"' << c.given << '"';
    }
}

TEST(Preferences, SanitizeLeavesEverythingElseAlone) {
    const Preferences original = unusualPreferences();
    Preferences sanitized = original;
    sanitized.sanitize();
    Preferences expected = original;
    // Only favourites, appearance and layout change: xcode is kept once, nonsense is dropped, and
    // the duplicate actions, negative minutes and 2.5 level stay.
    expected.favorites = {QStringLiteral("xcode")};
    expected.appearance = QStringLiteral("system");
    expected.layout = QStringLiteral("grid");
    expectSamePreferences(sanitized, expected);
}

} // namespace
