/*
 * Checked conversions from parsed JSON values to C++ types. Each reader takes a value and the
 * dotted path where it was found, and throws CodingError naming that path when the type or range
 * does not fit. member and element build those paths as a decoder descends, and field pairs a
 * required key's value with its path. decode parses bytes and insists on an object at the top,
 * while encode writes an object indented.
 */
#include "core/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <limits>

namespace vantermoor::json {

namespace {

// An empty path reads as "the top level". For example, path "scene.items[2]" with "a string" gives
// "Expected a string at scene.items[2]."
[[noreturn]] void mismatch(const QString &path, const char *expected) {
    throw CodingError(QStringLiteral("Expected %1 at %2.").arg(QLatin1String(expected), path.isEmpty() ? QStringLiteral("the top level") : path));
}

// True when the parsed value was written as an integer literal that fits 64 bits; Qt keeps
// those exactly instead of rounding them through a double.
bool isExactInteger(const QJsonValue &value) {
    return value.toVariant().typeId() == QMetaType::LongLong;
}

} // namespace

QJsonObject object(const QJsonValue &value, const QString &path) {
    if (!value.isObject()) mismatch(path, "an object");
    return value.toObject();
}

QJsonArray array(const QJsonValue &value, const QString &path) {
    if (!value.isArray()) mismatch(path, "an array");
    return value.toArray();
}

QString string(const QJsonValue &value, const QString &path) {
    if (!value.isString()) mismatch(path, "a string");
    return value.toString();
}

bool boolean(const QJsonValue &value, const QString &path) {
    if (!value.isBool()) mismatch(path, "a boolean");
    return value.toBool();
}

double number(const QJsonValue &value, const QString &path) {
    if (!value.isDouble()) mismatch(path, "a number");
    const double result = value.toDouble();
    if (!std::isfinite(result)) mismatch(path, "a finite number");
    return result;
}

// An integer literal is taken exactly; any other number must be finite, whole and within the
// signed 64-bit range. For example, 1e3 gives 1000 and 1.5 fails.
std::int64_t int64(const QJsonValue &value, const QString &path) {
    if (!value.isDouble()) mismatch(path, "an integer");
    if (isExactInteger(value)) return value.toInteger();
    const double d = value.toDouble();
    // 2^63 is exactly representable; every double below it in magnitude converts safely.
    constexpr double limit = 9223372036854775808.0;
    // The upper bound is exclusive because 2^63 itself does not fit in int64_t, while -2^63 does.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit) {
        mismatch(path, "a signed 64-bit integer");
    }
    return static_cast<std::int64_t>(d);
}

// Both branches meet the same range check below. For example, the literal -1 is an exact integer,
// so it takes the first branch, and it is rejected at the final check.
std::uint32_t uint32(const QJsonValue &value, const QString &path) {
    if (!value.isDouble()) mismatch(path, "an integer");
    std::int64_t result = 0;
    if (isExactInteger(value)) {
        result = value.toInteger();
    } else {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d > 4294967295.0) {
            mismatch(path, "an unsigned 32-bit integer");
        }
        result = static_cast<std::int64_t>(d);
    }
    // The exact-integer branch has no bounds of its own, so this check is what rejects negative or
    // oversized literals such as 4294967296.
    if (result < 0 || result > std::numeric_limits<std::uint32_t>::max()) {
        mismatch(path, "an unsigned 32-bit integer");
    }
    return static_cast<std::uint32_t>(result);
}

std::optional<QUuid> parseUuid(const QString &text) {
    // Only the hyphenated 8-4-4-4-12 form of 36 characters is accepted, in either case. Braces and
    // other forms that QUuid::fromString would take are turned away here.
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (hyphenPlace ? c != QLatin1Char('-') : !hex) return std::nullopt;
    }
    return QUuid::fromString(text);
}

QUuid uuid(const QJsonValue &value, const QString &path) {
    const auto parsed = parseUuid(string(value, path));
    if (!parsed) mismatch(path, "UUID text");
    return *parsed;
}

// A missing key and an explicit null both fail, each with its own message, whereas optional()
// treats both as absent.
QJsonValue required(const QJsonObject &object, const QString &key, const QString &path) {
    const auto found = object.constFind(key);
    if (found == object.constEnd()) {
        throw CodingError(QStringLiteral("No value associated with key \"%1\" at %2.").arg(key, path.isEmpty() ? QStringLiteral("the top level") : path));
    }
    if (found->isNull()) {
        throw CodingError(QStringLiteral("Expected a value for key \"%1\" at %2 but found null.").arg(key, path.isEmpty() ? QStringLiteral("the top level") : path));
    }
    return *found;
}

std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key) {
    const auto found = object.constFind(key);
    if (found == object.constEnd() || found->isNull()) return std::nullopt;
    return *found;
}

Field field(const QJsonObject &object, const char *key, const QString &path) {
    const QString name = QString::fromLatin1(key);
    // The returned path extends the parent path. For example, key "id" under path "" gives "id",
    // and under "scene" gives "scene.id".
    return Field{required(object, name, path), member(path, name)};
}

QString member(const QString &path, const QString &key) {
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// For example, element("items", 3) gives "items[3]".
QString element(const QString &path, qsizetype index) {
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

QJsonValue finite(double value, const QString &path) {
    if (!std::isfinite(value)) {
        throw CodingError(QStringLiteral("Unable to encode the non-finite number %1 at %2.").arg(value).arg(path));
    }
    return QJsonValue(value);
}

// Upper-case text without braces, a form that parseUuid accepts back.
QString uuidText(const QUuid &uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray encode(const QJsonObject &object) {
    // QJsonObject keeps its keys sorted, so the document lists them in ascending order.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QJsonObject decode(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The parser's byte offset is reported so that the fault can be found in the file.
    if (error.error != QJsonParseError::NoError) {
        throw CodingError(QStringLiteral("The data isn’t valid JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
    }
    // Valid JSON whose top level is an array or a scalar is still rejected, as a mismatch at the
    // top level.
    if (!document.isObject()) mismatch(QString(), "an object");
    return document.object();
}

} // namespace vantermoor::json
