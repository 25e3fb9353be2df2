/*
 * Builds the panel's empty state as a centred column of symbol, title and message, all made blank
 * and then filled by setQuery, so the constructor and every later query take the same path.
 */
#include "ui/panel/EmptySearchView.h"

#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantermoor::ui {

EmptySearchView::EmptySearchView(const QString &query, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(10);
    m_image = new SymbolImage(QString(), 28, Tone::secondary);
    column->addWidget(m_image, 0, Qt::AlignHCenter);
    m_title = makeText(QString(), QuickStyle::font(14, QFont::DemiBold));
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_message = makeText(QString(), QuickStyle::font(12), Tone::secondary);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    setQuery(query);
}

void EmptySearchView::setQuery(const QString &query) {
    // No trimming: a query of one space counts as a search and shows the magnifying glass with the
    // no-results texts, not the no-favourites ones.
    const bool none = query.isEmpty();
    m_image->setSymbol(none ? QStringLiteral("square.grid.2x2") : QStringLiteral("magnifyingglass"));
    m_title->setText(none ? QStringLiteral("还没有常用按钮") : QStringLiteral("没有找到相关功能"));
    m_message->setText(none ? QStringLiteral("在按钮管理中添加常用功能。") : QStringLiteral("试试其他名称或关键词。"));
}

} // namespace vantermoor::ui
