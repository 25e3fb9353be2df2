/*
 * Creates the frameless tool window and reports its loss of activation through resignedKey.
 */
#include "shell/QuickPanel.h"

#include <QEvent>

namespace vantermoor {

QuickPanel::QuickPanel(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void QuickPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Fires only on losing activation, and only when a callback is set.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && resignedKey) resignedKey();
}

} // namespace vantermoor
