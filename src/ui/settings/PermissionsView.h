#pragma once

#include <QWidget>

class QPushButton;

namespace vantermoor {

class AppModel;

namespace ui {

class SettingRow;

// The settings page "permissions" (权限与兼容): the accessibility trust screen cleaning and the
// keyboard lock need, with the way to its privacy pane; the automation pane; the Bluetooth
// devices sheet; and what some features can and cannot do on this Mac.
//
// The trust is read (never with the system's prompt) when the page is built, each time it is
// shown, and whenever the application becomes active, which is when a person comes back from
// System Settings; nothing polls it in between.
class PermissionsView : public QWidget {
    Q_OBJECT

public:
    explicit PermissionsView(AppModel &model, QWidget *parent = nullptr);

    bool accessibilityAllowed() const { return m_allowed; }
    SettingRow *accessibilityRow() const { return m_accessibility; }
    QPushButton *accessibilityButton() const { return m_accessibilityButton; }
    QPushButton *automationButton() const { return m_automationButton; }
    QPushButton *devicesButton() const { return m_devicesButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readTrust();

    AppModel &m_model;
    bool m_allowed = false;
    SettingRow *m_accessibility;
    QPushButton *m_accessibilityButton;
    QPushButton *m_automationButton;
    QPushButton *m_devicesButton;
};

} // namespace ui

} // namespace vantermoor
