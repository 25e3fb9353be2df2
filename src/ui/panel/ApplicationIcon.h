#pragma once

#include <QWidget>

namespace vantermoor::ui {

// The application's icon at `side` points, drawn smoothly: the icon the application was given
// (its bundle's, on a Mac), or, without one, the product's mark: a small boat with a leaf for a
// sail on a rounded green tile. Decorative: not an element of its own for assistive tools.
class ApplicationIcon : public QWidget {
    Q_OBJECT

public:
    explicit ApplicationIcon(int side, QWidget *parent = nullptr);

    // Paints the product's mark in `rect`.
    static void paintMark(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vantermoor::ui
