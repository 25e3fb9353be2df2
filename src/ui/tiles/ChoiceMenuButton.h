#pragma once

#include "core/Catalog.h"
#include "ui/components/HoverButton.h"

class QMenu;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The pop-up menu of a choice action: its face is the menu label (`SelectionMenuLabel`, compact or
// not) showing the action's status caption, drawn in the quiet style at the width its owner fixes;
// pressing it opens the choice's menu under it, whose entries are made from the model's lists each
// time it opens; once the menu closes the face shows the wash only if the pointer is on it.
// Assistive tools read it as "<name>选择"; its tool tip is "<name>：<status>".
class ChoiceMenuButton : public HoverButton {
    Q_OBJECT

public:
    ChoiceMenuButton(AppModel &model, ActionDefinition action, ActionChoice choice, bool compact, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    ActionChoice choice() const { return m_choice; }
    // The title on the face: the action's status caption now.
    QString title() const { return m_title; }
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    AppModel &m_model;
    ActionDefinition m_action;
    ActionChoice m_choice;
    bool m_compact;
    QString m_title;
    QMenu *m_menu;
};

} // namespace vantermoor::ui
