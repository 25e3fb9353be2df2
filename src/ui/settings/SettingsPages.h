#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// One page of the settings window's sidebar: its id (what `AppModel::page` holds), the system
// symbol of its row and its title.
struct SettingsPage {
    QString id;
    QString symbol;
    QString title;

    friend bool operator==(const SettingsPage &, const SettingsPage &) = default;
};

// The rows the application passes to the settings window, in order: the workspace section
// ("buttons", "scenes", "keys") and the preferences section ("settings", "permissions", "about").
const std::vector<SettingsPage> &workspacePages();
const std::vector<SettingsPage> &preferencePages();

// The view of a page over the model, made anew with fresh state. An id without a view of its own
// (any id the table does not know) shows the button management page.
QWidget *makeSettingsPage(AppModel &model, const QString &id);

// How wide a page may be, its padding included: 920 for "buttons" and "scenes", 740 for the rest.
int settingsPageMaximumWidth(const QString &id);

} // namespace vantermoor::ui
