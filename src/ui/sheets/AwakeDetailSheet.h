#pragma once

#include "ui/components/ChoiceButton.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class FavoriteSheetButton;
class InlineError;
class SheetActions;
class StatusSettingRow;
class Switch;

// One duration of the keep-awake sheet: a card-like choice filling its column, 36 pt high, with
// the duration's text ("手动关闭", "1 小时", "15 分钟") and a check mark once chosen. Assistive tools
// read it in minutes ("保持唤醒 60 分钟", "直到手动关闭"), checked while chosen.
class DurationButton : public ChoiceButton {
    Q_OBJECT

public:
    explicit DurationButton(int minutes, QWidget *parent = nullptr);

    static constexpr int buttonHeight = 36;
    static constexpr qreal radius = 7;
    // "手动关闭" for 0, whole hours from 60 minutes, minutes below.
    static QString title(int minutes);
    static QString accessibleTitle(int minutes);

    int minutes() const { return m_minutes; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minutes;
};

// The keep-awake sheet: whether the Mac is kept awake and until when, a switch, and the choice of
// how long it stays on. Choosing a duration changes nothing until it is applied ("开启保持唤醒", or
// "更新时长" while on; Return either way, or the switch turned on): the model then switches
// keep-awake on and, once it reads on, stores the end time for the minutes chosen at the press.
// Turning the switch off only switches keep-awake off; the model drops the end time.
//
// While the state is not read as on or off, or while the engine is busy, a scene is starting or
// keep-awake is being written, the switch, the durations and the primary button are disabled;
// an unread state says why under the card. When first shown the sheet chooses the shortest
// duration that covers the time left of a stored end time, and has the model read every setting.
class AwakeDetailSheet : public QWidget {
    Q_OBJECT

public:
    AwakeDetailSheet(AppModel &model, QList<int> durations, int selectedMinutes = 0, QWidget *parent = nullptr);

    int selectedMinutes() const { return m_selected; }
    // As a click on that duration's button.
    void select(int minutes);
    // The duration covering `secondsLeft`: the first of `durations` not shorter than the whole
    // minutes left (rounded up, at least 1), else 120.
    static int durationCovering(const QList<int> &durations, double secondsLeft);

    bool isOn() const;
    bool isAvailable() const;
    bool isBusy() const;
    bool isLocked() const { return isBusy() || !isAvailable(); }
    // The line under the status: how long keep-awake lasts.
    QString statusDetail() const;

    StatusSettingRow *statusRow() const { return m_status; }
    Switch *toggleSwitch() const { return m_switch; }
    QLabel *modeLabel() const { return m_mode; }
    QList<DurationButton *> durationButtons() const { return m_buttons; }
    QWidget *durationGrid() const { return m_grid; }
    InlineError *inlineError() const { return m_error; }
    QPushButton *primaryButton() const { return m_primary; }
    SheetActions *actions() const { return m_actions; }
    FavoriteSheetButton *favoriteButton() const { return m_favorite; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *card();
    void apply();
    void updateState();

    AppModel &m_model;
    QList<int> m_durations;
    int m_selected;
    bool m_appeared = false;

    StatusSettingRow *m_status;
    Switch *m_switch;
    QLabel *m_mode;
    QWidget *m_grid;
    QList<DurationButton *> m_buttons;
    InlineError *m_error;
    QPushButton *m_primary;
    SheetActions *m_actions;
    FavoriteSheetButton *m_favorite;
};

} // namespace vantermoor::ui
