#pragma once

#include "core/Clock.h"
#include "core/Error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// Strict JSON coding shared by every record. Qt's JSON layer coerces silently (toBool() of a
// string, toInt() of a fraction) and writes NaN as null; these helpers check the type and
// range of everything they read and refuse non-finite numbers before anything is written.
namespace vantermoor::json {

// A value that does not have the shape a record requires, or a number JSON cannot carry.
class CodingError : public Error {
public:
    using Error::Error;
};

// Reading single values. `path` names the value in error messages ("scenes[0].minutes").
QJsonObject object(const QJsonValue &value, const QString &path);
QJsonArray array(const QJsonValue &value, const QString &path);
QString string(const QJsonValue &value, const QString &path);
bool boolean(const QJsonValue &value, const QString &path);
double number(const QJsonValue &value, const QString &path);  // any finite number
std::int64_t int64(const QJsonValue &value, const QString &path);    // integral, in range
std::uint32_t uint32(const QJsonValue &value, const QString &path);  // integral, 0...2^32-1
// UUID text: exactly 36 characters, hexadecimal in either case, hyphens at 8-13-18-23.
QUuid uuid(const QJsonValue &value, const QString &path);
// Strictly parses UUID text as above; an empty optional when it is not such text.
std::optional<QUuid> parseUuid(const QString &text);

// A required key: missing or null fails. Read the value with one of the functions above.
QJsonValue required(const QJsonObject &object, const QString &key, const QString &path);
// An optional key: missing and null both read as absent.
std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key);

// A required member (missing or null fails) with its path, read with one of its functions or
// handed to a record's reader:
//     const json::Field minutes = json::field(object, "minutes", path);
//     ... minutes.int64() ... SettingValue::fromJson(minutes.value, minutes.path) ...
struct Field {
    QJsonValue value;
    QString path;

    QJsonObject object() const { return json::object(value, path); }
    QJsonArray array() const { return json::array(value, path); }
    QString string() const { return json::string(value, path); }
    bool boolean() const { return json::boolean(value, path); }
    double number() const { return json::number(value, path); }
    std::int64_t int64() const { return json::int64(value, path); }
    std::uint32_t uint32() const { return json::uint32(value, path); }
};
Field field(const QJsonObject &object, const char *key, const QString &path);

// Path of a member or element, for messages.
QString member(const QString &path, const QString &key);
QString element(const QString &path, qsizetype index);

// Writing. A number JSON cannot represent (NaN, infinity) fails here, before any file is touched.
QJsonValue finite(double value, const QString &path);
// UUID text in its canonical upper-case 36-character form.
QString uuidText(const QUuid &uuid);

// Whole documents: an object, pretty-printed with its keys in ascending order at every level.
QByteArray encode(const QJsonObject &object);
// Parses a document whose top level must be an object.
QJsonObject decode(const QByteArray &bytes);

} // namespace vantermoor::json
