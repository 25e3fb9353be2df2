/*
 * Builds the floating panel as header, divider, scrolling content, feedback bar and footer, and
 * keeps them in step with the model through the follow methods, which the model's signals call.
 * Tiles are made lazily: followTiles gives each listed action a blank place of the tile's least
 * height, and makeTilesInView swaps a blank for an ActionControl once its row meets the visible
 * part of the scroll area. Scrolling, resizes and layout passes of the tile box or viewport call
 * makeTilesInView again. Layout changes of the four stacked parts queue one measurement per
 * event-loop pass, which report hands to the model's resizePanel.
 */
#include "ui/panel/PanelView.h"

#include "app/model/AppModel.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/Divider.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/IconButton.h"
#include "ui/components/KeyboardRound.h"
#include "ui/components/LinkButton.h"
#include "ui/components/OverlayScrollArea.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SymbolLabelButton.h"
#include "ui/components/Text.h"
#include "ui/components/ApplicationIcon.h"
#include "ui/panel/EmptySearchView.h"
#include "ui/panel/PanelActions.h"
#include "ui/panel/SceneStatus.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/tiles/ActionControl.h"
#include "ui/tiles/TileBinding.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

namespace {

// The scrolling content's margin, and the spacing between list rows and between grid cards.
constexpr int kContentMargin = 14;
// makeTilesInView reckons rows with these same spacings, so they must match what followTiles gives
// the layouts.
constexpr int kRowSpacing = 6;
constexpr int kCardSpacing = 8;

// The height `widget` takes at `width`: none while hidden, else what its layout asks for there.
int heightAt(const QWidget *widget, int width) {
    // A hidden part, such as a feedback bar with nothing to show, adds no height to measure().
    if (widget->isHidden()) return 0;
    // Wrapping text grows taller as it narrows, so the height is asked at the panel's width, not
    // read from the size hint.
    if (widget->hasHeightForWidth()) return widget->heightForWidth(width);
    return widget->sizeHint().height();
}

} // namespace

// The make methods set the members that the filters, connections and follow calls below use, so
// they must run first.
PanelView::PanelView(AppModel &model, SheetFactory sheets, QWidget *parent) : QWidget(parent), m_model(model) {
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = makeHeader();
    column->addWidget(m_header);
    column->addWidget(new Divider());
    column->addWidget(makeContent(), 1);
    m_feedback = new FeedbackBar(model);
    column->addWidget(m_feedback);
    m_footer = makeFooter();
    column->addWidget(m_footer);
    m_presenter = new SheetPresenter(model, *this, QStringLiteral("panel"), std::move(sheets));

    // These four parts are what measure() adds up, so their layout requests, showing and hiding
    // queue a new measurement.
    for (QWidget *measured : {m_header, m_content, static_cast<QWidget *>(m_feedback), m_footer}) measured->installEventFilter(this);
    // The tiles' places move into view as the content scrolls, the window grows or the tiles are laid out.
    m_tileBox->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    // Scrolling moves the content inside the viewport without moving or resizing the tile box
    // itself, so no filtered event reports it; the scroll bar's value does.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PanelView::makeTilesInView);

    connect(&model, &AppModel::panelQueryChanged, this, &PanelView::followQuery);
    connect(&model, &AppModel::panelTabChanged, this, [this] {
        followTiles();
        followStrip();
    });
    connect(&model, &AppModel::preferencesAssigned, this, [this] {
        followTiles();
        followStrip();
        followShortcut();
    });
    followSceneActivity(model, this, [this] { followActivity(); });
    connect(&model, &AppModel::busyChanged, this, &PanelView::followActivity);
    // The signals only report later changes, so each part is brought in line with the model once
    // here; followQuery runs followTiles too.
    followQuery();
    followStrip();
    followShortcut();
    followActivity();
    // Queued rather than measured now, so the first report sees the layouts after they have
    // settled.
    scheduleMeasure();
}

