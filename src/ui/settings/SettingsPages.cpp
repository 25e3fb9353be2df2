/*
 * Maps each settings page id to its sidebar row, its section and a factory for its view, all from
 * one table. pagesOf filters that table by section and keeps table order; workspacePages and
 * preferencePages run it once each into function-local statics. makeSettingsPage returns a new
 * view from the first entry with a matching id and a factory, and a new button management view
 * otherwise.
 */
#include "ui/settings/SettingsPages.h"

#include "ui/settings/AboutFeedbackView.h"
#include "ui/settings/ActionLibraryView.h"
#include "ui/settings/KeysView.h"
#include "ui/settings/PermissionsView.h"
#include "ui/settings/PreferencesView.h"
#include "ui/settings/SceneLibraryView.h"

namespace vantermoor::ui {

namespace {

using PageFactory = QWidget *(*)(AppModel &model);

// One instantiation per view type gives every table entry a plain function pointer of the same
// signature.
template <typename Page>
QWidget *makePage(AppModel &model) {
    return new Page(model);
}

enum class Section { workspace, preferences };

struct PageEntry {
    SettingsPage page;
    Section section;
    // Null while the page has no view of its own: it shows the button management page.
    PageFactory make;
};

// The settings window's pages in sidebar order, each with the view it shows: one line per page.
const PageEntry kPages[] = {
    {{QStringLiteral("buttons"), QStringLiteral("slider.horizontal.3"), QStringLiteral("按钮管理")}, Section::workspace, &makePage<ActionLibraryView>},
    {{QStringLiteral("scenes"), QStringLiteral("bolt"), QStringLiteral("青禾场景")}, Section::workspace, &makePage<SceneLibraryView>},
    {{QStringLiteral("keys"), QStringLiteral("keyboard"), QStringLiteral("快捷键")}, Section::workspace, &makePage<KeysView>},
    {{QStringLiteral("settings"), QStringLiteral("gearshape"), QStringLiteral("通用与外观")}, Section::preferences, &makePage<PreferencesView>},
    {{QStringLiteral("permissions"), QStringLiteral("checkmark.shield"), QStringLiteral("权限与兼容")}, Section::preferences, &makePage<PermissionsView>},
    {{QStringLiteral("about"), QStringLiteral("info.circle"), QStringLiteral("版本与反馈")}, Section::preferences, &makePage<AboutFeedbackView>},
};

// Rows of one section in table order: workspace gives buttons, scenes, keys.
std::vector<SettingsPage> pagesOf(Section section) {
    std::vector<SettingsPage> pages;
    for (const PageEntry &entry : kPages) {
        if (entry.section == section) pages.push_back(entry.page);
    }
    return pages;
}

} // namespace

const std::vector<SettingsPage> &workspacePages() {
    // Built on the first call and kept for the program's life, so callers may hold the returned
    // reference.
    static const std::vector<SettingsPage> pages = pagesOf(Section::workspace);
    return pages;
}

const std::vector<SettingsPage> &preferencePages() {
    static const std::vector<SettingsPage> pages = pagesOf(Section::preferences);
    return pages;
}

QWidget *makeSettingsPage(AppModel &model, const QString &id) {
    for (const PageEntry &entry : kPages) {
        // An entry whose factory is null is passed over, as if its id were unknown.
        if (entry.page.id == id && entry.make) return entry.make(model);
    }
    // The fallback for an unknown id and for a matched entry with no factory.
    return new ActionLibraryView(model);
}

int settingsPageMaximumWidth(const QString &id) {
    return id == QLatin1String("buttons") || id == QLatin1String("scenes") ? 920 : 740;
}

} // namespace vantermoor::ui
