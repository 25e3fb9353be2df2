// The keep-awake sheet over a model whose settings live in memory: the duration it opens with, what
// the status says, applying a duration (the end time stored by the model for the minutes chosen at
// the press, whatever happens to the sheet), the controls locked while the model would refuse or
// the state is unread, and the durations' texts.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/FavoriteSheetButton.h"
#include "ui/components/InlineError.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SheetActions.h"
#include "ui/components/Switch.h"
#include "ui/sheets/ActionDetailSheet.h"
#include "ui/sheets/AwakeDetailSheet.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace std::chrono_literals;

namespace {

class AwakeDetailSheetTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // End times read in Chinese, in Shanghai.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        previousZone = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void TearDown() override {
        SheetFixture::TearDown();
        QLocale::setDefault(QLocale::c());
        if (previousZone.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", previousZone);
        }
        tzset();
    }

    AwakeDetailSheet *openAwake() {
        open(SheetRoute::detail(QStringLiteral("awake")));
        return shown<ActionDetailSheet>()->awakeSheet();
    }
    void setEndTime(std::optional<Date> until) {
        Preferences preferences = model->preferences();
        preferences.awakeUntil = until;
        model->setPreferences(preferences);
    }
    DurationButton *button(AwakeDetailSheet *sheet, int minutes) {
        for (DurationButton *candidate : sheet->durationButtons()) {
            if (candidate->minutes() == minutes) return candidate;
        }
        return nullptr;
    }
    QString status(AwakeDetailSheet *sheet) const {
        return sheet->statusRow()->titleLabel()->text() + QLatin1Char('|') + sheet->statusRow()->detailLabel()->text();
    }

    QByteArray previousZone;
};

TEST_F(AwakeDetailSheetTest, ItOpensWithTheShortestDurationCoveringTheTimeLeft) {
    struct Case {
        const char *name;
        std::optional<double> minutesLeft;
        int selected;
    };
    const Case cases[] = {
        {"no end time", std::nullopt, 0},      {"10.5 minutes", 10.5, 15}, {"exactly 30 minutes", 30, 30},
        {"61 minutes", 61, 120},               {"3 hours", 180, 120},      {"already past", -2, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setEndTime(c.minutesLeft ? std::optional<Date>(now + *c.minutesLeft * 60) : std::nullopt);
        AwakeDetailSheet *sheet = openAwake();
        EXPECT_EQ(sheet->selectedMinutes(), c.selected);
        for (DurationButton *candidate : sheet->durationButtons()) EXPECT_EQ(candidate->isChecked(), candidate->minutes() == c.selected);
        EXPECT_EQ(sheet->modeLabel()->text(), c.selected == 0 ? QStringLiteral("直到手动关闭") : QStringLiteral("到时自动关闭"));
        model->setSheet(std::nullopt);
        ASSERT_TRUE(settleAll());
    }
}

TEST_F(AwakeDetailSheetTest, ApplyingStoresTheEndTimeOnlyOnceKeepAwakeReadsOn) {
    AwakeDetailSheet *sheet = openAwake();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(status(sheet), QStringLiteral("保持唤醒已关闭|Mac 按系统设置自动睡眠"));
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("开启保持唤醒"));

    // 30 minutes through Return: on, with the end time in the locale's short time.
    button(sheet, 30)->click();
    press(Qt::Key_Return);
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->preferences().awakeUntil, now + 30 * 60);
    EXPECT_EQ(status(sheet), QStringLiteral("正在保持唤醒|将在 14:43 自动关闭"));
    EXPECT_TRUE(sheet->toggleSwitch()->isOn());
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("更新时长"));

    // Choosing changes nothing until it is applied; "更新时长" with 0 drops the end time.
    button(sheet, 0)->click();
    EXPECT_EQ(model->preferences().awakeUntil, now + 30 * 60);
    sheet->primaryButton()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->preferences().awakeUntil, std::nullopt);
    EXPECT_EQ(status(sheet), QStringLiteral("正在保持唤醒|持续保持，直到手动关闭"));

    // The switch turned off only switches off.
    sheet->toggleSwitch()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(memory->value(SettingKey::awake), SettingValue::toggle(false));
    EXPECT_EQ(status(sheet), QStringLiteral("保持唤醒已关闭|Mac 按系统设置自动睡眠"));

    // The switch turned on applies the chosen duration; a switch-on that fails stores nothing.
    button(sheet, 45)->click();
    memory->ignoreWrites(SettingKey::awake, 1);
    sheet->toggleSwitch()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->preferences().awakeUntil, std::nullopt);
    EXPECT_FALSE(sheet->toggleSwitch()->isOn());
    sheet->toggleSwitch()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->preferences().awakeUntil, now + 45 * 60);
}

