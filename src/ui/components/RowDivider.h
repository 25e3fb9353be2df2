#pragma once

#include "ui/components/Divider.h"

namespace vantermoor::ui {

// The separator between rows: the standard divider line, inset 16 pt on the left and on the
// right (the inset of the rows' text).
class RowDivider : public Divider {
    Q_OBJECT

public:
    static constexpr int inset = 16;

    explicit RowDivider(QWidget *parent = nullptr);
};

} // namespace vantermoor::ui
