#pragma once

#include "core/Catalog.h"
#include "ui/components/SheetPresenter.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ActionControl;
class ChoiceChip;
class EmptySearchView;
class FeedbackBar;
class IconButton;
class LinkButton;
class SceneStatus;
class SearchInput;
class SymbolLabelButton;

// The content of the floating panel (its window is the shell's), 400 pt wide, on the window
// background clipped to a continuous rounded rectangle of radius 12 over a clear window. From top
// to bottom: the header (the application's icon and name, the settings button, the search field,
// the tabs "常用" and "全部" with the count), a divider, the scrolling content (the scene cards, the
// strip of the first three scenes, the tiles in a two-column grid or a list, or the empty state),
// the feedback bar and the footer (three quick actions, the panel's shortcut, help). It carries the
// sheet presenter for the host "panel".
//
// It follows the model in place: the tiles are made again only when the listed actions or the
// layout change, and then kept by action id, so a refresh never closes an open menu or popover nor
// moves the focus. A tile is made only once its place comes into view: until then a blank of the
// tile's least height holds its place, so the content is measured at about its full height
// without making every tile of a long list. Once per turn of the event loop after a change it adds the heights of the
// header, the scroll content (at its full height for the width), the feedback bar and the footer,
// and hands the sum plus 1 to the model's resizePanel when the sum changed.
class PanelView : public QWidget {
    Q_OBJECT

public:
    // `sheets` makes the content of the panel's sheets.
    PanelView(AppModel &model, SheetFactory sheets, QWidget *parent = nullptr);

    static constexpr int panelWidth = 400;
    static constexpr qreal cornerRadius = 12;
    // The tallest the window makes the panel: how much of the content shows before it is shown.
    static constexpr int tallestPanel = 700;

    // The height last handed to resizePanel (the sum plus 1); 0 before the first report.
    double reportedHeight() const { return m_reported; }
    // The four measured heights now, and their sum plus 1.
    struct Heights {
        int header = 0;
        int content = 0;
        int feedback = 0;
        int footer = 0;
        double panel() const { return header + content + feedback + footer + 1.0; }
    };
    Heights measure() const;

    // Pieces, for the shell and for tests.
    SheetPresenter &presenter() const { return *m_presenter; }
    SearchInput *search() const { return m_search; }
    ChoiceChip *favoritesChip() const { return m_favoritesChip; }
    ChoiceChip *allChip() const { return m_allChip; }
    QLabel *count() const { return m_count; }
    IconButton *settingsButton() const { return m_settings; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *scrollContent() const { return m_content; }
    SceneStatus *sceneStatus() const { return m_sceneStatus; }
    QWidget *sceneStrip() const { return m_strip; }
    QList<SymbolLabelButton *> sceneButtons() const { return m_sceneButtons; }
    LinkButton *manageScenesButton() const { return m_manageScenes; }
    // The ids of the actions listed, in their order.
    QStringList listedIDs() const { return m_tileOrder; }
    // The tiles made so far (those that came into view), in their order.
    QList<ActionControl *> tiles() const;
    // Null while the action's place has not come into view.
    ActionControl *tile(const QString &actionID) const { return m_tiles.value(actionID); }
    EmptySearchView *emptyState() const { return m_empty; }
    QPushButton *clearSearchButton() const { return m_clearSearch; }
    FeedbackBar *feedbackBar() const { return m_feedback; }
    QList<SymbolLabelButton *> footerButtons() const { return m_footerButtons; }
    QLabel *shortcutLabel() const { return m_shortcut; }
    IconButton *helpButton() const { return m_help; }

    // As tall as its measured parts (the window is sized from the report, not from a layout).
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *makeHeader();
    QWidget *makeContent();
    QWidget *makeStrip();
    QWidget *makeFooter();

    void followQuery();
    void followTiles();
    // Makes the tiles whose places lie in the scroll area's view.
    void makeTilesInView();
    void followStrip();
    void followActivity();
    void followShortcut();
    // Measures once the current turn of the event loop is done.
    void scheduleMeasure();
    void report();

    AppModel &m_model;
    SheetPresenter *m_presenter = nullptr;
    QWidget *m_header = nullptr;
    SearchInput *m_search = nullptr;
    ChoiceChip *m_favoritesChip = nullptr;
    ChoiceChip *m_allChip = nullptr;
    QLabel *m_count = nullptr;
    IconButton *m_settings = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    SceneStatus *m_sceneStatus = nullptr;
    QWidget *m_strip = nullptr;
    QWidget *m_stripRow = nullptr;
    LinkButton *m_manageScenes = nullptr;
    QList<SymbolLabelButton *> m_sceneButtons;
    std::vector<SceneDefinition> m_stripScenes;
    QWidget *m_tileBox = nullptr;
    std::vector<ActionDefinition> m_listed;
    // What stands at each listed action's place: its tile, or the blank that holds the place.
    QHash<QString, QWidget *> m_places;
    QHash<QString, ActionControl *> m_tiles;
    bool m_makingTiles = false;
    QStringList m_tileOrder;
    bool m_listLayout = false;
    QWidget *m_emptyBox = nullptr;
    EmptySearchView *m_empty = nullptr;
    QPushButton *m_clearSearch = nullptr;
    FeedbackBar *m_feedback = nullptr;
    QWidget *m_footer = nullptr;
    QList<SymbolLabelButton *> m_footerButtons;
    QLabel *m_shortcut = nullptr;
    IconButton *m_help = nullptr;
    bool m_measureQueued = false;
    double m_reported = 0;
};

} // namespace vantermoor::ui
