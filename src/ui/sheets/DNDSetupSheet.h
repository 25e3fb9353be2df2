#pragma once

#include "app/model/SheetRoute.h"

#include <QWidget>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class InfoNote;
class SheetActions;
class SheetHeading;

// Hands the companion shortcut that ships with the application to the system, so that the
// Shortcuts application offers to add it; a failure goes to the model's banner.
void openCompanionInstaller(AppModel &model);

// Sets up the Do Not Disturb companion shortcut. Until the model finds it installed the sheet
// explains the one step and offers "一键安装" (as often as the user likes; the sheet stays);
// once installed it changes in place and offers "开启勿扰", which closes the sheet and switches Do
// Not Disturb on, unless it already reads on. Neither button answers Return.
class DNDSetupSheet : public QWidget {
    Q_OBJECT

public:
    DNDSetupSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    SheetHeading *heading() const { return m_heading; }
    InfoNote *note() const { return m_note; }
    QPushButton *installButton() const { return m_install; }
    QPushButton *switchOnButton() const { return m_switchOn; }
    SheetActions *actions() const { return m_actions; }

private:
    void updateState();

    AppModel &m_model;
    SheetHeading *m_heading;
    InfoNote *m_note;
    QPushButton *m_install;
    QPushButton *m_switchOn;
    SheetActions *m_actions;
};

} // namespace vantermoor::ui
