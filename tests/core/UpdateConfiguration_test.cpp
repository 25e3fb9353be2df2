#include "core/UpdateConfiguration.h"
#include "support/PrintTo.h"

#include <QByteArray>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vantermoor;

namespace {

const QString kTestMode = QStringLiteral("验收模式未启用在线更新。");
const QString kNotConfigured = QStringLiteral("更新服务尚未配置，请稍后再试。");
const QString kBadAddress = QStringLiteral("更新地址配置有误，请联系开发者。");
const QString kBadSigning = QStringLiteral("更新签名配置有误，请联系开发者。");

QString keyOfLength(int bytes) { return QString::fromLatin1(QByteArray(bytes, '\x5a').toBase64()); }

QVariantMap complete() {
    return {
        {QStringLiteral("SUFeedURL"), QStringLiteral("https://updates.example.com/qinghe/appcast.xml")},
        {QStringLiteral("SUPublicEDKey"), keyOfLength(32)},
        {QStringLiteral("SURequireSignedFeed"), true},
        {QStringLiteral("SUVerifyUpdateBeforeExtraction"), true},
    };
}

QVariantMap with(const QString &key, const QVariant &value) {
    QVariantMap info = complete();
    info.insert(key, value);
    return info;
}

QVariantMap without(const QString &key) {
    QVariantMap info = complete();
    info.remove(key);
    return info;
}

TEST(UpdateConfiguration, ACompleteSafeDictionaryPasses) {
    EXPECT_EQ(UpdateConfiguration::issue(complete(), true), std::nullopt);
    // Other entries do not matter.
    QVariantMap extra = complete();
    extra.insert(QStringLiteral("SUEnableAutomaticChecks"), QStringLiteral("garbage"));
    extra.insert(QStringLiteral("CFBundleShortVersionString"), 7);
    EXPECT_EQ(UpdateConfiguration::issue(extra, true), std::nullopt);
}

TEST(UpdateConfiguration, AcceptanceTestModeComesFirst) {
    EXPECT_EQ(UpdateConfiguration::issue(complete(), false), kTestMode);
    EXPECT_EQ(UpdateConfiguration::issue({}, false), kTestMode);
}

TEST(UpdateConfiguration, AMissingFeedIsNotConfigured) {
    EXPECT_EQ(UpdateConfiguration::issue({}, true), kNotConfigured);
    EXPECT_EQ(UpdateConfiguration::issue(without(QStringLiteral("SUFeedURL")), true), kNotConfigured);
    EXPECT_EQ(UpdateConfiguration::issue(with(QStringLiteral("SUFeedURL"), 42), true), kNotConfigured);
    EXPECT_EQ(UpdateConfiguration::issue(with(QStringLiteral("SUFeedURL"), QString()), true), kNotConfigured);
    EXPECT_EQ(UpdateConfiguration::issue(with(QStringLiteral("SUFeedURL"), QUrl(QStringLiteral("https://a.example/"))), true), kNotConfigured);
}

TEST(UpdateConfiguration, FeedAddressMustBePlainHttps) {
    const struct {
        const char *address;
        bool passes;
    } cases[] = {
        {"HTTPS://updates.example.com/appcast.xml", true},
        {"https://updates.example.com:8443/a/b/appcast.xml", true},
        {"https://updates.example.com", true},
        {"http://updates.example.com/appcast.xml", false},
        {"ftp://updates.example.com/appcast.xml", false},
        {"https:///appcast.xml", false},
        {"https:appcast.xml", false},
        {"/appcast.xml", false},
        {" ", false},
        {"https://updates.example.com/appcast.xml?version=1", false},
        {"https://updates.example.com/appcast.xml?", false},
        {"https://updates.example.com/appcast.xml#top", false},
        {"https://updates.example.com/appcast.xml#", false},
        {"https://user@updates.example.com/appcast.xml", false},
        {"https://user:secret@updates.example.com/appcast.xml", false},
        {"https://@updates.example.com/appcast.xml", false},
        {"https://updates.example.com/app cast.xml", false},
        {"https://updates example.com/appcast.xml", false},
    };
    for (const auto &c : cases) {
        const auto issue = UpdateConfiguration::issue(with(QStringLiteral("SUFeedURL"), QString::fromLatin1(c.address)), true);
        EXPECT_EQ(issue, c.passes ? std::nullopt : std::optional<QString>(kBadAddress)) << c.address;
    }
    // The earlier test wins over missing signing entries.
    const QVariantMap wrongAddressNoSigning{{QStringLiteral("SUFeedURL"), QStringLiteral("http://updates.example.com/a")}};
    EXPECT_EQ(UpdateConfiguration::issue(wrongAddressNoSigning, true), kBadAddress);
}

TEST(UpdateConfiguration, SigningEntriesMustBeExactAndTyped) {
    const QString key = keyOfLength(32);
    const QVariantMap refused[] = {
        without(QStringLiteral("SUPublicEDKey")),
        with(QStringLiteral("SUPublicEDKey"), keyOfLength(31)),
        with(QStringLiteral("SUPublicEDKey"), keyOfLength(33)),
        with(QStringLiteral("SUPublicEDKey"), QString()),
        with(QStringLiteral("SUPublicEDKey"), QByteArray(32, '\x5a')),     // the bytes, not text
        with(QStringLiteral("SUPublicEDKey"), key.chopped(1)),             // padding missing
        with(QStringLiteral("SUPublicEDKey"), key.left(20) + QLatin1Char('\n') + key.mid(20)),
        with(QStringLiteral("SUPublicEDKey"), key + QLatin1Char(' ')),
        with(QStringLiteral("SUPublicEDKey"), QString(key).replace(0, 2, QStringLiteral("-_"))),  // URL alphabet
        with(QStringLiteral("SUPublicEDKey"), key.chopped(2) + QStringLiteral("b=")),  // stray bits after the last byte
        with(QStringLiteral("SUPublicEDKey"), key.chopped(1) + QStringLiteral("\u00bd")),
        without(QStringLiteral("SURequireSignedFeed")),
        with(QStringLiteral("SURequireSignedFeed"), false),
        with(QStringLiteral("SURequireSignedFeed"), QStringLiteral("true")),
        with(QStringLiteral("SURequireSignedFeed"), 1),
        without(QStringLiteral("SUVerifyUpdateBeforeExtraction")),
        with(QStringLiteral("SUVerifyUpdateBeforeExtraction"), false),
        with(QStringLiteral("SUVerifyUpdateBeforeExtraction"), QStringLiteral("YES")),
    };
    for (const auto &info : refused) {
        EXPECT_EQ(UpdateConfiguration::issue(info, true), kBadSigning)
            << info.value(QStringLiteral("SUPublicEDKey")).toString().toStdString();
    }
}

} // namespace
