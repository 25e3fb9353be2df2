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
    if (!detail.isEmpty()) {
        m_detail = makeText(detail, QuickStyle::font(12), Tone::secondary, TextOption::wraps);
        column->addWidget(m_detail);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
}

} // namespace vantermoor::ui
