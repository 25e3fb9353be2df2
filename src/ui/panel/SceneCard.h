#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;

namespace vantermoor::ui {

class Surface;

// What the two scene cards share: a card in its accent form holding a column (spacing 10, padding
// 12), and their buttons, plain rounded buttons at the small size.
Surface *makeSceneCard(QVBoxLayout *&column);
QPushButton *makeCardButton(const QString &title);

} // namespace vantermoor::ui
