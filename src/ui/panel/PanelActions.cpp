/*
 * Chooses and filters the actions the panel lists, and derives the item count and whether the
 * scene strip shows. Tabs and queries come straight from the model through the AppModel overload.
 */
#include "ui/panel/PanelActions.h"

#include "app/model/AppModel.h"

namespace vantermoor::ui {

std::vector<ActionDefinition> panelActions(const QString &tab, const QString &query, const std::vector<ActionDefinition> &favorites) {
    std::vector<ActionDefinition> listed;
    // An exact string match: only kFavoritesTab takes the favourites; kAllTab and any other value,
    // even an empty one, list the catalogue.
    if (tab == kFavoritesTab) {
        listed = favorites;
    } else {
        for (const ActionDefinition &action : ActionDefinition::builtIn()) {
            if (action.kind.kind() != ActionDefinition::Kind::Case::pending) listed.push_back(action);
        }
    }
    // Trimmed here but not in showsSceneStrip, so a query of spaces lists every action yet still
    // hides the strip.
    const QString needle = query.trimmed();
    if (needle.isEmpty()) return listed;
    std::vector<ActionDefinition> found;
    for (const ActionDefinition &action : listed) {
        if (matchesSearch(action, needle)) found.push_back(action);
    }
    return found;
}

std::vector<ActionDefinition> panelActions(const AppModel &model) {
    return panelActions(model.panelTab(), model.panelQuery(), model.favorites());
}

bool matchesSearch(const ActionDefinition &action, const QString &needle) {
    // No separator between the two: a name ending in "ab" and a detail starting with "cd" match
    // the needle "bc".
    return (action.name + action.detail).contains(needle, Qt::CaseInsensitive);
}

QString itemCount(qsizetype count) { return QString::number(count) + QStringLiteral(" 项"); }

bool showsSceneStrip(const AppModel &model) {
    return model.panelQuery().isEmpty() && model.panelTab() == kFavoritesTab && !model.preferences().scenes.empty();
}

} // namespace vantermoor::ui
