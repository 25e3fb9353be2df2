#pragma once

#include "ui/style/QuickStyle.h"

#include <QLabel>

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

} // namespace vantermoor::ui
