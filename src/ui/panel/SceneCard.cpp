/*
 * Shared builders for the scene cards. makeSceneCard returns the card and hands back through its
 * reference argument the column that callers fill; makeCardButton makes the cards' buttons.
 */
#include "ui/panel/SceneCard.h"

#include "ui/components/Surface.h"
#include "ui/style/ButtonStyles.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

Surface *makeSceneCard(QVBoxLayout *&column) {
    auto *inside = new QWidget();
    column = new QVBoxLayout(inside);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    return new Surface(inside, true);
}

QPushButton *makeCardButton(const QString &title) {
    auto *button = new QPushButton(title);
    RoundedActionButtonStyle::apply(button, false);
    setControlSize(button, ControlSize::small);
    button->setAutoDefault(false);
    return button;
}

} // namespace vantermoor::ui
