// The Do Not Disturb set-up sheet on the simulated Mac (its companion shortcut shipped, not
// installed), with the setting states in memory: its two forms by installation and Do Not
// Disturb's state, installing, and switching Do Not Disturb on.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/InfoNote.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/sheets/DNDSetupSheet.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// What the sheet offers: its title, the note or not, and its buttons.
struct Form {
    // The heading's title text.
    QString title;
    // True when the note is visible.
    bool note;
    // The cancel button's text, which changes between the installed and the not-installed forms.
    QString cancel;
    // The texts of the visible primary buttons, switch-on first and install second. The list is
    // empty when neither button shows.
    QStringList primary;

    // The defaulted equality lets EXPECT_EQ compare whole forms. PrintTo makes a failing
    // comparison print the title, the note flag and the buttons.
    friend bool operator==(const Form &, const Form &) = default;
    friend void PrintTo(const Form &form, std::ostream *out) {
        *out << form.title.toStdString() << (form.note ? " + note" : "") << " [" << form.cancel.toStdString() << "] "
             << form.primary.join(QLatin1Char(',')).toStdString();
    }
};

Form formOf(const DNDSetupSheet *sheet) {
    QStringList primary;
    // Both buttons always exist. Only the hidden flag decides whether one counts as offered.
    for (const QPushButton *button : {sheet->switchOnButton(), sheet->installButton()}) {
        if (!button->isHidden()) primary << button->text();
    }
    return {sheet->heading()->titleLabel()->text(), !sheet->note()->isHidden(), sheet->actions()->cancelButton()->text(), primary};
}

// The form before installation: a note, a cancel button that defers, and the one-step install
// button.
const Form kNotInstalled{QStringLiteral("安装勿扰快捷指令"), true, QStringLiteral("稍后"), {QStringLiteral("一键安装")}};
const Form kInstalledOff{QStringLiteral("勿扰快捷指令已安装"), false, QStringLiteral("完成"), {QStringLiteral("开启勿扰")}};
// Once Do Not Disturb is on, the switch-on button is hidden too, so the form offers no primary
// button.
const Form kInstalledOn{QStringLiteral("勿扰快捷指令已安装"), false, QStringLiteral("完成"), {}};

class DNDSetupSheetTest : public SheetFixture {
protected:
    // Opening the route shows the sheet. shown returns the sheet that is now on screen, for the
    // test to inspect.
    DNDSetupSheet *openSetup() {
        open(SheetRoute::focusInstall());
        return shown<DNDSetupSheet>();
    }
    QStringList installerOpenings() {
        // Only addresses containing ".shortcut" count, so other opened addresses do not add to the
        // number of installer launches.
        return openedAddresses().filter(QStringLiteral(".shortcut"));
    }

};

TEST_F(DNDSetupSheetTest, ItsFormFollowsTheInstallationAndDoNotDisturbInPlace) {
    DNDSetupSheet *sheet = openSetup();
    // The form is read right after opening, before any refresh completes. The sheet shows the
    // not-installed form while it checks.
    EXPECT_EQ(formOf(sheet), kNotInstalled) << "still checking";
    EXPECT_EQ(sheet->heading()->detailLabel()->text(), QStringLiteral("首次使用添加一次，以后直接开启或关闭。"));
    // Neither button is the default, so pressing Return activates neither one.
    EXPECT_EQ(sheet->actions()->defaultButton(), nullptr) << "Return answers neither button";

    struct Case {
        const char *name;
        std::function<void()> arrange;
        Form form;
    };
    // The cases run in order, and each starts from the state the one before it left. Installing in
    // the third case is what makes the last two read as installed. The last case fails a single
    // read of the setting, so the sheet falls back to the form for Do Not Disturb off.
    const Case cases[] = {
        {"the check fails", [&] { failTool(QStringLiteral("shortcuts"), {QStringLiteral("list")}); }, kNotInstalled},
        {"missing", [] {}, kNotInstalled},
        {"installed, Do Not Disturb off",
         [&] {
             sheet->installButton()->click();
             ASSERT_EQ(installerOpenings().size(), 1);
         },
         kInstalledOff},
        {"installed, Do Not Disturb on", [&] { memory->set(SettingKey::dnd, SettingValue::toggle(true)); }, kInstalledOn},
        {"installed, Do Not Disturb unreadable",
         [&] { memory->fail(MemoryGateway::Operation::read, SettingKey::dnd, QStringLiteral("无法读取勿扰模式"), 1); }, kInstalledOff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // A forced refresh is awaited before the form is read, so the form reflects what the
        // arrangement changed.
        ASSERT_TRUE(await(model->refresh(true)));
        EXPECT_EQ(formOf(sheet), c.form);
        // The sheet is the same object every time, which shows it is updated rather than rebuilt.
        EXPECT_EQ(shown<DNDSetupSheet>(), sheet) << "changed in place";
    }
    EXPECT_EQ(model->focusInstallation(), DNDInstallation::installed());
}

TEST_F(DNDSetupSheetTest, InstallingTwiceOpensTheInstallerTwiceAndTheSheetStays) {
    DNDSetupSheet *sheet = openSetup();
    sheet->installButton()->click();
    // The button stays enabled after a click, so installing again is possible.
    EXPECT_TRUE(sheet->installButton()->isEnabled());
    sheet->installButton()->click();
    EXPECT_EQ(installerOpenings().size(), 2);
    // The sheet stays open after installing, and installing twice reports no error.
    EXPECT_EQ(sheetID(), QStringLiteral("focusInstall"));
    EXPECT_EQ(model->banner(), QString());
}

TEST_F(DNDSetupSheetTest, SwitchingOnClosesFirstAndTheModelReportsTheResult) {
    DNDSetupSheet *sheet = openSetup();
    sheet->installButton()->click();
    ASSERT_TRUE(await(model->refresh(true)));
    ASSERT_EQ(formOf(sheet), kInstalledOff);
    // Writes to the Do Not Disturb setting are held back until release is called. This lets the
    // test see the sheet's state while the write is pending.
    memory->suspend(MemoryGateway::Operation::write, SettingKey::dnd);
    sheet->switchOnButton()->click();
    // Clicking closes the sheet before the held write has returned.
    EXPECT_EQ(model->sheet(), std::nullopt) << "closed before the write returns";
    memory->release();
    // After release, the write completes; the stored value and the toast come from the model.
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(memory->value(SettingKey::dnd), SettingValue::toggle(true));
    EXPECT_EQ(model->toast(), QStringLiteral("勿扰模式已开启"));
}

} // namespace
