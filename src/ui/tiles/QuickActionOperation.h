#pragma once

#include "core/Catalog.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ChoiceMenuButton;
class IconButton;
class ProgressIndicator;
class Switch;
class UnavailableActionInfo;

// The trailing control of an action, chosen by how the action is offered: a switch for a setting
// read as on or off (its position is the model's last read: a click only asks the model to write),
// "开启勿扰" for Do Not Disturb otherwise, the "不可用" info button for another unreadable setting,
// the choice's pop-up menu (with a play/pause button beside the music menu), a verb button for an
// immediate or reviewed action, or "暂未开放". While the action's operation is in progress it is a
// small spinner instead. Its buttons are plain rounded buttons at the small size, and the whole
// control is disabled while the scene engine works or a scene starts.
//
// It follows the model in place: only a change of form (the spinner coming or going, a first read)
// replaces its control, so a refresh never closes an open menu or popover.
class QuickActionOperation : public QWidget {
    Q_OBJECT

public:
    QuickActionOperation(AppModel &model, ActionDefinition action, bool compact, std::optional<qreal> choiceWidth = std::nullopt,
                         bool shortVerb = false, QWidget *parent = nullptr);

    enum class Form { progress, toggle, focusButton, unavailableInfo, music, choice, verb, notOffered };
    static Form formFor(const AppModel &model, const ActionDefinition &action);

    // The title of the verb button of an action.
    static QString verb(const QString &actionID, bool shortVerb);
    // The width of the choice menu: the music menu leaves room for its play/pause button.
    static qreal menuWidth(ActionChoice choice, bool compact, std::optional<qreal> choiceWidth);
    // Why Do Not Disturb shows "开启勿扰" rather than a switch.
    static QString focusHelp(const AppModel &model);

    // The frame of the spinner.
    static constexpr QSize progressFrame{32, 24};
    static constexpr int verbMinimumWidth = 64;

    const ActionDefinition &action() const { return m_action; }
    Form form() const { return m_form; }
    // The control of the current form; the pieces below are null unless the form has them.
    QWidget *control() const { return m_control; }
    Switch *switchControl() const { return m_switch; }
    QPushButton *button() const { return m_button; }
    ChoiceMenuButton *choiceMenu() const { return m_menu; }
    IconButton *playPause() const { return m_playPause; }
    UnavailableActionInfo *info() const { return m_info; }
    ProgressIndicator *progress() const { return m_progress; }

private:
    void follow();
    void build(Form form);
    void updateControl();

    AppModel &m_model;
    ActionDefinition m_action;
    bool m_compact;
    std::optional<qreal> m_choiceWidth;
    bool m_shortVerb;
    Form m_form = Form::notOffered;
    QPointer<QWidget> m_control;
    // Pieces of the current control (null when the form has none), cleared with it.
    Switch *m_switch = nullptr;
    QPushButton *m_button = nullptr;
    ChoiceMenuButton *m_menu = nullptr;
    IconButton *m_playPause = nullptr;
    UnavailableActionInfo *m_info = nullptr;
    ProgressIndicator *m_progress = nullptr;
};

} // namespace vantermoor::ui
