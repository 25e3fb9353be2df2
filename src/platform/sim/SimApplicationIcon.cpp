/*
 * Loads this application's icon bytes. The CFBundleIconFile name in the stored bundle info names a
 * resource in the application's own bundle, which SimBundle resolves to a file path. Any missing
 * step (no name, no bundle location, no resource, unreadable file) gives an empty QByteArray.
 */
#include "platform/sim/SimAreas.h"

#include "platform/sim/StateStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

namespace vantermoor::platform::sim {

QByteArray SimApplication::icon() {
    const QJsonValue named = valueAt(m_store.read(), {QStringLiteral("bundle"), QStringLiteral("info"), QStringLiteral("CFBundleIconFile")});
    if (!named.isString() || named.toString().isEmpty()) return {};
    const QString name = named.toString();
    // The Mac looks for "<name>.icns" when the name has no extension.
    const QString extension = QFileInfo(name).suffix().isEmpty() ? QStringLiteral("icns") : QString();
    const std::optional<QString> location = m_workspace.ownApplication().bundleLocation;
    if (!location) return {};
    SimBundle bundle(m_store, *location);
    const std::optional<QString> path = bundle.resourcePath(name, extension, QString());
    if (!path) return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace vantermoor::platform::sim
