#pragma once

#include "ui/components/ChoiceButton.h"

namespace vantermoor::ui {

// A selectable chip for tabs, filters and two-way choices: a 32 pt high rounded button holding an
// icon, a title or both. Selected, it is tinted with the accent colour (title in medium weight);
// otherwise it is a plain surface with a hairline. Its action is the `clicked` signal; clicking
// does not select it: the caller decides what is selected. Assistive tools read the selected
// chip as checked.
class ChoiceChip : public ChoiceButton {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

public:
    ChoiceChip(const QString &title, QString symbol, bool selected, QWidget *parent = nullptr);

    static constexpr int chipHeight = 32;
    static constexpr qreal radius = 8;
    static constexpr qreal spacing = 5;

    QString title() const { return text(); }
    QString symbol() const { return m_symbol; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // The padding on each side: 12 pt beside a title, 10 pt for an icon alone.
    int sidePadding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QString m_symbol;
};

} // namespace vantermoor::ui
