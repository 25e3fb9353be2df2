/*
 * Builds the settings sidebar: the application header, the page list and the version footer.
 * SettingsPageList fills a QStandardItemModel with a section header followed by that section's
 * pages, twice, and paints each row through Delegate; headers are inert, while page rows hold
 * their id, symbol and optional badge in custom roles. showPage selects a row with m_showing set,
 * so selectionChanged stays silent; a selection made by the user emits pageChosen with the row's
 * id, and a selection left empty emits deselected. The sidebar sets the "buttons" badge from the
 * model's favourites when built and on each preferencesAssigned, and writes the version text again
 * each time it shows.
 */
#include "ui/settings/SettingsSidebar.h"

#include "app/AppMetadata.h"
#include "app/model/AppModel.h"
#include "ui/components/ApplicationIcon.h"
#include "ui/components/Text.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// Where a row's content starts: the selection bar's inset, then its own padding.
constexpr qreal kSelectionInset = 10;
// 10 of selection inset plus 8 of padding inside the bar.
constexpr qreal kContentInset = 18;
// Corner radius of the selection bar.
constexpr qreal kSelectionRadius = 5;
// The first header has no section above it to keep apart, so it is 12 pt shorter than later ones.
constexpr int kFirstHeaderHeight = 28;
// A later section's header also keeps the sections apart.
constexpr int kHeaderHeight = 40;

// The header role is what the delegate uses to pick its drawing and what indexOf uses to skip the
// row.
QStandardItem *headerItem(const QString &title) {
    auto *item = new QStandardItem(title);
    item->setData(true, SettingsPageList::headerRole);
    // Neither chosen nor reached with the arrow keys.
    item->setFlags(Qt::NoItemFlags);
    return item;
}

// The title is the row's display text; id and symbol go into their own roles, and the title also
// serves as the accessible text.
QStandardItem *pageItem(const SettingsPage &page) {
    auto *item = new QStandardItem(page.title);
    item->setData(page.id, SettingsPageList::idRole);
    item->setData(page.symbol, SettingsPageList::symbolRole);
    item->setData(page.title, Qt::AccessibleTextRole);
    // Selectable but not editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

class SettingsPageList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(SettingsPageList &list) : QStyledItemDelegate(&list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The constructor always puts a header at row 0, so only that header takes the shorter
        // height.
        if (index.data(headerRole).toBool()) return QSize(option.rect.width(), index.row() == 0 ? kFirstHeaderHeight : kHeaderHeight);
        // 6 pt above and below the 13 pt title.
        const int content = QFontMetrics(QuickStyle::font(13)).height() + 12;
        return QSize(option.rect.width(), std::max(rowMinimumHeight, content));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Colours come from the list's own palette, not from the option's.
        const QPalette &palette = m_list.palette();
        const QRectF row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.data(headerRole).toBool()) {
            painter->setFont(QuickStyle::font(11, QFont::DemiBold));
            painter->setPen(QuickStyle::secondary(palette));
            // Text sits at the bottom, 6 pt above the row's edge, so the extra height of a later
            // header falls above it as the gap between sections.
            painter->drawText(QRectF(row.left() + kContentInset, row.top(), row.width() - 2 * kContentInset, row.height() - 6),
                              Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, index.data().toString());
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        // The accent fill and white text appear only while the list has focus in the active
        // window; otherwise the selection is drawn in the quieter colour.
        const bool emphasized = selected && m_list.selectionEmphasized();
        if (selected) {
            // The bar is inset 10 pt on each side and 1 pt at the top and bottom.
            fillRounded(*painter, row.adjusted(kSelectionInset, 1, -kSelectionInset, -1), kSelectionRadius,
                        emphasized ? QuickStyle::accent(palette) : QuickStyle::unemphasizedSelection(palette));
        }
        const QColor text = emphasized ? QColor(Qt::white) : QuickStyle::primary(palette);
        // 204 of 255 is 80 % opaque white for the symbol and the badge on the accent.
        const QColor quiet = emphasized ? QColor(255, 255, 255, 204) : QuickStyle::secondary(palette);

        // The symbol centred in its box, then the title, then the count at the trailing end.
        const qreal glyph = symbolSide(13);
        const qreal boxLeft = row.left() + kContentInset;
        // The glyph is centred horizontally within a symbolBox-wide box and vertically on the
        // row's centre.
        paintSymbol(*painter, QRectF(boxLeft + (symbolBox - glyph) / 2, row.center().y() - glyph / 2, glyph, glyph),
                    index.data(symbolRole).toString(), emphasized ? text : quiet);
        // The title starts 7 pt after the symbol's box.
        const qreal titleLeft = boxLeft + symbolBox + 7;
        qreal titleRight = row.right() - kContentInset;
        const QString badge = index.data(badgeRole).toString();
        // With no badge the title runs to the trailing inset; with one, the title ends 8 pt before
        // the badge's measured width.
        if (!badge.isEmpty()) {
            const QFont font = QuickStyle::font(11);
            const qreal width = QFontMetricsF(font).horizontalAdvance(badge);
            painter->setFont(font);
            painter->setPen(quiet);
            painter->drawText(QRectF(titleRight - width, row.top(), width, row.height()), Qt::AlignRight | Qt::AlignVCenter, badge);
            titleRight -= width + 8;
        }
        const QFont font = QuickStyle::font(13);
        painter->setFont(font);
        painter->setPen(text);
        // Clamped at zero so a row too narrow for the badge yields an empty title rect, not a
        // negative width.
        const QRectF title(titleLeft, row.top(), std::max<qreal>(0, titleRight - titleLeft), row.height());
        // Shown verbatim: no mnemonic, no markup.
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetricsF(font).elidedText(index.data().toString(), Qt::ElideRight, title.width()));
        painter->restore();
    }

