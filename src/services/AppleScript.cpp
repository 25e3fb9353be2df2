#include "services/AppleScript.h"

namespace vantermoor {

QString appleScriptString(const QString &text) {
    QString escaped = text;
    // Backslashes first, so that the escapes added after them are not escaped again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace vantermoor
