#pragma once

#include <QSlider>

namespace vantermoor::ui {

// The Mac's horizontal slider over a range of numbers: a thin rounded track, filled with the accent
// colour up to a round white knob. A press on the track moves the knob to the pointer and a drag
// follows it; the arrow keys step it by a hundredth of the range. The value is a double that
// changes only by the user (who is heard through `valueEdited`) or through `setValue`, so a value
// the owner set is read back exactly, whatever the knob's steps. Assistive tools read it as a
// slider named by its accessible name. Disabled, it is drawn at 45 %.
class Slider : public QSlider {
    Q_OBJECT

public:
    Slider(double minimum, double maximum, QWidget *parent = nullptr);

    static constexpr int steps = 1000;
    static constexpr qreal knobDiameter = 16;
    static constexpr qreal trackHeight = 4;

    double value() const { return m_value; }
    // Places the knob without a signal; the value is kept exactly as given, within the range (NaN
    // at its start).
    void setValue(double value);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    // Where the knob is drawn.
    QRectF knobRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The step under a point of the widget.
    int stepAt(qreal x) const;

    double m_minimum;
    double m_maximum;
    double m_value;
};

} // namespace vantermoor::ui
