#pragma once

#include "ui/style/ButtonStyles.h"

#include <QBasicTimer>
#include <QWidget>

namespace vantermoor::ui {

// The Mac's small indeterminate spinner: twelve spokes fading round a circle, turning a step at a
// time, once a second. It is 16 pt (small) unless its owner sets another control size on it (mini
// 10 pt, regular and large 32 pt). It turns only while it is on screen; a still frame (for
// screenshots and tests) holds it at its first step.
class ProgressIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ProgressIndicator(QWidget *parent = nullptr);

    static constexpr int spokes = 12;
    static constexpr int stepMilliseconds = 1000 / spokes;

    static int side(ControlSize size);

    // Holds the spinner at its first step, or lets it turn again.
    void setStillFrame(bool still);
    bool isStillFrame() const { return m_still; }
    // Whether it is turning now: shown, and not held still.
    bool isAnimating() const { return m_timer.isActive(); }
    // The spoke drawn strongest, 0 to 11.
    int step() const { return m_step; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void updateTimer();

    QBasicTimer m_timer;
    int m_step = 0;
    bool m_still = false;
};

} // namespace vantermoor::ui