QWidget *PanelView::makeHeader() {
    auto *header = new QWidget();
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(10);

    auto *title = new QHBoxLayout();
    title->setSpacing(9);
    title->addWidget(new ApplicationIcon(m_model.host().application().icon(), 22));
    title->addWidget(makeText(QStringLiteral("青禾小舟"), QuickStyle::font(14, QFont::DemiBold)));
    title->addStretch(1);
    m_settings = new IconButton(QStringLiteral("gearshape"), QStringLiteral("打开设置"));
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_model.navigate(QStringLiteral("settings")); });
    title->addWidget(m_settings);
    column->addLayout(title);

    m_search = new SearchInput(QStringLiteral("搜索按钮"), Qt::Key_K);
    // Only a text that differs from the model is written back, so the model's change returning
    // through followQuery, which sets this field, is not assigned again.
    connect(m_search, &SearchInput::textChanged, this, [this](const QString &text) {
        if (text != m_model.panelQuery()) m_model.setPanelQuery(text);
    });
    column->addWidget(m_search);

    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(6);
    // Both chips start unselected; followTiles selects the one matching the model's tab.
    m_favoritesChip = new ChoiceChip(kFavoritesTab, QString(), false);
    m_allChip = new ChoiceChip(kAllTab, QString(), false);
    connect(m_favoritesChip, &QAbstractButton::clicked, this, [this] { m_model.setPanelTab(kFavoritesTab); });
    connect(m_allChip, &QAbstractButton::clicked, this, [this] { m_model.setPanelTab(kAllTab); });
    tabs->addWidget(m_favoritesChip);
    tabs->addWidget(m_allChip);
    tabs->addStretch(1);
    m_count = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    tabs->addWidget(m_count);
    column->addLayout(tabs);
    return header;
}

QWidget *PanelView::makeContent() {
    // Its bar lies over the padding, so the grid keeps its width whether or not the content scrolls.
    auto *scroll = new OverlayScrollArea();
    // Kept because makeTilesInView and eventFilter read its viewport and scroll position.
    m_scroll = scroll;
    m_content = new QWidget();
    m_content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kContentMargin, kContentMargin, kContentMargin, kContentMargin);
    column->setSpacing(12);

    m_sceneStatus = new SceneStatus(m_model, 12);
    column->addWidget(m_sceneStatus);
    m_strip = makeStrip();
    column->addWidget(m_strip);
    // Gets its layout only in followTiles; until then makeTilesInView returns at once.
    m_tileBox = new QWidget();
    column->addWidget(m_tileBox);

    m_emptyBox = new QWidget();
    auto *empty = new QVBoxLayout(m_emptyBox);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(12);
    m_empty = new EmptySearchView();
    empty->addWidget(m_empty);
    m_clearSearch = new QPushButton(QStringLiteral("清除搜索"));
    RoundedActionButtonStyle::apply(m_clearSearch, false);
    m_clearSearch->setAutoDefault(false);
    m_clearSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Emptying the model's query comes back through followQuery, which clears the field, relists
    // the tiles and hides this button.
    connect(m_clearSearch, &QPushButton::clicked, this, [this] { m_model.setPanelQuery(QString()); });
    empty->addWidget(m_clearSearch);
    column->addWidget(m_emptyBox);
    // A window taller than the content keeps the content at its top.
    column->addStretch(1);

    scroll->setWidget(m_content);
    return scroll;
}

QWidget *PanelView::makeStrip() {
    auto *strip = new QWidget();
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    auto *heading = new QHBoxLayout();
    heading->addWidget(makeText(QStringLiteral("青禾场景"), QuickStyle::font(11, QFont::Medium), Tone::secondary));
    heading->addStretch(1);
    m_manageScenes = new LinkButton(QStringLiteral("管理…"));
    m_manageScenes->setFont(QuickStyle::font(11));
    connect(m_manageScenes, &QAbstractButton::clicked, this, [this] { m_model.navigate(QStringLiteral("scenes")); });
    heading->addWidget(m_manageScenes);
    column->addLayout(heading);
    m_stripRow = new QWidget();
    auto *row = new QHBoxLayout(m_stripRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    column->addWidget(m_stripRow);
    return strip;
}

QWidget *PanelView::makeFooter() {
    auto *footer = new QWidget();
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Divider());

    auto *actions = new QHBoxLayout();
    actions->setContentsMargins(10, 3, 10, 0);
    actions->setSpacing(4);
    // Three fixed action ids; one without a definition is skipped, leaving fewer, wider buttons.
    for (const QString &id : {QStringLiteral("clean"), QStringLiteral("lock"), QStringLiteral("eject")}) {
        const std::optional<ActionDefinition> action = AppModel::definition(id);
        if (!action) continue;
        auto *button = new SymbolLabelButton(action->symbol, action->name, 11, 10);
        // The name carries the id behind a prefix; followActivity strips it to look the id up
        // among the busy actions.
        button->setObjectName(QStringLiteral("footer-") + id);
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_model.run(id); });
        actions->addWidget(button, 1);
        m_footerButtons.append(button);
    }
    column->addLayout(actions);

    auto *shortcut = new QHBoxLayout();
    shortcut->setContentsMargins(14, 0, 14, 5);
    m_shortcut = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    shortcut->addWidget(m_shortcut);
    shortcut->addStretch(1);
    m_help = new IconButton(QStringLiteral("questionmark.circle"), QStringLiteral("使用帮助"));
    connect(m_help, &QAbstractButton::clicked, this, [this] { m_model.present(SheetRoute::help()); });
    shortcut->addWidget(m_help);
    column->addLayout(shortcut);
    return footer;
}

