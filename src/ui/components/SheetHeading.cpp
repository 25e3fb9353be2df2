/*
 * Builds a sheet's header, a badge beside a title over an explanation, where the stretch at the
 * column's foot keeps the text at the top and the explanation's line shows only while its text is
 * non-empty.
 */
#include "ui/components/SheetHeading.h"

#include "ui/components/SymbolBadge.h"
#include "ui/components/Text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantermoor::ui {

SheetHeading::SheetHeading(const QString &title, const QString &symbol, const QString &detail, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(12);
    m_badge = new SymbolBadge(symbol, false, 36);
    row->addWidget(m_badge, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setSpacing(6);
    m_title = makeText(title, QuickStyle::font(18, QFont::DemiBold));
    column->addWidget(m_title);
    // Made even for an empty explanation, so that setDetail can fill and show it later.
    m_detail = makeText(detail, QuickStyle::font(12), Tone::secondary, TextOption::wraps);
    column->addWidget(m_detail);
    // Once it has its parent: shown without one, it would be a window of its own.
    m_detail->setVisible(!detail.isEmpty());
    column->addStretch(1);
    row->addLayout(column, 1);
}

void SheetHeading::setTitle(const QString &title) { m_title->setText(title); }

void SheetHeading::setSymbol(const QString &symbol) { m_badge->setSymbol(symbol); }

void SheetHeading::setDetail(const QString &detail) {
    m_detail->setText(detail);
    // The same rule as in the constructor: empty text hides the line.
    m_detail->setVisible(!detail.isEmpty());
}

} // namespace vantermoor::ui
