#pragma once

#include "core/Catalog.h"
#include "ui/components/HoverButton.h"

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
class ReadState;
}

namespace vantermoor::ui {

class Popover;

// In place of a switch whose setting gives no on/off value: the small button "不可用" with an info
// symbol, whose tool tip is the reason. Pressing it opens a popover (and pressing again closes it)
// with the action's name, the reason, and "权限与兼容…", which closes the popover and then shows
// the settings window's permissions page. The reason follows the model: the reading's failure, "读取中…"
// while loading, "已就绪" for a level, "正在读取状态…" before the first read.
class UnavailableActionInfo : public HoverButton {
    Q_OBJECT

public:
    UnavailableActionInfo(AppModel &model, ActionDefinition action, QWidget *parent = nullptr);

    // The reason shown for the action's setting as the model has it now.
    static QString reason(const AppModel &model, const ActionDefinition &action);
    // The reason for a setting read so far: its failure, "读取中…", or "已就绪" for a value.
    static QString reason(const ReadState &state);

    // Whether the popover is open.
    bool isShowing() const;
    // The popover and its parts, made when first wanted (a page holds many of these buttons, and
    // few are ever pressed).
    Popover *popover();
    QLabel *reasonLabel();
    QPushButton *permissionsButton();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void flip();
    void makePopover();

    AppModel &m_model;
    ActionDefinition m_action;
    Popover *m_popover = nullptr;
    QLabel *m_reason = nullptr;
    QPushButton *m_permissions = nullptr;
};

} // namespace vantermoor::ui