void PanelView::followQuery() {
    m_search->setText(m_model.panelQuery());
    followTiles();
    followStrip();
}

void PanelView::followTiles() {
    // A tab equal to neither constant selects neither chip.
    const QString &tab = m_model.panelTab();
    m_favoritesChip->setSelected(tab == kFavoritesTab);
    m_allChip->setSelected(tab == kAllTab);

    const std::vector<ActionDefinition> actions = panelActions(m_model);
    m_count->setText(itemCount(static_cast<qsizetype>(actions.size())));
    QStringList order;
    for (const ActionDefinition &action : actions) order.append(action.id);
    // The exact value "list" chooses the list; any other the grid.
    const bool list = m_model.preferences().layout == QLatin1String("list");

    // An empty list hides the tile box, and makeTilesInView then makes nothing.
    m_tileBox->setVisible(!actions.empty());
    m_emptyBox->setVisible(actions.empty());
    m_empty->setQuery(m_model.panelQuery());
    // Untrimmed, as in EmptySearchView: a query of spaces still offers to clear it.
    m_clearSearch->setVisible(!m_model.panelQuery().isEmpty());

    // Same actions in the same order and the same form: nothing is rebuilt. On the first call the
    // box has no layout yet, so an empty favourites list still goes on and builds an empty layout.
    if (order == m_tileOrder && list == m_listLayout && m_tileBox->layout()) return;
    if (list != m_listLayout) {
        // Another form of tile: none is kept.
        for (QWidget *place : std::as_const(m_places)) {
            place->hide();
            place->deleteLater();
        }
        m_places.clear();
        m_tiles.clear();
    }
    m_listLayout = list;
    m_tileOrder = order;
    // Kept for makeTilesInView, which walks it to reckon rows in listed order.
    m_listed = actions;

    // The tiles still listed are kept, with their menus, popovers and focus; a new action gets a
    // blank of the tile's least height until its place comes into view.
    QHash<QString, QWidget *> kept;
    for (const ActionDefinition &action : actions) {
        // Taken out, not just read, so what is left in m_places afterwards is exactly the actions
        // no longer listed.
        QWidget *place = m_places.take(action.id);
        if (!place) {
            place = new QWidget(m_tileBox);
            // This fixed height is the least height makeTilesInView assumes for a row without
            // tiles, so the reckoned rows match the laid-out ones.
            place->setFixedHeight(list ? ActionControl::rowMinimumHeight : ActionControl::cardMinimumHeight);
            place->setMinimumWidth(10);
        }
        kept.insert(action.id, place);
    }
    // Each entry still here belongs to a dropped action; its blank or tile goes, and a tile also
    // leaves m_tiles.
    for (auto gone = m_places.cbegin(); gone != m_places.cend(); ++gone) {
        gone.value()->hide();
        gone.value()->deleteLater();
        m_tiles.remove(gone.key());
    }
    m_places = kept;

    // Deleting a layout leaves its widgets alive as children of the box; the new layout below
    // takes them up again in the new order.
    delete m_tileBox->layout();
    if (list) {
        auto *rows = new QVBoxLayout(m_tileBox);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(kRowSpacing);
        for (const QString &id : order) rows->addWidget(m_places.value(id));
    } else {
        auto *grid = new QGridLayout(m_tileBox);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(kCardSpacing);
        grid->setVerticalSpacing(kCardSpacing);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnMinimumWidth(0, 10);
        grid->setColumnMinimumWidth(1, 10);
        // Two per row, left to right: the action at index 5 goes to row 2, column 1.
        for (qsizetype index = 0; index < order.size(); ++index) {
            grid->addWidget(m_places.value(order.at(index)), static_cast<int>(index / 2), static_cast<int>(index % 2));
        }
    }
    // Shown after being placed, so none shows outside the layout for a moment.
    for (QWidget *place : std::as_const(m_places)) place->show();
    makeTilesInView();
}

