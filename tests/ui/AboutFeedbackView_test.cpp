// The version page over the simulated Mac: the version and build from the bundle, the version
// report and the feedback address copied through the clipboard (confirmed by reading it back),
// and the update section following its controller, unavailable in acceptance-test mode and live
// over a controller started on the simulated update framework.

#include "ui/settings/AboutFeedbackView.h"

#include "support/PrintTo.h"
#include "support/SettingsPageFixture.h"
#include "ui/components/SettingRow.h"
#include "ui/components/Switch.h"
#include "ui/settings/UpdateSettingsView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace vantermoor;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

const QString kCopied = QStringLiteral("已复制");

class AboutFeedbackViewTest : public SettingsPageFixture {
protected:
    // The bundle's information dictionary with `key` set to `value`, or removed when undefined.
    void setBundleValue(const QString &key, const QJsonValue &value) {
        host->store().update([&](QJsonObject &state) {
            const QStringList path{QStringLiteral("bundle"), QStringLiteral("info"), key};
            if (value.isUndefined()) {
                removeValueAt(state, path);
            } else {
                setValueAt(state, path, value);
            }
        });
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
};

// MARK: Version and build

struct VersionCase {
    const char *name;
    QJsonValue version;
    QJsonValue build;
    const char *shown;
};

void PrintTo(const VersionCase &c, std::ostream *out) { *out << c.name; }

class VersionTable : public AboutFeedbackViewTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTable, ShowsTheBundlesVersionAndBuildOrTheirStandIns) {
    setBundleValue(QStringLiteral("CFBundleShortVersionString"), GetParam().version);
    setBundleValue(QStringLiteral("CFBundleVersion"), GetParam().build);
    AboutFeedbackView *page = showPage<AboutFeedbackView>();
    const QString shown = QString::fromUtf8(GetParam().shown);
    EXPECT_EQ(page->versionText(), shown);
    EXPECT_EQ(page->cardVersionLabel()->text(), QStringLiteral("版本 ") + shown);
    auto *row = qobject_cast<SettingRow *>(page->copyVersionButton()->parentWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detailLabel()->text(), shown);
}

INSTANTIATE_TEST_SUITE_P(Bundles, VersionTable,
                         ::testing::Values(VersionCase{"present", QStringLiteral("1.2.3"), QStringLiteral("456"), "1.2.3（456）"},
                                           VersionCase{"missing", QJsonValue::Undefined, QJsonValue::Undefined, "0.7.0（21）"},
                                           VersionCase{"not strings", 1.2, QJsonArray{QStringLiteral("7")}, "0.7.0（21）"}));

// MARK: Copying

TEST_F(AboutFeedbackViewTest, CopiesTheVersionReportAndTheAddressEachOnItsOwn) {
    AboutFeedbackView *page = showPage<AboutFeedbackView>();
    QTest::mouseClick(page->copyVersionButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard(), QStringLiteral("青禾小舟 0.7.0（70）\nVersion 14.5 (Build 23F79)"));
    EXPECT_EQ(page->versionReport(), clipboard());
    EXPECT_EQ(page->copyVersionButton()->text(), kCopied);
    EXPECT_EQ(page->copyEmailButton()->text(), QStringLiteral("复制邮箱"));

    QTest::mouseClick(page->copyEmailButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard(), AboutFeedbackView::feedbackAddress);
    EXPECT_TRUE(AboutFeedbackView::feedbackAddress.endsWith(QStringLiteral("@vantermoor.example")));
    EXPECT_EQ(page->copyEmailButton()->text(), kCopied);
    EXPECT_EQ(page->copyEmailButton()->icon().name(), QStringLiteral("checkmark"));
    EXPECT_EQ(page->copyVersionButton()->text(), kCopied) << "a later copy leaves the other flag";

    // The identifiers assistive tools and tests find them by.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("feedbackEmail"))->text(), AboutFeedbackView::feedbackAddress);
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("copyFeedbackEmail")), page->copyEmailButton());

    // The page built anew (another page and back) starts with both labels.
    window.reset();
    AboutFeedbackView *again = showPage<AboutFeedbackView>();
    EXPECT_EQ(again->copyVersionButton()->text(), QStringLiteral("复制版本信息"));
    EXPECT_EQ(again->copyEmailButton()->text(), QStringLiteral("复制邮箱"));
}

