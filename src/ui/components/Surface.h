#pragma once

#include <QPalette>
#include <QWidget>

class QPainter;

namespace vantermoor::ui {

// The card every list, tile and panel sits on: a continuous rounded rectangle of radius 12 filled
// with the surface colour and outlined with a 0.5 pt hairline along its inside edge; in its
// selected form the fill is the accent colour at 7 % and the outline the accent colour at 50 %.
// The card adds no padding and no shadow: it draws behind its content and its outline over it.
class Surface : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

public:
    explicit Surface(QWidget *content = nullptr, bool selected = false, QWidget *parent = nullptr);

    static constexpr qreal radius = 12;
    static constexpr qreal lineWidth = 0.5;
    static QColor fill(const QPalette &palette, bool selected);
    static QColor stroke(const QPalette &palette, bool selected);
    // For widgets that draw their own card.
    static void paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, bool selected);
    static void paintBorder(QPainter &painter, const QRectF &rect, const QPalette &palette, bool selected);

    QWidget *content() const { return m_content; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Outline;
    QWidget *m_content;
    Outline *m_outline;
    bool m_selected;
};

// Puts `view` on a card (`Surface`), in its selected form when `selected`.
Surface *quickSurface(QWidget *view, bool selected = false);

} // namespace vantermoor::ui