void PanelView::makeTilesInView() {
    QLayout *layout = m_tileBox->layout();
    // Showing a tile may lay the box out at once, which would ask again from inside.
    if (!layout || m_tileBox->isHidden() || m_makingTiles) return;
    // The flag is reset however the method leaves, so a later call is not blocked.
    const QScopedValueRollback<bool> making(m_makingTiles, true);
    // What the view shows of the places, in the box's coordinates; before the panel shows, what
    // the tallest panel the window makes leaves to the content under the header and over the footer.
    const QWidget *viewport = m_scroll->viewport();
    // With the box 120 down the content and the content scrolled by 300, the viewport's top corner
    // maps to 180 in the box, so the rows from 180 down to 180 plus the viewport's height count as
    // seen.
    const QRect seen = m_tileBox->isVisible()
                           ? QRect(m_tileBox->mapFrom(viewport, QPoint(0, 0)), viewport->size())
                           : QRect(0, 0, panelWidth, tallestPanel - heightAt(m_header, panelWidth) - heightAt(m_footer, panelWidth));
    // The rows are reckoned as the layout stacks them, from the tiles made and the blanks' least
    // height, so a layout not yet carried out places nothing wrongly.
    const int columns = m_listLayout ? 1 : 2;
    const int spacing = m_listLayout ? kRowSpacing : kCardSpacing;
    const int least = m_listLayout ? ActionControl::rowMinimumHeight : ActionControl::cardMinimumHeight;
    // Two columns share the width left after both margins and one gap: a 360-wide panel would give
    // cells of (360 − 28 − 8) / 2 = 166.
    const int cellWidth = (panelWidth - 2 * kContentMargin - (columns - 1) * spacing) / columns;
    const auto count = static_cast<qsizetype>(m_listed.size());
    int top = 0;
    // QRect's bottom is its top plus height minus one, so the + 1 lets a row starting just under
    // the last seen line end the walk; rows further down are not reckoned.
    for (qsizetype first = 0; first < count && top < seen.bottom() + 1; first += columns) {
        const qsizetype end = std::min(count, first + columns);
        // A row is as tall as its tallest made tile, asked both at the cell width and as it stands
        // now; blanks count only as the least height.
        int rowHeight = least;
        for (qsizetype index = first; index < end; ++index) {
            if (ActionControl *tile = m_tiles.value(m_listed[static_cast<std::size_t>(index)].id)) {
                rowHeight = std::max({rowHeight, heightAt(tile, cellWidth), tile->height()});
            }
        }
        // Rows above the view still move top down before being skipped, so the rows below are
        // placed right.
        const bool inView = QRect(0, top, seen.width(), rowHeight).intersects(seen);
        top += rowHeight + spacing;
        if (!inView) continue;
        for (qsizetype index = first; index < end; ++index) {
            const ActionDefinition &action = m_listed[static_cast<std::size_t>(index)];
            QWidget *blank = m_places.value(action.id);
            if (!blank || m_tiles.contains(action.id)) continue;
            auto *tile = new ActionControl(m_model, action, m_listLayout, m_tileBox);
            // The place now points at the tile, so followTiles keeps it and its next layout places
            // the tile instead of the blank.
            m_places.insert(action.id, tile);
            m_tiles.insert(action.id, tile);
            // replaceWidget hands back the blank's layout item, which is deleted here; the blank
            // itself is deleted later, since this may run inside one of its box's events.
            delete layout->replaceWidget(blank, tile);
            blank->hide();
            blank->deleteLater();
            tile->show();
        }
    }
}

bool PanelView::focusNextPrevChild(bool next) {
    // Tiles, scene buttons and scene-action controls are made after the panel was built.
    orderKeyboardRound(*this);
    return QWidget::focusNextPrevChild(next);
}