TEST_F(AboutFeedbackViewTest, ACopyTheClipboardDoesNotReadBackLeavesTheCopyLabel) {
    AboutFeedbackView *page = showPage<AboutFeedbackView>();
    // Another program takes the clipboard the moment it changes.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMetaObject::Connection taken = QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [clipboard] {
        if (clipboard->text() != QLatin1String("taken")) clipboard->setText(QStringLiteral("taken"));
    });
    QTest::mouseClick(page->copyVersionButton(), Qt::LeftButton);
    QTest::mouseClick(page->copyEmailButton(), Qt::LeftButton);
    QObject::disconnect(taken);
    EXPECT_FALSE(page->copiedVersion());
    EXPECT_FALSE(page->copiedEmail());
    EXPECT_EQ(page->copyVersionButton()->text(), QStringLiteral("复制版本信息"));
    EXPECT_EQ(page->copyEmailButton()->text(), QStringLiteral("复制邮箱"));
}

// MARK: Updates

TEST_F(AboutFeedbackViewTest, InAcceptanceTestModeTheUpdateControlsAreOffAndSayWhy) {
    AboutFeedbackView *page = showPage<AboutFeedbackView>();
    UpdateSettingsView *updates = page->updateSettings();
    EXPECT_FALSE(updates->checkButton()->isEnabled());
    EXPECT_FALSE(updates->automaticSwitch()->isEnabled());
    EXPECT_EQ(updates->statusRow()->detailLabel()->text(), model->updater().statusText());
    EXPECT_EQ(updates->checkButton()->objectName(), QStringLiteral("checkForUpdates"));
    EXPECT_EQ(updates->automaticSwitch()->objectName(), QStringLiteral("automaticallyCheckForUpdates"));
    // A click on the disabled switch asks nothing.
    QTest::mouseClick(updates->automaticSwitch(), Qt::LeftButton);
    EXPECT_FALSE(updates->automaticSwitch()->isOn());
}

TEST_F(AboutFeedbackViewTest, OverAStartedControllerTheSectionFollowsIt) {
    // No data folder of its own: online updates on, the gate installed as the delegate does.
    make(std::nullopt);
    AppUpdateController &updater = model->updater();
    updater.canProceed = [this] { return model->updatesMayProceed(); };
    updater.start();
    AboutFeedbackView *page = showPage<AboutFeedbackView>();
    UpdateSettingsView *updates = page->updateSettings();
    ASSERT_TRUE(updates->checkButton()->isEnabled());
    EXPECT_TRUE(updates->automaticSwitch()->isEnabled());

    QTest::mouseClick(updates->checkButton(), Qt::LeftButton);
    EXPECT_EQ(updates->statusRow()->detailLabel()->text(), QStringLiteral("正在检查更新…"));
    ASSERT_TRUE(spinUntil([&] { return updater.statusText() == QStringLiteral("当前已是最新版本"); }));
    EXPECT_EQ(updates->statusRow()->detailLabel()->text(), QStringLiteral("当前已是最新版本"));

    // The switch shows the controller's setting, also when the setting changes elsewhere.
    QTest::mouseClick(updates->automaticSwitch(), Qt::LeftButton);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(updates->automaticSwitch()->isOn());
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updates->automaticSwitch()->isOn());

    // With a sheet's operation in flight the gate holds the check back, and the section says so.
    model->present(SheetRoute::trash());
    model->setSheetClosingBlocked(model->sheetInstance(), true);
    QTest::mouseClick(updates->checkButton(), Qt::LeftButton);
    EXPECT_EQ(updates->statusRow()->detailLabel()->text(), AppUpdateController::busyMessage);
}

} // namespace
