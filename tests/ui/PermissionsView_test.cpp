// The permissions page over the simulated Mac: the accessibility trust read when the page is
// built, shown again and when the application becomes active (and at no other time, never with
// the system's prompt), the two privacy panes and the devices sheet.

#include "ui/settings/PermissionsView.h"

#include "support/PrintTo.h"
#include "support/SettingsPageFixture.h"
#include "ui/components/InfoNote.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SymbolImage.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

const QString kNotAllowed = QStringLiteral("尚未允许 · 用于屏幕清洁与键盘锁定");
const QString kAllowed = QStringLiteral("已允许 · 用于屏幕清洁与键盘锁定");

class PermissionsViewTest : public SettingsPageFixture {
protected:
    QString trustLine(PermissionsView *page) const { return page->accessibilityRow()->detailLabel()->text(); }
    // The application as the platform reports it: active again, or no longer active.
    static void becomes(Qt::ApplicationState state) { emit qApp->applicationStateChanged(state); }
    int prompts() const { return valueAt(host->store().read(), {QStringLiteral("accessibility"), QStringLiteral("prompts")}).toInt(); }
};

TEST_F(PermissionsViewTest, TheTrustShowsAfterGrantingOnceTheApplicationIsActiveAgain) {
    PermissionsView *page = showPage<PermissionsView>();
    EXPECT_EQ(trustLine(page), kNotAllowed);

    // Granted in System Settings: nothing shows while the application stays in the background.
    host->setAccessibilityTrusted(true);
    becomes(Qt::ApplicationInactive);
    EXPECT_EQ(trustLine(page), kNotAllowed);
    becomes(Qt::ApplicationActive);
    EXPECT_EQ(trustLine(page), kAllowed);
    EXPECT_TRUE(page->accessibilityAllowed());

    // Revoked while the page shows: no timer notices; showing the page again does.
    host->setAccessibilityTrusted(false);
    spin();
    EXPECT_EQ(trustLine(page), kAllowed);
    window->hide();
    window->show();
    EXPECT_EQ(trustLine(page), kNotAllowed);
    EXPECT_EQ(prompts(), 0) << "the page never asks the system to prompt";
}

TEST_F(PermissionsViewTest, AGrantedTrustShowsFromTheStart) {
    make();
    host->setAccessibilityTrusted(true);
    PermissionsView *page = showPage<PermissionsView>();
    EXPECT_EQ(trustLine(page), kAllowed);
}

TEST_F(PermissionsViewTest, ThePanesOpenInSystemSettingsAndChangeNoTrust) {
    PermissionsView *page = showPage<PermissionsView>();
    QTest::mouseClick(page->accessibilityButton(), Qt::LeftButton);
    QTest::mouseClick(page->automationButton(), Qt::LeftButton);
    const QJsonArray opened = valueAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("opened")}).toArray();
    EXPECT_EQ(opened, (QJsonArray{QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"),
                                  QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation")}));
    EXPECT_FALSE(host->accessibility().isTrusted());
    EXPECT_EQ(trustLine(page), kNotAllowed);
    EXPECT_EQ(prompts(), 0);
}

TEST_F(PermissionsViewTest, ChoosingDevicesOpensTheDevicesSheetOverTheSettingsWindow) {
    PermissionsView *page = showPage<PermissionsView>();
    bool panelShown = false;
    model->showPanel = [&] { panelShown = true; };
    QTest::mouseClick(page->devicesButton(), Qt::LeftButton);
    ASSERT_TRUE(model->sheet().has_value());
    EXPECT_EQ(model->sheet()->id(), QStringLiteral("devices"));
    EXPECT_EQ(model->sheetHost(), QStringLiteral("settings"));
    EXPECT_FALSE(panelShown);
}

TEST_F(PermissionsViewTest, TheCompatibilityNotesArePlainAndSelectable) {
    PermissionsView *page = showPage<PermissionsView>();
    const QList<InfoNote *> notes = page->findChildren<InfoNote *>();
    ASSERT_EQ(notes.size(), 2);
    for (InfoNote *note : notes) {
        EXPECT_FALSE(note->isWarning());
        EXPECT_TRUE(note->textLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    }
    EXPECT_EQ(notes[1]->symbolImage()->symbol(), QStringLiteral("hand.raised"));
}

} // namespace