void PanelView::followStrip() {
    m_strip->setVisible(showsSceneStrip(m_model));
    const std::vector<SceneDefinition> &scenes = m_model.preferences().scenes;
    // At most the first three scenes get buttons: five scenes give three.
    std::vector<SceneDefinition> first(scenes.begin(), scenes.begin() + std::min<std::size_t>(3, scenes.size()));
    // Buttons are rebuilt only when those scenes change, so a button keeps its focus across
    // unrelated preference updates.
    if (first != m_stripScenes) {
        m_stripScenes = first;
        for (SymbolLabelButton *button : std::as_const(m_sceneButtons)) {
            button->hide();
            button->deleteLater();
        }
        m_sceneButtons.clear();
        for (const SceneDefinition &scene : m_stripScenes) {
            auto *button = new SymbolLabelButton(scene.symbol, scene.name, 11, 8, true);
            // The name holds the scene id, which followActivity compares with the active run's
            // scene.
            button->setObjectName(scene.id);
            connect(button, &QAbstractButton::clicked, this, [this, scene] { m_model.beginScene(scene); });
            m_stripRow->layout()->addWidget(button);
            m_sceneButtons.append(button);
        }
    }
    // New buttons start selected and enabled by default; this sets both from the current activity.
    followActivity();
}

void PanelView::followActivity() {
    const std::optional<SceneRun> &run = m_model.engine().active();
    const bool working = sceneActivityHoldsControls(m_model);
    for (SymbolLabelButton *button : std::as_const(m_sceneButtons)) {
        // A run waiting for recovery counts as running.
        button->setSelected(run && run->scene.id == button->objectName());
        // While a scene holds the controls every strip and footer button is disabled, whatever is
        // selected.
        button->setEnabled(!working);
    }
    for (SymbolLabelButton *button : std::as_const(m_footerButtons)) {
        const QString id = button->objectName().mid(QStringLiteral("footer-").size());
        // A footer button is also disabled while its own action is busy, independent of the other
        // two.
        button->setEnabled(!working && !m_model.busy().contains(id));
    }
}

void PanelView::followShortcut() {
    const auto &hotkeys = m_model.preferences().hotkeys;
    const auto found = hotkeys.find(QStringLiteral("panel"));
    // Only the hotkey stored under "panel" is shown; without one the footer says none is set.
    m_shortcut->setText(found != hotkeys.end() ? found->second.label : QStringLiteral("未设置快捷键"));
}

// Only tiles already made are returned, in listed order, so a list longer than the view returns
// fewer tiles than the item count shows.
QList<ActionControl *> PanelView::tiles() const {
    QList<ActionControl *> ordered;
    for (const QString &id : m_tileOrder) {
        if (ActionControl *tile = m_tiles.value(id)) ordered.append(tile);
    }
    return ordered;
}

PanelView::Heights PanelView::measure() const {
    Heights heights;
    heights.header = heightAt(m_header, panelWidth);
    // The scroll content at its full height, not the part that shows.
    heights.content = heightAt(m_content, panelWidth);
    heights.feedback = heightAt(m_feedback, panelWidth);
    heights.footer = heightAt(m_footer, panelWidth);
    return heights;
}

QSize PanelView::sizeHint() const { return QSize(panelWidth, static_cast<int>(measure().panel())); }

// Many layout events in one pass queue a single report.
void PanelView::scheduleMeasure() {
    if (m_measureQueued) return;
    m_measureQueued = true;
    QTimer::singleShot(0, this, &PanelView::report);
}

void PanelView::report() {
    m_measureQueued = false;
    const double height = measure().panel();
    // An unchanged height neither updates the geometry nor asks the model to resize again, which
    // keeps a resize from feeding back into endless reports.
    if (height == m_reported) return;
    m_reported = height;
    updateGeometry();
    // The callback may be unset, and then only this widget's geometry hint changes.
    if (m_model.resizePanel) m_model.resizePanel(height);
}

bool PanelView::eventFilter(QObject *watched, QEvent *event) {
    // The tile box and viewport are not among the measured parts; their events only make tiles,
    // and the content's own layout requests queue the measurement.
    if (watched == m_tileBox || watched == m_scroll->viewport()) {
        // Seen after the widget's layout has placed what it holds.
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            makeTilesInView();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::Hide:
        scheduleMeasure();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// With the translucent background set in the constructor, only this rounded fill is painted, so
// the corners outside it stay clear.
void PanelView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The canvas, rounded, on the clear window.
    fillRounded(painter, rect(), cornerRadius, QuickStyle::canvas(palette()));
}

} // namespace vantermoor::ui
