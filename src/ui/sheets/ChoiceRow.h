#pragma once

#include "ui/components/ChoiceButton.h"

namespace vantermoor::ui {

// One entry of a list the user picks one from (an energy mode, a display mode): its title (13 pt
// medium) over a line of detail (11 pt, secondary, wrapping), then at the trailing end an optional
// caption (11 pt, secondary) and the mark: a filled accent circle with a check on the chosen row,
// an empty secondary circle on the others. The chosen row lies on a faint accent band, rounded or
// filling the row edge to edge. The whole row is the button; a click only asks (the owner chooses),
// and assistive tools read the row as checked while it is chosen. Names are shown verbatim.
class ChoiceRow : public ChoiceButton {
    Q_OBJECT

public:
    // How a list draws its rows.
    struct Look {
        int padding = 12;
        // Between the title and the detail.
        int lineSpacing = 5;
        // Of the empty circle.
        qreal circleOpacity = 0.5;
        // Of the chosen row's band; 0 fills the row edge to edge.
        qreal bandRadius = 8;
    };

    ChoiceRow(const QString &title, const QString &detail, Look look, QWidget *parent = nullptr);

    static constexpr int spacing = 12;

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    QString caption() const { return m_caption; }
    // Shown before the mark; empty shows nothing.
    void setCaption(const QString &caption);
    bool isChosen() const { return isChecked(); }
    void setChosen(bool chosen);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width left to the title and the detail in a row `width` wide.
    qreal textWidth(qreal width) const;
    qreal trailingWidth() const;

    QString m_title;
    QString m_detail;
    QString m_caption;
    Look m_look;
};

} // namespace vantermoor::ui
