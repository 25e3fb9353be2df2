#pragma once

#include <QString>

namespace vantermoor {

// Text as an AppleScript string literal, quotes included: backslashes, double quotes, line feeds
// and carriage returns are escaped, so the literal stays closed whatever the text holds.
QString appleScriptString(const QString &text);

} // namespace vantermoor
