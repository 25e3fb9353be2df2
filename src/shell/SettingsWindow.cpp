/*
 * Runs the willClose callback, when one is set, before the base class handles each close event.
 */
#include "shell/SettingsWindow.h"

#include <QCloseEvent>

namespace vantermoor {

SettingsWindow::SettingsWindow(QWidget *parent) : QMainWindow(parent) {}

void SettingsWindow::closeEvent(QCloseEvent *event) {
    if (willClose) willClose();
    QMainWindow::closeEvent(event);
}

} // namespace vantermoor
