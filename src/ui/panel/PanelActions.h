#pragma once

#include "core/Catalog.h"

#include <QString>

#include <vector>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The panel's tabs.
inline const QString kFavoritesTab = QStringLiteral("常用");
inline const QString kAllTab = QStringLiteral("全部");

// The actions the panel lists: on the tab "常用" the favourites as given, in their order; on any
// other tab every built-in action that is offered (not pending), in catalogue order. A search text
// (trimmed of white space and line breaks) keeps the actions whose name followed directly by their
// detail contains it, whatever the case.
std::vector<ActionDefinition> panelActions(const QString &tab, const QString &query, const std::vector<ActionDefinition> &favorites);
std::vector<ActionDefinition> panelActions(const AppModel &model);

// Whether a search for `needle` (already trimmed) finds the action: its name followed directly by
// its detail (nothing between, so a search may span the end of the one and the start of the other)
// contains it, whatever the case. The panel and the settings' action library search alike.
bool matchesSearch(const ActionDefinition &action, const QString &needle);

// The count under the search field: "<n> 项".
QString itemCount(qsizetype count);

// The strip of scene buttons shows on the tab "常用" only, while the search text is empty (not
// trimmed: spaces hide it) and there is a scene.
bool showsSceneStrip(const AppModel &model);

} // namespace vantermoor::ui
