#pragma once

class QWidget;

namespace vantermoor::ui {

// Puts the controls inside `root` in the keyboard's round (the order Tab visits them) in the order
// they stand in its layouts, from the top: each widget's layout items in their layout's order,
// then its children outside any layout. Qt adds a widget at the end of its window's round when the
// widget is made, so a view that makes or replaces parts after it was built calls this before Tab
// moves on (from its focusNextPrevChild). Windows inside (menus, popovers, sheets) keep rounds of
// their own.
void orderKeyboardRound(QWidget &root);

} // namespace vantermoor::ui
