/*
 * Lists the action library in the settings as two groups, the other actions and the favourites,
 * with a search field, category chips and an empty state. follow() gets the matching actions from
 * ActionLibraryView::library for the model's query, category and favourites. It reuses each
 * action's LibraryRow by id, creates rows only for new ids and deletes rows no longer listed.
 * lay() then rebuilds each group's card when its ids changed. The search field and the model's
 * query are kept in step both ways. follow() runs on query, category and preference changes.
 */
#include "ui/settings/ActionLibrarySection.h"

#include "app/model/AppModel.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/Divider.h"
#include "ui/components/SearchInput.h"
#include "ui/components/ShowPlaced.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/panel/EmptySearchView.h"
#include "ui/panel/PanelActions.h"
#include "ui/settings/ActionLibraryView.h"
#include "ui/style/Symbols.h"
#include "ui/tiles/ActionControl.h"
#include "ui/tiles/QuickActionLabel.h"
#include "ui/tiles/QuickActionOperation.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// The inset of a group's dividers: they start under the label's name, past its glyph.
constexpr int kDividerInset = 50;

} // namespace

StarButton::StarButton(const QString &name, QWidget *parent) : HoverButton(parent), m_name(name) {
    // Fixed to the class's frame and set to the not-favourite state until the section assigns the
    // real one.
    setFixedSize(frame);
    setFavorite(false);
}

void StarButton::setFavorite(bool favorite) {
    m_favorite = favorite;
    const QString help = favorite ? QStringLiteral("从常用移除") : QStringLiteral("加入常用");
    setToolTip(help);
    // The accessible name is the help text followed directly by the action's name, with no
    // separator.
    setAccessibleName(help + m_name);
    // Repaints because the star's glyph and colour depend on m_favorite.
    update();
}

void StarButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    // The quiet style paints the background for the hover and press state, and the callback draws
    // the star on that layer.
    QuietButtonStyle::paint(painter, box, palette(), state(), [&](QPainter &layer) {
        const qreal glyph = symbolSide(14);
        // A square of symbolSide(14) centred in the button, filled and accent-coloured for a
        // favourite, outlined and secondary otherwise.
        paintSymbol(layer, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph),
                    m_favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                    m_favorite ? QuickStyle::accent(palette()) : QuickStyle::secondary(palette()));
    });
}

