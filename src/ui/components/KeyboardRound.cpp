/*
 * Walks a widget tree depth-first, listing its Tab-focusable widgets in layout order. It then
 * chains them pairwise with QWidget::setTabOrder so that Tab follows that list.
 */
#include "ui/components/KeyboardRound.h"

#include <QLayout>
#include <QList>
#include <QWidget>

#include <utility>

namespace vantermoor::ui {

namespace {

// Declared ahead because collect uses it before its definition; it recurses into nested layouts
// itself.
void collectInLayout(QLayout &layout, QList<QWidget *> &placed);

// The widget's controls in the order they stand: itself, what its layout holds, then its other
// children.
void collect(QWidget &widget, QList<QWidget *> &round) {
    if (widget.focusPolicy() & Qt::TabFocus) round.append(&widget);
    QList<QWidget *> placed;
    if (QLayout *layout = widget.layout()) collectInLayout(*layout, placed);
    for (QObject *child : widget.children()) {
        auto *other = qobject_cast<QWidget *>(child);
        // Children that a layout already listed are skipped, so layout items come first and each
        // child appears once.
        if (other && !placed.contains(other)) placed.append(other);
    }
    for (QWidget *child : std::as_const(placed)) {
        // Widgets parented elsewhere and separate windows are not descended into.
        if (child->parentWidget() == &widget && !child->isWindow()) collect(*child, round);
    }
}

void collectInLayout(QLayout &layout, QList<QWidget *> &placed) {
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem *item = layout.itemAt(index);
        if (!item) continue;
        if (QWidget *widget = item->widget()) {
            placed.append(widget);
        } else if (QLayout *inner = item->layout()) {
            collectInLayout(*inner, placed);
        }
    }
}

} // namespace

void orderKeyboardRound(QWidget &root) {
    QList<QWidget *> round;
    collect(root, round);
    // Links consecutive entries: for [a, b, c] it sets a→b, then b→c. With fewer than two entries
    // nothing changes.
    for (qsizetype index = 1; index < round.size(); ++index) QWidget::setTabOrder(round.at(index - 1), round.at(index));
}

} // namespace vantermoor::ui
