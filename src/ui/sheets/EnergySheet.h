#pragma once

#include "app/model/SheetRoute.h"
#include "services/PowerService.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ChoiceRow;
class InlineError;
class ProgressIndicator;
class SelectionMenu;
class SettingRow;
class SheetActions;
class SheetPoll;

// The energy mode of each power source the Mac offers (battery, adapter, UPS), whether or not it
// provides power now. The sheet reads the power settings itself, always afresh: when shown (the
// adapter's mode picked, or the current source's when the adapter has no adjustable mode), every
// 5 seconds and whenever the application becomes active; a mode the user picked and has not
// applied survives those reads while it is still offered. "应用模式" writes the picked mode through
// the model, which may have the system ask for an administrator's password, and shows the mode
// the system then reports. Reads and the write exclude each other (a tick meanwhile is dropped);
// while the write runs nothing can be changed and the sheet cannot be closed, and it waits for
// any other operation of the model. Failures show in the sheet's own error line; a write that
// outlives the sheet reports through the model.
class EnergySheet : public QWidget {
    Q_OBJECT

public:
    EnergySheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    static constexpr int pollMilliseconds = 5000;
    // What each mode does, shown under its title.
    static QString description(EnergyMode mode);

    const std::optional<PowerSnapshot> &snapshot() const { return m_snapshot; }
    PowerSource source() const { return m_source; }
    EnergyMode selection() const { return m_selection; }
    bool isWorking() const { return m_working; }
    bool isReading() const { return m_reading; }
    QString error() const;
    // The snapshot's profile of the chosen source.
    std::optional<PowerProfile> profile() const;

    // Reads the power settings; `resetSelection` picks the saved mode again. Nothing while a read
    // or the write runs.
    void load(bool resetSelection);
    // Writes the picked mode of the chosen source.
    void apply();
    // As the source menu's choice.
    void chooseSource(PowerSource source);
    // As a click on a mode's row.
    void pick(EnergyMode mode);

    QWidget *sourceGroup() const { return m_sourceGroup; }
    SettingRow *currentRow() const { return m_current; }
    SelectionMenu *sourceMenu() const { return m_sourceMenu; }
    QWidget *modeCard() const { return m_modeCard; }
    QList<ChoiceRow *> modeRows() const { return m_rows; }
    QLabel *savedLine() const { return m_saved; }
    QLabel *highPowerNote() const { return m_highNote; }
    QWidget *readingLine() const { return m_readingLine; }
    InlineError *inlineError() const { return m_error; }
    QPushButton *applyButton() const { return m_apply; }
    ProgressIndicator *spinner() const { return m_spinner; }
    SheetActions *actions() const { return m_actions; }
    SheetPoll *poll() const { return m_poll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *snapshotBlock();
    // The saved mode of the source's profile in the snapshot; absent without one.
    static std::optional<EnergyMode> savedMode(const std::optional<PowerSnapshot> &snapshot, PowerSource source);
    void received(PowerSnapshot snapshot, bool resetSelection);
    void showSnapshot();
    void updateState();

    AppModel &m_model;
    std::optional<PowerSnapshot> m_snapshot;
    PowerSource m_source = PowerSource::adapter;
    EnergyMode m_selection = EnergyMode::automatic;
    bool m_working = false;
    bool m_reading = false;
    bool m_appeared = false;
    // The rows shown, by the modes they stand for.
    std::vector<EnergyMode> m_shownModes;

    QWidget *m_snapshotBlock;
    QWidget *m_sourceGroup;
    SettingRow *m_current;
    SelectionMenu *m_sourceMenu;
    std::vector<PowerSource> m_menuSources;
    QWidget *m_modeCard;
    QWidget *m_rowsHolder;
    QList<ChoiceRow *> m_rows;
    QLabel *m_saved;
    QLabel *m_highNote;
    QWidget *m_readingLine;
    InlineError *m_error;
    QPushButton *m_apply;
    ProgressIndicator *m_spinner;
    SheetActions *m_actions;
    SheetPoll *m_poll;
};

} // namespace vantermoor::ui