TEST_F(AwakeDetailSheetTest, TheDurationAtThePressIsKeptWhenTheSheetChangesOrClosesMeanwhile) {
    AwakeDetailSheet *sheet = openAwake();
    ASSERT_TRUE(settleAll());
    button(sheet, 45)->click();
    memory->suspend(MemoryGateway::Operation::write, SettingKey::awake);
    sheet->primaryButton()->click();
    // Another choice after the press, then the sheet goes before the write returns.
    button(sheet, 120)->click();
    press(Qt::Key_Escape);
    ASSERT_EQ(model->sheet(), std::nullopt);
    memory->release();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->preferences().awakeUntil, now + 45 * 60);
}

TEST_F(AwakeDetailSheetTest, ASwitchOffInFlightLocksTheSheetAndIsNotUndone) {
    // Keep-awake is on with an end time that has passed: the clock's tick switches it off.
    ASSERT_TRUE(await(model->keepAwake(15)));
    AwakeDetailSheet *sheet = openAwake();
    ASSERT_TRUE(settleAll());
    model->start();
    ASSERT_TRUE(settleAll());
    memory->suspend(MemoryGateway::Operation::write, SettingKey::awake);
    now += 16 * 60;
    timers.tick(1000ms);
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; }));

    // The switch-off holds "awake": nothing of the sheet can switch keep-awake on meanwhile.
    EXPECT_TRUE(sheet->isLocked());
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());
    sheet->primaryButton()->click();
    press(Qt::Key_Return);
    sheet->toggleSwitch()->click();
    memory->release();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(memory->value(SettingKey::awake), SettingValue::toggle(false));
    EXPECT_EQ(model->preferences().awakeUntil, std::nullopt);
    EXPECT_FALSE(sheet->isLocked());
    model->setSheet(std::nullopt);
    ASSERT_TRUE(await(model->shutdown()));
}

TEST_F(AwakeDetailSheetTest, EveryControlButDoneAndTheFavouriteIsLockedWhileBusyOrUnread) {
    auto lockedControls = [](AwakeDetailSheet *sheet) {
        return !sheet->toggleSwitch()->isEnabled() && !sheet->durationGrid()->isEnabled() && !sheet->primaryButton()->isEnabled() &&
               sheet->actions()->cancelButton()->isEnabled() && sheet->favoriteButton()->isEnabled();
    };
    // Unread: why, under the card.
    memory->fail(MemoryGateway::Operation::read, SettingKey::awake, QStringLiteral("无法读取电源断言"));
    memory->suspend(MemoryGateway::Operation::read, SettingKey::awake);
    AwakeDetailSheet *sheet = openAwake();
    EXPECT_TRUE(lockedControls(sheet));
    EXPECT_EQ(sheet->inlineError()->message(), QStringLiteral("正在读取状态…"));
    memory->release();
    ASSERT_TRUE(settleAll());
    EXPECT_TRUE(lockedControls(sheet));
    EXPECT_EQ(sheet->inlineError()->message(), QStringLiteral("无法读取电源断言"));
    EXPECT_EQ(status(sheet), QStringLiteral("保持唤醒已关闭|Mac 按系统设置自动睡眠"));

    memory->clearRules();
    ASSERT_TRUE(await(model->refresh(false)));
    EXPECT_FALSE(lockedControls(sheet));
    EXPECT_TRUE(sheet->inlineError()->isHidden());

    for (const bool throughModel : {false, true}) {
        SCOPED_TRACE(throughModel ? "a scene starting" : "the engine busy");
        holdSceneStart(*memory, throughModel);
        // The engine announces nothing itself; the model does for its own operations.
        emit model->engineChanged();
        EXPECT_TRUE(lockedControls(sheet));
        EXPECT_TRUE(sheet->inlineError()->isHidden()) << "busy says nothing";
        releaseHeld();
        ASSERT_TRUE(settleAll());
        emit model->engineChanged();
        EXPECT_FALSE(lockedControls(sheet));
    }
}

TEST_F(AwakeDetailSheetTest, DurationsReadInHoursFromAnHourAndInMinutesForAssistiveTools) {
    AwakeDetailSheet *sheet = openAwake();
    QStringList titles;
    QStringList spoken;
    for (DurationButton *candidate : sheet->durationButtons()) {
        titles << candidate->text();
        spoken << candidate->accessibleName();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("15 分钟"), QStringLiteral("30 分钟"), QStringLiteral("45 分钟"), QStringLiteral("1 小时"),
                                   QStringLiteral("2 小时"), QStringLiteral("手动关闭")}));
    EXPECT_EQ(spoken, (QStringList{QStringLiteral("保持唤醒 15 分钟"), QStringLiteral("保持唤醒 30 分钟"), QStringLiteral("保持唤醒 45 分钟"),
                                   QStringLiteral("保持唤醒 60 分钟"), QStringLiteral("保持唤醒 120 分钟"), QStringLiteral("直到手动关闭")}));
    // Three columns of equal width.
    EXPECT_EQ(button(sheet, 15)->width(), button(sheet, 45)->width());
    EXPECT_EQ(button(sheet, 15)->x(), button(sheet, 60)->x());
    EXPECT_EQ(button(sheet, 15)->height(), DurationButton::buttonHeight);
}

} // namespace
