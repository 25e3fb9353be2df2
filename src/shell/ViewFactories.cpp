#include "shell/ViewFactories.h"

#include "shell/standin/StandInPanel.h"
#include "shell/standin/StandInSettings.h"
#include "shell/standin/StandInSheet.h"

namespace vantermoor {

QWidget *makePanelView(AppModel &model) { return new standin::StandInPanel(model); }

QWidget *makeSettingsRoot(AppModel &model, const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings) {
    return new standin::StandInSettings(model, workspace, settings);
}

QWidget *makeRouteSheet(AppModel &model, const SheetRoute &route) { return new standin::StandInSheet(model, route); }

} // namespace vantermoor
