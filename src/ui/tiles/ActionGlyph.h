#pragma once

#include "ui/components/SymbolBadge.h"

namespace vantermoor::ui {

// An action's icon badge: its symbol on a 30 pt badge, in accent colours while `active` (the
// action's setting reads on).
class ActionGlyph : public SymbolBadge {
    Q_OBJECT

public:
    ActionGlyph(const QString &symbol, bool active, QWidget *parent = nullptr) : SymbolBadge(symbol, active, side, parent) {}

    static constexpr qreal side = 30;
};

} // namespace vantermoor::ui
