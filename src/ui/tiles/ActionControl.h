#pragma once

#include "core/Catalog.h"
#include "ui/components/Surface.h"

class QLabel;
class QMenu;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class LimitedText;
class QuickActionLabel;
class QuickActionOperation;

// The menu of an action's secondary click, belonging to `owner`: the one entry "说明与更多设置…",
// which opens the action's details through the model.
QMenu *makeDetailsMenu(AppModel &model, const ActionDefinition &action, QWidget *owner);

// One action as a tile of the panel, on a card that lights up in the accent form while the
// action's setting reads on. As a list row (`compact`): the label with its status line (none for a
// choice, whose menu shows the value) and the operation control, at least 54 pt high. As a grid
// card, at least 80 pt high and laid out from the top: the label, then a row 32 pt high (the menu
// face's height) with the status caption (in up to two lines) and the operation control at its
// trailing end, or for a choice the menu from the row's leading edge, so that the cards of a grid
// row line up whatever their controls. While the action or the scene engine is busy the whole
// tile waits and fades: name, badge, caption and control. A secondary click opens a menu with the
// one entry "说明与更多设置…", which opens the action's details through the model.
class ActionControl : public Surface {
    Q_OBJECT

public:
    ActionControl(AppModel &model, ActionDefinition action, bool compact, QWidget *parent = nullptr);

    static constexpr int rowMinimumHeight = 54;
    static constexpr int cardMinimumHeight = 80;
    // The grid card's control row: as high as the tallest control, a choice menu's face.
    static constexpr int controlRowHeight = 32;

    const ActionDefinition &action() const { return m_action; }
    bool isCompact() const { return m_compact; }
    QuickActionLabel *label() const { return m_label; }
    QuickActionOperation *operation() const { return m_operation; }
    // The grid card's status caption; null in a list row and for a choice.
    LimitedText *caption() const { return m_caption; }

    // The context menu, made when it is asked for.
    QMenu *contextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void follow();

    AppModel &m_model;
    ActionDefinition m_action;
    bool m_compact;
    QuickActionLabel *m_label;
    QuickActionOperation *m_operation;
    LimitedText *m_caption = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace vantermoor::ui
