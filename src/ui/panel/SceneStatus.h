#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class LimitedText;
class ProgressIndicator;
class SceneActionProgress;
class Surface;
class SymbolImage;

// The scene in progress, at the top of the panel's content and of the scene library page: the
// status card while the scene engine has a run, then the card of the scene's interactive actions
// (`SceneActionProgress`) while some are left; each follows its own part of the model, so either may
// show without the other. With neither it takes no room at all (its enclosing column shows no gap).
//
// The status card names the running scene with "结束并恢复", or, for a run that still needs
// recovery, offers "保留当前" and "尝试恢复". Ending or recovering starts the model's restore
// within the click and lets it run on; while the engine works or a scene starts, the card shows a
// spinner and the end button waits ("保留当前" never does: the model answers for it).
class SceneStatus : public QWidget {
    Q_OBJECT

public:
    // `spacing` is that of the enclosing column, kept between the two cards.
    explicit SceneStatus(AppModel &model, int spacing = 12, QWidget *parent = nullptr);

    Surface *statusCard() const { return m_card; }
    SceneActionProgress *progressCard() const { return m_progress; }
    LimitedText *title() const { return m_title; }
    QLabel *explanation() const { return m_explanation; }
    SymbolImage *image() const { return m_image; }
    ProgressIndicator *spinner() const { return m_spinner; }
    QPushButton *keepButton() const { return m_keep; }
    QPushButton *endButton() const { return m_end; }

private:
    void follow();

    AppModel &m_model;
    Surface *m_card;
    SymbolImage *m_image;
    LimitedText *m_title;
    ProgressIndicator *m_spinner;
    QLabel *m_explanation;
    QPushButton *m_keep;
    QPushButton *m_end;
    SceneActionProgress *m_progress;
};

} // namespace vantermoor::ui
