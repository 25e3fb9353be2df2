#pragma once

#include "ui/components/HoverButton.h"

namespace vantermoor::ui {

// A 30 × 30 pt button showing a system symbol (13 pt) in the quiet style, with `label` as its
// tooltip and its name for assistive tools. Its action is the `clicked` signal.
class IconButton : public HoverButton {
    Q_OBJECT

public:
    IconButton(QString symbol, const QString &label, QWidget *parent = nullptr);

    static constexpr int side = 30;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QString label() const { return toolTip(); }
    void setLabel(const QString &label);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

} // namespace vantermoor::ui
