#include "shell/ViewFactories.h"

#include "shell/standin/StandInSettings.h"
#include "ui/components/SheetPresenter.h"
#include "ui/panel/PanelView.h"
#include "ui/sheets/RouteSheet.h"

namespace vantermoor {

QWidget *makePanelView(AppModel &model) { return new ui::PanelView(model, makeRouteSheet); }

QWidget *makeSettingsRoot(AppModel &model, const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings) {
    return new standin::StandInSettings(model, workspace, settings);
}

QWidget *makeRouteSheet(AppModel &model, const SheetRoute &route) { return ui::RouteSheet::make(model, route); }

} // namespace vantermoor