private:
    SettingsPageList &m_list;
};

// Row order: the workspace header, the workspace pages, the preferences header, then the
// preference pages.
SettingsPageList::SettingsPageList(const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings, QWidget *parent)
    : QListView(parent), m_rows(new QStandardItemModel(this)) {
    m_rows->appendRow(headerItem(QStringLiteral("工作空间")));
    for (const SettingsPage &page : workspace) m_rows->appendRow(pageItem(page));
    m_rows->appendRow(headerItem(QStringLiteral("偏好设置")));
    for (const SettingsPage &page : settings) m_rows->appendRow(pageItem(page));
    setModel(m_rows);
    setItemDelegate(new Delegate(*this));
    setAccessibleName(QStringLiteral("设置页面"));
    setFrameShape(QFrame::NoFrame);
    // At most one row is selected at a time.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No separate focus rectangle; focus shows through the emphasized selection.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The sidebar's material shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void SettingsPageList::showPage(const QString &id) {
    // Marks the selection change as programmatic, so following the model's page never turns back
    // into a choice.
    m_showing = true;
    const QModelIndex index = indexOf(id);
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        // An id with no page row leaves the list with nothing selected.
        selectionModel()->clearSelection();
    }
    m_showing = false;
}

QString SettingsPageList::selectedPage() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Empty when nothing is selected.
    return selected.isEmpty() ? QString() : selected.first().data(idRole).toString();
}

QModelIndex SettingsPageList::indexOf(const QString &id) const {
    // Linear scan that skips headers; the first page row with the id wins.
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const QModelIndex index = m_rows->index(row, 0);
        if (!index.data(headerRole).toBool() && index.data(idRole).toString() == id) return index;
    }
    return {};
}

void SettingsPageList::setBadge(const QString &id, int count) {
    const QModelIndex index = indexOf(id);
    // An id without a page row gets no badge.
    if (!index.isValid()) return;
    m_rows->setData(index, QString::number(count), badgeRole);
    // The count also goes to the accessible description, so it is announced as well as drawn.
    m_rows->setData(index, QString::number(count), Qt::AccessibleDescriptionRole);
}

// An unknown id gives an invalid index and therefore an empty string.
QString SettingsPageList::badge(const QString &id) const { return indexOf(id).data(badgeRole).toString(); }

// The delegate reads this on every paint, so the focus and activation events below repaint the
// viewport.
bool SettingsPageList::selectionEmphasized() const { return hasFocus() && isActiveWindow(); }

void SettingsPageList::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    QListView::selectionChanged(selected, deselected);
    // Selections made by showPage emit nothing.
    if (m_showing) return;
    if (!selected.isEmpty()) {
        // The first newly selected index's id is the chosen page.
        emit pageChosen(selected.indexes().first().data(idRole).toString());
    } else if (selectionModel()->selectedIndexes().isEmpty()) {
        emit this->deselected();
    }
}

void SettingsPageList::focusInEvent(QFocusEvent *event) {
    QListView::focusInEvent(event);
    // Emphasis depends on focus, so the selection is redrawn.
    viewport()->update();
}

void SettingsPageList::focusOutEvent(QFocusEvent *event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

void SettingsPageList::changeEvent(QEvent *event) {
    QListView::changeEvent(event);
    // Emphasis also depends on the window being active.
    if (event->type() == QEvent::ActivationChange) viewport()->update();
}

SettingsSidebar::SettingsSidebar(AppModel &model, const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings,
                                 QWidget *parent)
    : QWidget(parent), m_model(model) {
    // The sidebar keeps sidebarWidth whatever the window's size.
    setFixedWidth(sidebarWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(18, 20, 18, 15);
    header->setSpacing(10);
    m_icon = new ApplicationIcon(model.host().application().icon(), 32);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout();
    names->setSpacing(3);
    names->addWidget(makeText(QStringLiteral("青禾小舟"), QuickStyle::font(14, QFont::DemiBold)));
    names->addWidget(makeText(QStringLiteral("Mac 快捷工具"), QuickStyle::font(11), Tone::secondary));
    header->addLayout(names);
    header->addStretch(1);
    column->addLayout(header);

    // The list takes all the height left between the header and the footer.
    m_list = new SettingsPageList(workspace, settings);
    column->addWidget(m_list, 1);

    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(18, 18, 18, 18);
    m_version = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    footer->addWidget(m_version);
    footer->addStretch(1);
    column->addLayout(footer);

    connect(&model, &AppModel::preferencesAssigned, this, &SettingsSidebar::followFavorites);
    // Sets the badge once now; later assignments update it through the connection above.
    followFavorites();
    m_version->setText(QStringLiteral("版本 ") + AppMetadata::version(model.host().bundle()));
}

void SettingsSidebar::followFavorites() {
    // Only the favourites the catalogue knows count.
    m_list->setBadge(QStringLiteral("buttons"), static_cast<int>(m_model.favorites().size()));
}

void SettingsSidebar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The version is read again on each show, not only when built.
    m_version->setText(QStringLiteral("版本 ") + AppMetadata::version(m_model.host().bundle()));
}

void SettingsSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The list and its viewport draw no background of their own, so this fill is what shows behind
    // the rows.
    painter.fillRect(rect(), QuickStyle::sidebar(palette()));
}

} // namespace vantermoor::ui
