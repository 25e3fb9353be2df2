// The update-configuration check, which reads the information dictionary the bundle ships (the
// bundle hands it over as JSON values, which the caller turns into a variant map). What it
// promises:
// - it never fails: it gives nothing or one of its four sentences;
// - acceptance-test mode always gives its sentence; no entry but the four it reads matters;
// - the tests run in order, the first that fails deciding: a wrong address wins over wrong
//   signing entries, and fixing the entries of the failing test moves the result on;
// - it lets updates through only with a non-empty https address with a host and no user,
//   query or fragment, a signing key that is strict standard base64 of exactly 32 bytes, and
//   both Booleans true; a key of that form is never refused.

#include "FuzzSupport.h"

#include "core/UpdateConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace vantermoor;

namespace {

const QString kTestMode = QStringLiteral("验收模式未启用在线更新。");
const QString kNotConfigured = QStringLiteral("更新服务尚未配置，请稍后再试。");
const QString kBadAddress = QStringLiteral("更新地址配置有误，请联系开发者。");
const QString kBadSigning = QStringLiteral("更新签名配置有误，请联系开发者。");

const QString kGoodFeed = QStringLiteral("https://updates.example.com/appcast.xml");
const QString kGoodKey = QStringLiteral("WlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlo=");

std::optional<QString> issue(const QVariantMap &info) { return UpdateConfiguration::issue(info, true); }

QVariantMap withGoodSigning(QVariantMap info) {
    info.insert(UpdateConfiguration::publicKeyKey, kGoodKey);
    info.insert(UpdateConfiguration::requireSignedFeedKey, true);
    info.insert(UpdateConfiguration::verifyBeforeExtractionKey, true);
    return info;
}

bool isTrueBoolean(const QVariantMap &info, const QString &key) {
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Strict standard base64 of 32 bytes, decided without a decoder: 43 characters of the standard
// alphabet and one "=", the last character carrying no bits beyond the 256.
bool isStrictKeyOf32Bytes(const QVariant &value) {
    if (value.typeId() != QMetaType::QString) return false;
    const QString text = value.toString();
    if (text.size() != 44 || text.at(43) != QLatin1Char('=')) return false;
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (qsizetype i = 0; i < 43; ++i) {
        if (!alphabet.contains(text.at(i))) return false;
    }
    return (alphabet.indexOf(text.at(42)) & 3) == 0;
}

// What a feed address that passes must look like, decided on the text alone.
void checkPassingFeed(const QString &feed) {
    fuzz::require(feed.left(8).compare(QStringLiteral("https://"), Qt::CaseInsensitive) == 0, "a passing feed is https", feed);
    const QString rest = feed.mid(8);
    const QString authority = rest.left(rest.indexOf(QLatin1Char('/')));
    fuzz::require(!authority.isEmpty() && !authority.contains(QLatin1Char('@')), "a passing feed has a host and no user", feed);
    fuzz::require(!feed.contains(QLatin1Char('?')) && !feed.contains(QLatin1Char('#')), "a passing feed has no query or fragment", feed);
    for (const QChar c : feed) {
        fuzz::require(c.unicode() > 0x20 && c.unicode() != 0x7F, "a passing feed has no space or control character", feed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return 0;
    const QVariantMap info = document.object().toVariantMap();

    fuzz::require(UpdateConfiguration::issue(info, false) == kTestMode, "acceptance-test mode always gives its sentence");

    const std::optional<QString> result = issue(info);
    fuzz::require(!result || *result == kNotConfigured || *result == kBadAddress || *result == kBadSigning,
                  "the check gives nothing or one of its sentences", result.value_or(QString()));

    // Only the four entries count.
    QVariantMap four;
    for (const QString &key : {UpdateConfiguration::feedURLKey, UpdateConfiguration::publicKeyKey, UpdateConfiguration::requireSignedFeedKey,
                               UpdateConfiguration::verifyBeforeExtractionKey}) {
        if (info.contains(key)) four.insert(key, info.value(key));
    }
    fuzz::require(issue(four) == result, "entries other than the four do not matter");

    const QVariant feed = info.value(UpdateConfiguration::feedURLKey);
    const bool configured = feed.typeId() == QMetaType::QString && !feed.toString().isEmpty();
    fuzz::require(configured == (result != kNotConfigured), "the feed is unconfigured exactly when missing, not text, or empty");
    if (!configured) return 0;

    const bool signingGood = isStrictKeyOf32Bytes(info.value(UpdateConfiguration::publicKeyKey)) &&
                             isTrueBoolean(info, UpdateConfiguration::requireSignedFeedKey) &&
                             isTrueBoolean(info, UpdateConfiguration::verifyBeforeExtractionKey);
    if (result == kBadAddress) {
        fuzz::require(issue(withGoodSigning(info)) == kBadAddress, "a wrong address wins over the signing entries", feed.toString());
        QVariantMap fixed = info;
        fixed.insert(UpdateConfiguration::feedURLKey, kGoodFeed);
        fuzz::require(issue(fixed) == (signingGood ? std::nullopt : std::optional<QString>(kBadSigning)), "a good address moves the check on to signing");
        return 0;
    }
    // The address passed.
    checkPassingFeed(feed.toString());
    fuzz::require(signingGood == !result.has_value(), "signing entries pass exactly when strict", info.value(UpdateConfiguration::publicKeyKey).toString());
    if (result == kBadSigning) fuzz::require(!issue(withGoodSigning(info)), "good signing entries let a good address through");
    return 0;
}
