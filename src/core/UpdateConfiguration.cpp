#include "core/UpdateConfiguration.h"

#include <QByteArray>
#include <QUrl>

namespace vantermoor {

namespace {

// The value of a key when it is present and exactly of the given type; nothing is coerced
// (a Boolean stored as the text "true" does not count).
const QVariant *typed(const QVariantMap &info, const QString &key, QMetaType::Type type) {
    const auto found = info.constFind(key);
    if (found == info.constEnd() || found->typeId() != type) return nullptr;
    return &*found;
}

bool isTrue(const QVariantMap &info, const QString &key) {
    const QVariant *value = typed(info, key, QMetaType::Bool);
    return value && value->toBool();
}

// An absolute https address with a host and nothing that could carry credentials or alter the
// request: no user information, query or fragment (an empty "?" or "#" counts). Path and port
// are free.
bool isSafeFeedAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    if (url.scheme().toLower() != QLatin1String("https")) return false;
    if (url.host().isEmpty()) return false;
    // QUrl reports an empty user ("https://@host") as none; the "@" in the authority does not.
    if (url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'))) return false;
    return !url.hasQuery() && !url.hasFragment();
}

// Standard base64 with padding, nothing ignored (no line breaks, no spaces), of exactly
// 32 bytes: the form of an Ed25519 public key.
bool isSigningKey(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) return false;
    }
    const QByteArray encoded = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32) return false;
    // Re-encoding gives back the text only when it had its padding and no stray bits or
    // characters the decoder skipped.
    return decoded.decoded.toBase64(QByteArray::Base64Encoding) == encoded;
}

} // namespace

std::optional<QString> UpdateConfiguration::issue(const QVariantMap &info, bool enabled) {
    if (!enabled) return QStringLiteral("验收模式未启用在线更新。");

    const QVariant *feed = typed(info, feedURLKey, QMetaType::QString);
    if (!feed || feed->toString().isEmpty()) return QStringLiteral("更新服务尚未配置，请稍后再试。");
    if (!isSafeFeedAddress(feed->toString())) return QStringLiteral("更新地址配置有误，请联系开发者。");

    const QVariant *key = typed(info, publicKeyKey, QMetaType::QString);
    if (!key || !isSigningKey(key->toString()) || !isTrue(info, requireSignedFeedKey) ||
        !isTrue(info, verifyBeforeExtractionKey)) {
        return QStringLiteral("更新签名配置有误，请联系开发者。");
    }
    return std::nullopt;
}

} // namespace vantermoor
