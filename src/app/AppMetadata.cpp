/*
 * Reads the version and build from the bundle's information dictionary on each call, falling back
 * to fixed values.
 */
#include "app/AppMetadata.h"

#include <QJsonObject>

namespace vantermoor::AppMetadata {

namespace {

QString text(platform::Bundle &bundle, const QString &key, const QString &fallback) {
    const QJsonValue value = bundle.informationDictionary().value(key);
    // A missing key or a non-string value, such as a number, both give the fallback.
    return value.isString() ? value.toString() : fallback;
}

} // namespace

QString version(platform::Bundle &bundle) { return text(bundle, QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.7.0")); }

QString build(platform::Bundle &bundle) { return text(bundle, QStringLiteral("CFBundleVersion"), QStringLiteral("21")); }

} // namespace vantermoor::AppMetadata
