#pragma once

#include "core/Catalog.h"
#include "ui/components/HoverButton.h"
#include "ui/tiles/QuickActionHeading.h"

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The leading part of a tile: the action's heading (`QuickActionHeading`) with `verticalPadding`
// above and below, and the action's detail as its tool tip. For a switchable setting whose last
// read is on or off it is a quiet button that switches the setting through the model's toggle,
// named "关闭…" or "开启…" after what a click does. In every other case (not a switch, not read yet,
// unreadable, a level) it is the heading alone and not interactive. Either way it is disabled, and
// drawn faded, while the action is busy, the scene engine works or a scene starts.
class QuickActionLabel : public HoverButton {
    Q_OBJECT

public:
    QuickActionLabel(AppModel &model, ActionDefinition action, bool showDetail, bool showStatus, qreal verticalPadding, QWidget *parent = nullptr);

    const ActionDefinition &action() const { return m_action; }
    // Whether it switches the setting now.
    bool isInteractive() const { return m_interactive; }
    const QuickActionHeading::Content &content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow();

    AppModel &m_model;
    ActionDefinition m_action;
    bool m_showDetail;
    bool m_showStatus;
    qreal m_verticalPadding;
    QuickActionHeading::Content m_content;
    HeightForWidthMemo m_heights;
    bool m_interactive = false;
};

} // namespace vantermoor::ui
