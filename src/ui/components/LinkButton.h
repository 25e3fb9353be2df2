#pragma once

#include "ui/components/HoverButton.h"

namespace vantermoor::ui {

// The "link" button: its title in the accent colour, with no fill and no border; pressed, the text
// dims. The title is shown verbatim in 13 pt unless the owner sets another font. Reached with Tab,
// it shows the focus ring around its title. Its action is the `clicked` signal.
class LinkButton : public HoverButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // The room around the title, inside the focus ring.
    static constexpr int horizontalPadding = 3;
    static constexpr int verticalPadding = 1;
    static constexpr qreal radius = 4;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
};

} // namespace vantermoor::ui
