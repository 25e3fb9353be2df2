/*
 * Each factory returns a newly made root or sheet view, and passes makeRouteSheet down so the
 * panel and the settings content build sheet content through this same function.
 */
#include "shell/ViewFactories.h"

#include "ui/components/SheetPresenter.h"
#include "ui/panel/PanelView.h"
#include "ui/settings/SettingsRoot.h"
#include "ui/sheets/RouteSheet.h"

namespace vantermoor {

QWidget *makePanelView(AppModel &model) { return new ui::PanelView(model, makeRouteSheet); }

QWidget *makeSettingsRoot(AppModel &model, const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings) {
    return new ui::SettingsRoot(model, workspace, settings, makeRouteSheet);
}

// The widget returned here is what StandInSheetPresenter::follow places inside its sheet dialog.
QWidget *makeRouteSheet(AppModel &model, const SheetRoute &route) { return ui::RouteSheet::make(model, route); }

} // namespace vantermoor
