#pragma once

#include "app/model/SheetRoute.h"
#include "core/Catalog.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class AwakeDetailSheet;
class FavoriteSheetButton;
class InfoNote;
class SettingRow;
class SheetActions;
class StatusSettingRow;
class Switch;
class SymbolImage;

// The sheet of one built-in action (the route's id): its heading, then what the action is now and
// the buttons. A switch shows the setting's last read with a switch while it is read as on or off,
// and otherwise says why not; an action that is run offers to run it; an action not offered yet
// says so. Do Not Disturb adds a row to install its companion shortcut again. Keep-awake has a
// sheet of its own, shown here instead. An id outside the built-in catalogue shows nothing.
//
// When first shown it has the model read every setting again. The switch asks the model to write
// the setting and moves only with the read-back; it is disabled while the scene engine is busy, a
// scene is starting or the action is in progress.
class ActionDetailSheet : public QWidget {
    Q_OBJECT

public:
    ActionDetailSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);
    // The sheet of `action` (none: an id the catalogue does not have).
    ActionDetailSheet(AppModel &model, std::optional<ActionDefinition> action, QWidget *parent = nullptr);

    // Present for the keep-awake action only.
    AwakeDetailSheet *awakeSheet() const { return m_awake; }
    // Present for a switch.
    StatusSettingRow *stateRow() const { return m_stateRow; }
    Switch *toggleSwitch() const { return m_switch; }
    // The symbol shown in place of the switch while the setting is not read as on or off.
    SymbolImage *stateSymbol() const { return m_stateSymbol; }
    // Present for Do Not Disturb.
    SettingRow *companionRow() const { return m_companionRow; }
    QPushButton *installButton() const { return m_install; }
    // Present for an action that is run.
    QPushButton *runButton() const { return m_run; }
    // Present for an action not offered yet.
    InfoNote *pendingNote() const { return m_pendingNote; }
    // Absent for an unknown id.
    SheetActions *actions() const { return m_actions; }
    FavoriteSheetButton *favoriteButton() const { return m_favorite; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build(const ActionDefinition &action);
    QWidget *stateBlock(SettingKey key);
    void updateState();
    void updateInstallTitle();

    AppModel &m_model;
    std::optional<ActionDefinition> m_action;
    bool m_appeared = false;

    AwakeDetailSheet *m_awake = nullptr;
    StatusSettingRow *m_stateRow = nullptr;
    Switch *m_switch = nullptr;
    SymbolImage *m_stateSymbol = nullptr;
    SettingRow *m_companionRow = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_run = nullptr;
    InfoNote *m_pendingNote = nullptr;
    SheetActions *m_actions = nullptr;
    FavoriteSheetButton *m_favorite = nullptr;
};

} // namespace vantermoor::ui
