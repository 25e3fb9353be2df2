#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantermoor::platform {

// The application's own bundle.
class Bundle {
public:
    virtual ~Bundle() = default;

    // The information dictionary (property-list values as JSON values); empty when there is none.
    virtual QJsonObject informationDictionary() = 0;
    // The path of a resource by name, extension and subdirectory; absent when it is missing.
    virtual std::optional<QString> resourcePath(const QString &name, const QString &extension, const QString &subdirectory) = 0;
};

} // namespace vantermoor::platform
