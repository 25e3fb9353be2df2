/*
 * Builds a note row of a symbol beside wrapping text, both top-aligned so the symbol keeps to the
 * first line. The warning flag, fixed at construction, picks the padding and the symbol tone, and
 * decides whether paintEvent draws a faint rounded orange box behind the row.
 */
#include "ui/components/InfoNote.h"

#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vantermoor::ui {

InfoNote::InfoNote(const QString &text, const QString &symbol, bool warning, QWidget *parent) : QWidget(parent), m_warning(warning) {
    auto *row = new QHBoxLayout(this);
    const int padding = warning ? 12 : 2;
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(9);

    const QFont font = QuickStyle::font(12);
    m_symbol = new SymbolImage(symbol, 12, warning ? Tone::orange : Tone::secondary);
    // The symbol stands beside the first line of text, centred on it.
    m_symbol->setFrame(QSizeF(symbolSide(12), QFontMetricsF(font).height()));
    m_text = makeText(text, font, Tone::secondary, TextOption::wraps | TextOption::selectable);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InfoNote::paintEvent(QPaintEvent *) {
    // A plain note paints nothing of its own, so whatever lies behind it shows through.
    if (!m_warning) return;
    QPainter painter(this);
    fillRounded(painter, rect(), radius, QuickStyle::withOpacity(QuickStyle::orange(palette()), 0.06));
}

} // namespace vantermoor::ui
