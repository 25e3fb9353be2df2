#pragma once

#include <QLayout>
#include <QList>

namespace vantermoor::ui {

// A grid of as many equal columns as fit: at width W, max(1, ⌊(W + gap) / (minimum + gap)⌋)
// columns whose cells share the row's width, `horizontalGap` apart; the rows `verticalGap` apart,
// each as tall as its tallest cell at the cell width, every cell of the row given that height (a
// cell of a fixed height is centred in it).
// Items fill the rows from the leading edge in their order; hidden widgets take no cell. Its height
// follows its width (height-for-width), so wrapped text in a cell gets the lines it needs.
class AdaptiveGridLayout : public QLayout {
    Q_OBJECT

public:
    AdaptiveGridLayout(int minimumCellWidth, int horizontalGap, int verticalGap, QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    // The number of columns at `width`.
    static int columns(int width, int minimumCellWidth, int gap);
    int columnsAt(int width) const { return columns(width, m_minimumCellWidth, m_horizontalGap); }

    // Lays exactly these widgets out in this order, keeping the ones already in it (nothing is
    // deleted: widgets no longer listed stay with their parent, for their owner to dispose of).
    void setWidgets(const QList<QWidget *> &widgets);
    QList<QWidget *> widgets() const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (when `apply`) and returns the height they take.
    int arrange(const QRect &rect, bool apply) const;

    int m_minimumCellWidth;
    int m_horizontalGap;
    int m_verticalGap;
    QList<QLayoutItem *> m_items;
};

} // namespace vantermoor::ui
