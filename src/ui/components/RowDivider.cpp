/*
 * Hands the 16 pt inset constant to the Divider base.
 */
#include "ui/components/RowDivider.h"

namespace vantermoor::ui {

RowDivider::RowDivider(QWidget *parent) : Divider(inset, parent) {}

} // namespace vantermoor::ui
