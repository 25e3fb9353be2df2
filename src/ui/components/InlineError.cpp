#include "ui/components/InlineError.h"

#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/style/Symbols.h"

#include <QHBoxLayout>

namespace vantermoor::ui {

InlineError::InlineError(const QString &message, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    const QFont font = QuickStyle::font(12);
    auto *symbol = new SymbolImage(QStringLiteral("exclamationmark.circle.fill"), 12, Tone::red);
    // The mark stands beside the first line, centred on it.
    symbol->setFrame(QSizeF(symbolSide(12), QFontMetricsF(font).height()));
    m_text = makeText(QString(), font, Tone::red, TextOption::wraps | TextOption::selectable);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    setMessage(message);
}

void InlineError::setMessage(const QString &message) {
    m_message = message;
    m_text->setText(message);
    if (message.isEmpty()) {
        hide();
    } else if (parentWidget()) {
        if (isHidden()) show();
    } else {
        // Not placed yet: showing it now would open it as a window of its own. Taking back its
        // own hiding lets it show with the sheet it is placed in.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

} // namespace vantermoor::ui
