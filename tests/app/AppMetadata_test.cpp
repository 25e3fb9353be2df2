/*
 * Checks that AppMetadata reads the version and build from the simulated bundle's info dictionary
 * on every call rather than once. Each case writes or removes both keys in the host's state store,
 * then reads both values back.
 */
#include "app/AppMetadata.h"

#include "support/SimHostFixture.h"

#include <QJsonObject>

namespace vantermoor::testing {
namespace {

class AppMetadataTest : public SimHostFixture {};

TEST_F(AppMetadataTest, ReadsTheBundleOnEveryAccessWithDefaultsForMissingOrOtherValues) {
    // Rows: a proper pair; both keys missing; a number and a bool; a null version with an empty
    // build. Missing, null and wrong-typed values give the defaults; an empty build string stays
    // empty.
    struct Case {
        QJsonValue version;
        QJsonValue build;
        QString expectedVersion;
        QString expectedBuild;
    } cases[] = {
        {QStringLiteral("1.2.3"), QStringLiteral("99"), QStringLiteral("1.2.3"), QStringLiteral("99")},
        {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Undefined), QStringLiteral("0.7.0"), QStringLiteral("21")},
        {QJsonValue(7), QJsonValue(true), QStringLiteral("0.7.0"), QStringLiteral("21")},
        {QJsonValue(QJsonValue::Null), QStringLiteral(""), QStringLiteral("0.7.0"), QString()},
    };
    for (const Case &c : cases) {
        host->store().update([&](QJsonObject &state) {
            const QStringList info{QStringLiteral("bundle"), QStringLiteral("info")};
            for (const auto &[key, value] : {std::pair{QStringLiteral("CFBundleShortVersionString"), c.version},
                                             std::pair{QStringLiteral("CFBundleVersion"), c.build}}) {
                // An undefined value removes the key so the missing-key default is tested; any
                // other value, even of the wrong type, is written as is.
                if (value.isUndefined()) {
                    platform::sim::removeValueAt(state, info + QStringList{key});
                } else {
                    platform::sim::setValueAt(state, info + QStringList{key}, value);
                }
            }
        });
        EXPECT_EQ(AppMetadata::version(host->bundle()), c.expectedVersion);
        EXPECT_EQ(AppMetadata::build(host->bundle()), c.expectedBuild);
    }
}

} // namespace
} // namespace vantermoor::testing
