// The main display's brightness on the simulated Mac, through its DisplayServices functions.

#include "services/BrightnessService.h"

#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// The exact sentences the service reports for a read that fails, a set the display refuses and a
// set whose read-back misses its target; failure() is compared against them as whole strings.
const QString kUnreadable = QStringLiteral("当前主显示器不支持此亮度接口；请使用显示器自身的调节功能");
const QString kRefused = QStringLiteral("主显示器拒绝亮度调节");
const QString kUnconfirmed = QStringLiteral("亮度调节结果未能确认");
const QStringList kDisplayList{QStringLiteral("displays"), QStringLiteral("list")};

class BrightnessServiceTest : public SimHostFixture {
protected:
    // Scripts a fault on the named call for display "1", passing status, reads and times to
    // CallFault as given; a fault left at the default times is removed here with clearFaults().
    void fault(QString call, CallFaultKind kind, Status status = 0, int reads = 0, int times = -1) {
        host->scriptCallFault(CallFault{std::move(call), QStringLiteral("1"), kind, status, reads, times});
    }

    // The built-in (main) display's brightness as the simulated Mac holds it.
    double stored() {
        return arrayAt(host->store().read(), kDisplayList).at(0).toObject().value(QStringLiteral("brightness")).toDouble();
    }
    // An undefined value removes the key, modelling a display without the control. Element 0 is
    // edited as a copy and then written back through replace and setValueAt.
    void store(const QJsonValue &brightness) {
        host->store().update([&](QJsonObject &state) {
            QJsonArray list = arrayAt(state, kDisplayList);
            QJsonObject main = list.at(0).toObject();
            if (brightness.isUndefined()) {
                main.remove(QStringLiteral("brightness"));
            } else {
                main.insert(QStringLiteral("brightness"), brightness);
            }
            list.replace(0, main);
            setValueAt(state, kDisplayList, list);
        });
    }
    // Replaces the whole symbol list of the DisplayServices library, so only the functions named
    // here are exported.
    void exportSymbols(const QStringList &symbols) {
        host->store().update([&](QJsonObject &state) {
            setValueAt(state, {QStringLiteral("libraries"), library::kDisplayServices, QStringLiteral("symbols")}, QJsonArray::fromStringList(symbols));
        });
    }
};

TEST_F(BrightnessServiceTest, ReadsTheMainDisplayAndAcceptsOnlyAFraction) {
    BrightnessService service(*host);
    // The stored 0.62 comes back at float precision, so the read equals 0.62f widened to double
    // rather than the double 0.62.
    EXPECT_DOUBLE_EQ(service.read(), 0.62f);
    store(0.0);
    EXPECT_DOUBLE_EQ(service.read(), 0.0);

    // Zero is accepted, but a value below 0 or above 1 makes the read fail as unreadable.
    for (const double outside : {-0.1, 1.2}) {
        store(outside);
        EXPECT_EQ(failure([&] { service.read(); }), kUnreadable) << outside;
    }
    store(QJsonValue::Undefined);
    EXPECT_EQ(failure([&] { service.read(); }), kUnreadable) << "a display without the control";
    store(0.5);
    // Fails the next get only once.
    fault(QStringLiteral("brightness.get"), CallFaultKind::Fail, display::kFailure, 0, 1);
    EXPECT_EQ(failure([&] { service.read(); }), kUnreadable);
}

TEST_F(BrightnessServiceTest, WithoutBothFunctionsNothingIsReadOrSet) {
    // Only one of the two functions: neither is used.
    exportSymbols({library::kGetBrightnessSymbol});
    BrightnessService halfExported(*host);
    EXPECT_EQ(failure([&] { halfExported.read(); }), kUnreadable);
    EXPECT_EQ(failure([&] { halfExported.set(0.5); }), kRefused);

    host->store().update([](QJsonObject &state) { removeValueAt(state, {QStringLiteral("libraries"), library::kDisplayServices}); });
    BrightnessService missing(*host);
    EXPECT_EQ(failure([&] { missing.read(); }), kUnreadable);
    EXPECT_EQ(failure([&] { missing.set(0.5); }), kRefused);
    EXPECT_DOUBLE_EQ(stored(), 0.62);
}

TEST_F(BrightnessServiceTest, ANewTargetIsClampedAndConfirmedWithinTolerance) {
    BrightnessService service(*host);
    struct Case {
        double requested;
        float set;
    };
    // Requests below the 0.05 floor and NaN are set to 0.05, 1.3 is clamped to 1.0, and 0.4 is
    // kept; the stored value is compared at float precision.
    for (const Case &c : {Case{0.02, 0.05f}, Case{1.3, 1.0f}, Case{std::numeric_limits<double>::quiet_NaN(), 0.05f}, Case{0.4, 0.4f}}) {
        service.set(c.requested);
        EXPECT_FLOAT_EQ(static_cast<float>(stored()), c.set) << c.requested;
    }

    // The display keeps its own value: 0.015 from the target confirms, 0.03 does not.
    fault(QStringLiteral("brightness.set"), CallFaultKind::Ignore);
    store(0.065);
    // An empty string from failure() means set returned without throwing.
    EXPECT_EQ(failure([&] { service.set(0.05); }), QString());
    store(0.08);
    EXPECT_EQ(failure([&] { service.set(0.05); }), kUnconfirmed);
    host->clearFaults();

    // A one-read lag makes the read-back see the old value, so the set is unconfirmed even though
    // the display later takes it.
    fault(QStringLiteral("brightness.set"), CallFaultKind::Lag, 0, 1, 1);
    EXPECT_EQ(failure([&] { service.set(0.9); }), kUnconfirmed);
    fault(QStringLiteral("brightness.set"), CallFaultKind::Fail, display::kFailure, 0, 1);
    EXPECT_EQ(failure([&] { service.set(0.3); }), kRefused);
    fault(QStringLiteral("brightness.get"), CallFaultKind::Fail, display::kFailure, 0, 1);
    // A failed get during the confirmation is reported as unreadable, not refused.
    EXPECT_EQ(failure([&] { service.set(0.3); }), kUnreadable) << "the read-back's failure passes through";
}

TEST_F(BrightnessServiceTest, RestoringPutsBackWhatTheDisplayReportedEvenBelowTheFloor) {
    BrightnessService service(*host);
    // 0.02 lies below the floor that set applies.
    store(0.02);
    const double before = service.read();
    service.set(0.6);
    service.restore(before);
    EXPECT_FLOAT_EQ(static_cast<float>(stored()), 0.02f);
    // The read may differ from the earlier reading by up to 0.004.
    EXPECT_NEAR(service.read(), before, 0.004) << "a scene's read-back finds its earlier value";

    struct Case {
        double restored;
        float set;
    };
    // Restore keeps 0.0 and 0.5, clamps 1.3 to 1.0, and turns -0.1 into 0.05.
    for (const Case &c : {Case{0.0, 0.0f}, Case{0.5, 0.5f}, Case{1.3, 1.0f}, Case{-0.1, 0.05f}}) {
        service.restore(c.restored);
        EXPECT_FLOAT_EQ(static_cast<float>(stored()), c.set) << c.restored;
    }
    fault(QStringLiteral("brightness.set"), CallFaultKind::Fail, display::kFailure, 0, 1);
    // A refused set during restore gives the same sentence as a refused set().
    EXPECT_EQ(failure([&] { service.restore(0.01); }), kRefused);
}

} // namespace
