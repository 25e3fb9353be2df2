/*
 * Lays widgets out in rows of equal cells whose column count follows the available width. One
 * routine, arrange, does both the measuring and the placing: heightForWidth and minimumSize call
 * it with apply false to learn the height, and setGeometry calls it with apply true to move the
 * items. The layout owns its QLayoutItems in m_items, in insertion order, and every pass skips
 * items that report empty, such as those of hidden widgets.
 */
#include "ui/components/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumCellWidth, int horizontalGap, int verticalGap, QWidget *parent)
    : QLayout(parent), m_minimumCellWidth(minimumCellWidth), m_horizontalGap(horizontalGap), m_verticalGap(verticalGap) {
    setContentsMargins(0, 0, 0, 0);
}

// Deletes only the layout items this layout owns; the widgets they wrap stay with their parent.
AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

// Adding one gap to the width accounts for the last cell having none after it. For example, width
// 500, minimum 150 and gap 10 give 510 / 160 = 3 columns; width 100 gives 0, which max raises to
// 1.
int AdaptiveGridLayout::columns(int width, int minimumCellWidth, int gap) {
    return std::max(1, (width + gap) / (minimumCellWidth + gap));
}

void AdaptiveGridLayout::setWidgets(const QList<QWidget *> &widgets) {
    // An equal list returns early, so the layout is neither rebuilt nor invalidated.
    if (this->widgets() == widgets) return;
    while (QLayoutItem *item = takeAt(0)) delete item;
    for (QWidget *widget : widgets) addWidget(widget);
}

QList<QWidget *> AdaptiveGridLayout::widgets() const {
    QList<QWidget *> widgets;
    for (QLayoutItem *item : m_items) {
        if (QWidget *widget = item->widget()) widgets.append(widget);
    }
    return widgets;
}

void AdaptiveGridLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }

QLayoutItem *AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Measures only, at the width less the side margins; the zero height of the rect is not read.
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize AdaptiveGridLayout::sizeHint() const { return minimumSize(); }

// The width is at least the minimum cell width and the widest shown item's minimum, so one column
// always fits. The height is then measured at that width.
QSize AdaptiveGridLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    int width = m_minimumCellWidth;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty()) width = std::max(width, item->minimumSize().width());
    }
    width += margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

void AdaptiveGridLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const {
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty()) shown.append(item);
    }
    if (shown.isEmpty()) return 0;
    const int columns = columnsAt(rect.width());
    // For example, width 501, 3 columns and gap 10 give a cell of 160.33. The edges round to 0,
    // 170 and 341, and the widths to 160, 161 and 160, so the last cell ends exactly at 501.
    const double cell = std::max(0.0, (rect.width() - (columns - 1) * m_horizontalGap) / static_cast<double>(columns));
    // Cell edges rounded once, so the gaps stay even and the last cell ends at the trailing edge.
    const auto edge = [&](int column) { return static_cast<int>(std::lround(column * (cell + m_horizontalGap))); };
    const auto cellWidth = [&](int column) { return static_cast<int>(std::lround(column * (cell + m_horizontalGap) + cell)) - edge(column); };

    int y = rect.top();
    for (qsizetype first = 0; first < shown.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(first + columns, shown.size());
        int height = 0;
        for (qsizetype index = first; index < last; ++index) {
            QLayoutItem *item = shown.at(index);
            const int width = cellWidth(static_cast<int>(index - first));
            // Wrapped text asks for its lines at the cell's width; its minimum would be its lines at
            // the narrowest width.
            const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width)
                                                         : std::max(item->sizeHint().height(), item->minimumSize().height());
            // The row takes the height of its tallest cell.
            height = std::max(height, wanted);
        }
        if (apply) {
            for (qsizetype index = first; index < last; ++index) {
                const int column = static_cast<int>(index - first);
                shown.at(index)->setGeometry(QRect(rect.left() + edge(column), y, cellWidth(column), height));
            }
        }
        y += height + m_verticalGap;
    }
    // Removes the gap added after the last row. For example, rows of 40 and 60 with gap 12 give
    // 112.
    return y - m_verticalGap - rect.top();
}

} // namespace vantermoor::ui
