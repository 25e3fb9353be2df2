#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace vantermoor {
class AppModel;
struct ActionDefinition;
}

namespace vantermoor::standin {

class StandInSheetPresenter;

// A switch showing the model's last read of a setting: turning it (a click, or an assistive
// tool's toggle) asks for the other value through `turned` and leaves the switch where it is
// until the read-back moves it.
class StandInSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit StandInSwitch(bool on, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

signals:
    void turned(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The panel until its finished view lands: the header with the settings button, the scene card
// and the first three scenes, the favourite actions with their controls, the feedback bar and the
// help button. Its controls carry the accessible names of the finished panel: a switch per toggle
// named by the action, a button per scene named by the scene, "结束并恢复", "尝试恢复" and
// "保留当前" on the scene card. It is rebuilt after every change of the model it shows and reports
// its height plus 1 through resizePanel.
class StandInPanel final : public QWidget {
    Q_OBJECT

public:
    explicit StandInPanel(AppModel &model, QWidget *parent = nullptr);

    StandInSheetPresenter &presenter() const { return *m_presenter; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QString signature() const;
    QWidget *buildContent();
    QWidget *sceneCard();
    QWidget *sceneStrip();
    QWidget *actionRow(const ActionDefinition &action);
    void reportHeight();

    AppModel &m_model;
    StandInSheetPresenter *m_presenter;
    QWidget *m_content = nullptr;
    std::vector<QWidget *> m_parts;
    bool m_rebuildQueued = false;
    QString m_signature;
    double m_reported = -1;
};

} // namespace vantermoor::standin
