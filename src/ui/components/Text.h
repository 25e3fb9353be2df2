#pragma once

#include "ui/style/QuickStyle.h"

#include <QLabel>

class QBoxLayout;

namespace vantermoor::ui {

// How a text label behaves.
enum class TextOption {
    none = 0,
    // Takes as many lines as it needs at the width it is given; never cut short.
    wraps = 1,
    // The user can select and copy it.
    selectable = 2,
};
Q_DECLARE_FLAGS(TextOptions, TextOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TextOptions)

// A label showing `text` verbatim (never read as markup) in `font` and `tone`.
QLabel *makeText(const QString &text, const QFont &font, Tone tone = Tone::primary, TextOptions options = TextOption::none,
                 qreal opacity = 1.0, QWidget *parent = nullptr);

// Centres the items of a column vertically in the height the column is given, with stretch above
// and below. (Aligning the column itself would give it only its preferred height, which cuts
// wrapped text short.)
void centreVertically(QBoxLayout *column);

} // namespace vantermoor::ui
