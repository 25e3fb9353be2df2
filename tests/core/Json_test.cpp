/*
 * Tests the strict JSON helpers: typed readers that refuse a value of the wrong type instead of
 * converting it, integer readers that require integral numbers within range, required versus
 * optional keys, UUID text, refusal of non-finite numbers on writing, and the encoding and
 * decoding of whole documents. Every value goes through the real decoder by way of parsed.
 */
#include "core/Json.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantermoor;

namespace {

// The literal is wrapped as the value of key v in an object, since decode accepts only a top-level
// object, and then taken back out.
QJsonValue parsed(const char *literal) {
    return json::decode(QByteArray("{\"v\":") + literal + "}").value(QStringLiteral("v"));
}

TEST(StrictJson, ReadingChecksTheTypeInsteadOfCoercing) {
    EXPECT_THROW(json::boolean(parsed("\"true\""), QStringLiteral("v")), json::CodingError);
    EXPECT_THROW(json::boolean(parsed("1"), QStringLiteral("v")), json::CodingError);
    EXPECT_THROW(json::string(parsed("5"), QStringLiteral("v")), json::CodingError);
    EXPECT_THROW(json::number(parsed("\"0.5\""), QStringLiteral("v")), json::CodingError);
    EXPECT_THROW(json::object(parsed("[]"), QStringLiteral("v")), json::CodingError);
    EXPECT_EQ(json::number(parsed("0.25"), QStringLiteral("v")), 0.25);
}

TEST(StrictJson, IntegersMustBeIntegralAndInRange) {
    struct Case { const char *literal; bool int64Ok; bool uint32Ok; };
    // 1.0 counts as integral. 4294967296 is one past the largest unsigned 32-bit value, so it is
    // still a valid int64. 1e300 is integral but fits neither range.
    const Case cases[] = {
        {"0", true, true},
        {"1.0", true, true},
        {"1.5", false, false},
        {"-1", true, false},
        {"4294967295", true, true},
        {"4294967296", true, false},
        {"9223372036854775807", true, false},
        {"1e300", false, false},
    };
    for (const auto &c : cases) {
        const QJsonValue value = parsed(c.literal);
        // Each reader runs in its own try so that one refusing does not hide the other's answer.
        bool int64Ok = true, uint32Ok = true;
        try { json::int64(value, QStringLiteral("v")); } catch (const json::CodingError &) { int64Ok = false; }
        try { json::uint32(value, QStringLiteral("v")); } catch (const json::CodingError &) { uint32Ok = false; }
        EXPECT_EQ(int64Ok, c.int64Ok) << c.literal;
        EXPECT_EQ(uint32Ok, c.uint32Ok) << c.literal;
    }
    // The largest int64 is expected to read back exactly, not to be refused as out of range.
    EXPECT_EQ(json::int64(parsed("9223372036854775807"), QStringLiteral("v")), std::numeric_limits<std::int64_t>::max());
}

TEST(StrictJson, RequiredAndOptionalKeys) {
    // b is present but null: required refuses it, and optional treats it the same as the missing
    // c.
    const QJsonObject object = json::decode(R"({"a":1,"b":null})");
    EXPECT_NO_THROW(json::required(object, QStringLiteral("a"), QString()));
    EXPECT_THROW(json::required(object, QStringLiteral("b"), QString()), json::CodingError);
    EXPECT_THROW(json::required(object, QStringLiteral("c"), QString()), json::CodingError);
    EXPECT_FALSE(json::optional(object, QStringLiteral("b")).has_value());
    EXPECT_FALSE(json::optional(object, QStringLiteral("c")).has_value());
    EXPECT_TRUE(json::optional(object, QStringLiteral("a")).has_value());
}

TEST(StrictJson, UuidTextIsStrictOnReadingAndUpperCaseOnWriting) {
    const QString lower = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto uuid = json::parseUuid(lower);
    ASSERT_TRUE(uuid.has_value());
    // Lower-case text parses, and writing gives the same UUID in upper case.
    EXPECT_EQ(json::uuidText(*uuid), lower.toUpper());
    EXPECT_TRUE(json::parseUuid(lower.toUpper()).has_value());
    // Braces, a UUID without hyphens, a non-hex digit and empty text are all refused.
    for (const QString &bad : {QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"), QStringLiteral("0f8fad5bd9cb469fa16570867728950e"),
                               QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950g"), QStringLiteral("")}) {
        EXPECT_FALSE(json::parseUuid(bad).has_value()) << bad.toStdString();
    }
}

TEST(StrictJson, NonFiniteNumbersAreRefusedOnWriting) {
    EXPECT_THROW(json::finite(std::nan(""), QStringLiteral("v")), json::CodingError);
    EXPECT_THROW(json::finite(INFINITY, QStringLiteral("v")), json::CodingError);
    EXPECT_EQ(json::finite(0.4, QStringLiteral("v")).toDouble(), 0.4);
}

// The inner keys z and a are written sorted as well, so "a": 2 comes before "z"; the newline shows
// the output is indented.
TEST(StrictJson, DocumentsArePrettyWithSortedKeysAndTopLevelObjects) {
    QJsonObject inner{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}};
    QJsonObject outer{{QStringLiteral("b"), inner}, {QStringLiteral("a"), true}};
    const QByteArray bytes = json::encode(outer);
    EXPECT_LT(bytes.indexOf("\"a\""), bytes.indexOf("\"b\""));
    EXPECT_LT(bytes.indexOf("\"a\": 2"), bytes.indexOf("\"z\""));
    EXPECT_TRUE(bytes.contains('\n'));
    // Decoding refuses a top-level null, empty input and a top-level array.
    EXPECT_THROW(json::decode("null"), json::CodingError);
    EXPECT_THROW(json::decode(""), json::CodingError);
    EXPECT_THROW(json::decode("[1]"), json::CodingError);
}

} // namespace
