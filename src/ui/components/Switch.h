#pragma once

#include "ui/components/HoverButton.h"

#include <QVariantAnimation>

namespace vantermoor::ui {

// The Mac's capsule switch, at the small control size unless its owner sets another on it with
// `setControlSize` (mini 26 × 15, small 32 × 18, regular and large 38 × 22 pt).
//
// It shows the value its owner sets and never its own click: a click, or Space while it has the
// keyboard focus, only asks for the opposite value through `toggleRequested`; the knob moves when
// the owner sets the new value (after reading the setting back, say). Its label is hidden; `name`
// is what assistive tools read, as a checkable control. Disabled, it is drawn at 45 % opacity.
class Switch : public HoverButton {
    Q_OBJECT

public:
    explicit Switch(const QString &name, QWidget *parent = nullptr);

    QString name() const { return accessibleName(); }
    void setName(const QString &name) { setAccessibleName(name); }

    bool isOn() const { return m_on; }
    // Shows `on`; the knob slides there while the switch is on screen, and jumps otherwise.
    void setOn(bool on);

    // The switch's size at a control size.
    static QSize trackSize(ControlSize size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user asked for `wanted` (always the opposite of what the switch shows).
    void toggleRequested(bool wanted);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_on = false;
    // Where the knob is: 0 at the off end, 1 at the on end.
    qreal m_position = 0;
    QVariantAnimation m_slide;
};

} // namespace vantermoor::ui
