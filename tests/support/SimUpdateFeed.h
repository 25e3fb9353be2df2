#pragma once

#include "platform/sim/SimHost.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vantermoor::testing {

// The default Mac's update feed and the key its updates are signed with.
inline const QString kSimFeed = QStringLiteral("https://updates.vantermoor.example/appcast.xml");
inline const QString kSimUpdateKey = QStringLiteral("jtmocOGcePkYH6xNjvG9mzYuQiU981Z8TixFaXvxSvU=");

// An item of the simulated feed.
inline QJsonObject feedItem(const QString &version, const QString &displayVersion, const QString &minimumSystem = QStringLiteral("14.0"),
                            const QString &signedBy = kSimUpdateKey) {
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("displayVersion"), displayVersion},
                       {QStringLiteral("minimumSystemVersion"), minimumSystem},
                       {QStringLiteral("signedBy"), signedBy}};
}

// A value of the simulated framework's state ("updates").
inline QJsonValue updatesValue(platform::sim::SimHost &host, const QString &key) {
    return platform::sim::valueAt(host.store().read(), {QStringLiteral("updates"), key});
}
inline void setUpdatesValue(platform::sim::SimHost &host, const QString &key, const QJsonValue &value) {
    host.store().update([&](QJsonObject &state) { platform::sim::setValueAt(state, {QStringLiteral("updates"), key}, value); });
}

// The items of the default feed.
inline void setFeed(platform::sim::SimHost &host, const QJsonArray &items) {
    QJsonObject feeds = updatesValue(host, QStringLiteral("feeds")).toObject();
    feeds.insert(kSimFeed, QJsonObject{{QStringLiteral("items"), items}});
    setUpdatesValue(host, QStringLiteral("feeds"), feeds);
}

// A feed whose newest update for this Mac is 0.8.0 (build 80), signed as the bundle expects
// unless `signedBy` says otherwise; 0.9.0 needs a newer system.
inline void offerUpdate080(platform::sim::SimHost &host, const QString &signedBy = kSimUpdateKey) {
    setFeed(host, {feedItem(QStringLiteral("70"), QStringLiteral("0.7.0")), feedItem(QStringLiteral("80"), QStringLiteral("0.8.0"), QStringLiteral("14.0"), signedBy),
                   feedItem(QStringLiteral("90"), QStringLiteral("0.9.0"), QStringLiteral("15.0"))});
}

} // namespace vantermoor::testing