LibraryRow::LibraryRow(AppModel &model, ActionDefinition action, QWidget *parent) : QWidget(parent), m_model(model), m_action(std::move(action)) {
    setObjectName(QStringLiteral("library-") + m_action.id);
    // The row's floor height; its content can make it taller but never shorter.
    setMinimumHeight(minimumHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    m_label = new QuickActionLabel(model, m_action, true, true, 8);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    m_operation = new QuickActionOperation(model, m_action, false);
    row->addWidget(m_operation, 0, Qt::AlignVCenter);
    m_star = new StarButton(m_action.name);
    // The section moves this row to the other group at once; the row itself stays.
    connect(m_star, &QAbstractButton::clicked, this, [this] { m_model.favorite(m_action.id); });
    row->addWidget(m_star, 0, Qt::AlignVCenter);
}

QMenu *LibraryRow::contextMenu() {
    // The menu is built on the first request and reused afterwards. It is parented to the row, so
    // it lives and dies with it.
    if (!m_menu) m_menu = makeDetailsMenu(m_model, m_action, this);
    return m_menu;
}

void LibraryRow::contextMenuEvent(QContextMenuEvent *event) {
    // The menu pops up at the pointer's screen position. Accepting the event keeps it from
    // reaching parent widgets.
    contextMenu()->popup(event->globalPos());
    event->accept();
}

ActionLibrarySection::ActionLibrarySection(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(makeText(QStringLiteral("功能库"), QuickStyle::font(15, QFont::DemiBold)), 0, Qt::AlignVCenter);
    m_count = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_search = new SearchInput(QStringLiteral("搜索功能"), Qt::Key_F);
    // A fixed width, so the header row does not shift as the count text changes.
    m_search->setFixedWidth(210);
    header->addWidget(m_search, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto *chips = new QHBoxLayout();
    chips->setSpacing(6);
    // One chip per category. Its object name holds the category, which follow() compares to mark
    // the selected chip.
    for (const QString &category : ActionDefinition::categories()) {
        auto *chip = new ChoiceChip(ActionLibraryView::shortCategory(category), QString(), false);
        chip->setObjectName(category);
        connect(chip, &QAbstractButton::clicked, this, [this, category] {
            // Clicking the already selected chip leaves the model untouched.
            if (category != m_model.category()) m_model.setCategory(category);
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    m_emptyView = new EmptySearchView(QString());
    // m_empty is the surface around the empty view; it is the part follow() shows or hides.
    m_empty = quickSurface(m_emptyView);
    column->addWidget(m_empty);
    // The other actions are added before the favourites, so they appear above them.
    m_otherGroup = makeGroup(QStringLiteral("更多功能"));
    column->addWidget(m_otherGroup.box);
    m_favoriteGroup = makeGroup(QStringLiteral("已加入常用"));
    column->addWidget(m_favoriteGroup.box);

    // Written only on a real change, so the model's own assignment does not come back as one.
    connect(m_search, &SearchInput::textChanged, this, [this](const QString &text) {
        if (text != m_model.query()) m_model.setQuery(text);
    });
    connect(&model, &AppModel::queryChanged, this, [this] {
        // The field is written only when it differs, so its textChanged handler sees equal text
        // and does not call setQuery again.
        if (m_search->text() != m_model.query()) m_search->setText(m_model.query());
        follow();
    });
    connect(&model, &AppModel::categoryChanged, this, &ActionLibrarySection::follow);
    connect(&model, &AppModel::preferencesAssigned, this, &ActionLibrarySection::follow);
    // Runs after the connection above, so the handler sees the text already equal to the model's
    // query and leaves the model alone.
    m_search->setText(model.query());
    follow();
}

ActionLibrarySection::Group ActionLibrarySection::makeGroup(const QString &title) {
    Group group;
    group.box = new QWidget();
    auto *column = new QVBoxLayout(group.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(2, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(makeText(title, QuickStyle::font(12, QFont::Medium), Tone::secondary));
    group.count = makeText(QString(), QuickStyle::caption(), Tone::secondary);
    header->addWidget(group.count);
    header->addStretch(1);
    column->addLayout(header);
    auto *rows = new QWidget();
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // lay() later reaches this column through card->content()->layout() and casts it to
    // QVBoxLayout, so it has to stay a vertical box.
    group.card = quickSurface(rows);
    column->addWidget(group.card);
    return group;
}

void ActionLibrarySection::follow() {
    const QStringList &favorites = m_model.preferences().favorites;
    const std::vector<ActionDefinition> library = ActionLibraryView::library(m_model.query(), m_model.category(), favorites);
    m_count->setText(itemCount(static_cast<qsizetype>(library.size())));
    // A chip is selected exactly when its object name equals the model's category.
    for (ChoiceChip *chip : std::as_const(m_chips)) chip->setSelected(chip->objectName() == m_model.category());
    setVisiblePlaced(*m_empty, library.empty());
    m_emptyView->setQuery(m_model.query());

    QStringList others;
    QStringList chosen;
    QHash<QString, LibraryRow *> kept;
    for (const ActionDefinition &action : library) {
        const bool favorite = favorites.contains(action.id);
        (favorite ? chosen : others).append(action.id);
        // take() removes each listed id from m_rows, so only unlisted rows remain there
        // afterwards. For example, rows {a,b,c} and a library of {a,c} leave b behind to be
        // deleted.
        LibraryRow *row = m_rows.take(action.id);
        if (!row) row = new LibraryRow(m_model, action);
        // Reused rows get their star updated too, because a row's favourite state can change
        // between calls.
        row->star()->setFavorite(favorite);
        kept.insert(action.id, row);
    }
    // Filtered out: the star or menu that did it may still be on the stack.
    for (LibraryRow *gone : std::as_const(m_rows)) {
        gone->hide();
        gone->deleteLater();
    }
    // From here m_rows holds exactly the listed ids, which lay() depends on when it looks rows up.
    m_rows = kept;
    lay(m_otherGroup, others);
    lay(m_favoriteGroup, chosen);
}

void ActionLibrarySection::lay(Group &group, const QStringList &ids) {
    // The count and the visibility are updated before the early return, so they stay current even
    // when the order has not changed.
    setVisiblePlaced(*group.box, !ids.isEmpty());
    group.count->setText(QString::number(ids.size()));
    // The same ids in the same order leave the card as it is, so the rows do not move.
    if (ids == group.ids) return;
    group.ids = ids;
    auto *rows = static_cast<QVBoxLayout *>(group.card->content()->layout());
    while (QLayoutItem *item = rows->takeAt(0)) delete item;
    for (QWidget *divider : std::as_const(group.dividers)) {
        divider->hide();
        divider->deleteLater();
    }
    group.dividers.clear();
    // n rows get n-1 dividers, one before every row but the first; three rows get two.
    for (qsizetype index = 0; index < ids.size(); ++index) {
        if (index > 0) {
            auto *divider = new Divider(kDividerInset, 0);
            group.dividers.append(divider);
            rows->addWidget(divider);
        }
        // Every id is in m_rows because follow() filled it first, so lay() must run only after
        // m_rows is assigned.
        LibraryRow *row = m_rows.value(ids.at(index));
        rows->addWidget(row);
        showPlaced(*row);
    }
}

} // namespace vantermoor::ui
