/*
 * Lays the heading out as one horizontal row: a column of the title and, when given, a wrapping
 * detail takes the stretch, followed by a fixed 8 pt gap and then the trailing views in the order
 * given, each centred vertically.
 */
#include "ui/components/SectionHeading.h"

#include "ui/components/Text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantermoor::ui {

SectionHeading::SectionHeading(const QString &title, const QString &detail, const QList<QWidget *> &trailing, QWidget *parent)
    : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);

    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    m_title = makeText(title, QuickStyle::font(13, QFont::DemiBold));
    column->addWidget(m_title);
    // With an empty detail no label is made and m_detail stays null.
    if (!detail.isEmpty()) {
        m_detail = makeText(detail, QuickStyle::font(11), Tone::secondary, TextOption::wraps);
        column->addWidget(m_detail);
    }
    centreVertically(column);
    // The stretch of 1 lets the text column take the spare width, pushing the trailing views to
    // the end.
    m_row->addLayout(column, 1);
    // The spacer between the text and the trailing views keeps at least the default spacing.
    m_row->addSpacing(8);
    for (QWidget *view : trailing) addTrailing(view);
}

// Views added later go after those given to the constructor, at the far end of the row.
void SectionHeading::addTrailing(QWidget *view) { m_row->addWidget(view, 0, Qt::AlignVCenter); }

} // namespace vantermoor::ui
