#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantermoor {

class AppUpdateController;

namespace ui {

class SettingRow;
class Switch;

// The software-update section of the version page: the status line with "检查更新…", the daily
// automatic check, and what a check sends. Everything it shows comes from the update controller's
// published values and follows their change signals: the button is enabled while a check may
// start, the switch while the updater runs, and the switch shows the controller's setting, never
// its own click.
class UpdateSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit UpdateSettingsView(AppUpdateController &updater, QWidget *parent = nullptr);

    SettingRow *statusRow() const { return m_status; }
    QPushButton *checkButton() const { return m_check; }
    Switch *automaticSwitch() const { return m_automatic; }

private:
    void follow();

    AppUpdateController &m_updater;
    SettingRow *m_status;
    QPushButton *m_check;
    Switch *m_automatic;
};

} // namespace ui

} // namespace vantermoor
