#pragma once

#include "app/model/SheetRoute.h"
#include "ui/settings/SettingsPages.h"

#include <QString>

#include <vector>

class QWidget;

namespace vantermoor {

class AppModel;

// One page of the settings window's sidebar (id, symbol, title), as the settings window's page
// table lists them.
using SettingsPage = ui::SettingsPage;

// The root views the application delegate hosts, each made in exactly one place here so that the
// finished view replaces its stand-in by changing only that function.

// The panel's whole content (PanelView): 400 points wide, it reports its measured height plus 1
// through the model's resizePanel and carries the sheet presenter for the host "panel".
QWidget *makePanelView(AppModel &model);

// The settings window's whole content (SettingsRoot) over the two page lists: it follows the
// model's page, reports the page's title through updateWindowTitle when shown and on every page
// change, and carries the sheet presenter for the host "settings".
QWidget *makeSettingsRoot(AppModel &model, const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings);

// The content of a sheet showing the route (RouteSheet).
QWidget *makeRouteSheet(AppModel &model, const SheetRoute &route);

} // namespace vantermoor
