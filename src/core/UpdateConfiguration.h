#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vantermoor {

// Whether the application may offer software updates at all: never in acceptance-test mode,
// and never from a bundle whose update settings are missing or unsafe. Reads only the
// dictionary it is given, so it works on one built in memory as well.
namespace UpdateConfiguration {

// The information-dictionary keys our updater reads, in the naming of the common macOS update
// framework:
inline const QString feedURLKey = QStringLiteral("SUFeedURL");                // string: the feed's https address
inline const QString publicKeyKey = QStringLiteral("SUPublicEDKey");          // string: base64 of the 32-byte signing key
inline const QString requireSignedFeedKey = QStringLiteral("SURequireSignedFeed");  // Boolean: refuse an unsigned feed
inline const QString verifyBeforeExtractionKey = QStringLiteral("SUVerifyUpdateBeforeExtraction");  // Boolean

// None when updates may be offered; otherwise the first problem found, as a finished sentence
// for the update controller's status text. `info` is the application's information dictionary;
// `enabled` is false in acceptance-test mode.
std::optional<QString> issue(const QVariantMap &info, bool enabled);

} // namespace UpdateConfiguration

} // namespace vantermoor
