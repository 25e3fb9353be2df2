/*
 * Builds plain-text labels with a tone, optionally wrapping and selectable, and pads a box
 * layout's column so its items sit in its middle.
 */
#include "ui/components/Text.h"

#include <QBoxLayout>

namespace vantermoor::ui {

QLabel *makeText(const QString &text, const QFont &font, Tone tone, TextOptions options, qreal opacity, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTone(label, tone, opacity);
    if (options.testFlag(TextOption::wraps)) {
        label->setWordWrap(true);
        // Wrapped text asks for the height its lines need at the width it gets.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        // Height-for-width lets a wrapping label take more lines, and so more height, as it
        // narrows; the Minimum vertical policy keeps it from being squeezed below its hint.
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    if (options.testFlag(TextOption::selectable)) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The I-beam cursor shows that the text can be selected.
        label->setCursor(Qt::IBeamCursor);
    }
    return label;
}

void centreVertically(QBoxLayout *column) {
    // The two stretches have equal factors, so spare height is split evenly; items added to the
    // column after this call land below the lower stretch.
    column->insertStretch(0, 1);
    column->addStretch(1);
}

} // namespace vantermoor::ui
