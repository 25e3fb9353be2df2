#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ActionGlyph;
class LimitedText;
class QuickActionOperation;

// The running scene's interactive actions, one at a time ("scene-interactive-progress"): the
// scene's name and the counter "<n> / <total>" (in digits of equal advance), the current action
// with its own live control (the same as its tile's, disabled while screen cleaning runs), what
// the scene expects of it, and "取消后续" and "下一项" (or "完成操作列表" on the last), both
// waiting while anything else is in progress or a sheet is open. Shown only while the queue has a
// current action of the catalogue.
//
// `SceneStatus` holds it and tells it to follow the model; it follows nothing on its own.
class SceneActionProgress : public QWidget {
    Q_OBJECT

public:
    explicit SceneActionProgress(AppModel &model, QWidget *parent = nullptr);

    LimitedText *title() const { return m_title; }
    QLabel *counter() const { return m_counter; }
    QLabel *actionName() const { return m_name; }
    QLabel *instruction() const { return m_instruction; }
    QuickActionOperation *operation() const { return m_operation; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *nextButton() const { return m_next; }

    // Shows the queue's current action as the model has it now.
    void follow();

private:
    void skip();

    AppModel &m_model;
    LimitedText *m_title;
    QLabel *m_counter;
    ActionGlyph *m_glyph;
    QLabel *m_name;
    QWidget *m_operationHolder;
    QuickActionOperation *m_operation = nullptr;
    QString m_operationID;
    QLabel *m_instruction;
    QWidget *m_buttons;
    QPushButton *m_skip;
    QPushButton *m_next;
};

} // namespace vantermoor::ui
