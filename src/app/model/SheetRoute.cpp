/*
 * Builds the text identity of a sheet from its case and payload; cases that carry no payload
 * return a fixed name per case.
 */
#include "app/model/SheetRoute.h"

namespace vantermoor {

QString SheetRoute::id() const {
    switch (m_case) {
    case Case::scene:
        // A new scene has no id and becomes "scene-new", while a scene with id "abc" becomes
        // "scene-abc".
        return QStringLiteral("scene-") + m_payload.value_or(QStringLiteral("new"));
    case Case::detail:
        // A detail route built without an action id still yields "detail-" rather than failing.
        return QStringLiteral("detail-") + m_payload.value_or(QString());
    case Case::replaceScene:
        return QStringLiteral("replace-") + m_payload.value_or(QString());
    case Case::devices:
        return QStringLiteral("devices");
    case Case::disks:
        return QStringLiteral("disks");
    case Case::confirmClipboard:
        return QStringLiteral("confirmClipboard");
    case Case::cleanPermission:
        return QStringLiteral("cleanPermission");
    case Case::trash:
        return QStringLiteral("trash");
    case Case::caches:
        return QStringLiteral("caches");
    case Case::energy:
        return QStringLiteral("energy");
    case Case::resolution:
        return QStringLiteral("resolution");
    case Case::help:
        return QStringLiteral("help");
    case Case::focusInstall:
        return QStringLiteral("focusInstall");
    }
    // Reached only when m_case holds none of the listed enumerators, which gives an empty id.
    return {};
}

} // namespace vantermoor
