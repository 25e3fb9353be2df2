#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The button bar at the foot of every sheet, under a divider line: the leading views (plain
// rounded buttons at the small size), then, pushed to the right, the cancel button (plain) and the
// primary views (prominent buttons). The whole row is at the regular control size; buttons whose
// caller chose their style keep it.
//
// The bar belongs to the showing of the sheet it is made for (the model's sheetInstance then).
// The cancel button and Escape close that showing. While `blocked`, an operation of the sheet is in
// flight: cancel is disabled, Escape does nothing, and the flag is mirrored into the model's
// sheetClosingBlocked for the bar's showing, so that the close command only beeps: as the bar is
// made, and whenever the flag changes, whether or not its window is on the screen, since the block
// ends with the work. A bar going while it blocks frees its showing. Once another showing has
// replaced the bar's, the model ignores it.
//
// A sheet may name one of its buttons the default button: Return and Enter click it while it is
// enabled, wherever the focus is in the window, and no other button answers them. The bar takes
// Escape, Return and Enter as they reach its window (a focused control that has a use for them,
// a text field, keeps them); its own buttons never take Return as a dialog's buttons would.
class SheetActions : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool blocked READ isBlocked WRITE setBlocked)

public:
    SheetActions(AppModel &model, const QString &cancelTitle, bool blocked = false, const QList<QWidget *> &leading = {},
                 const QList<QWidget *> &primary = {}, QWidget *parent = nullptr);
    ~SheetActions() override;

    bool isBlocked() const { return m_blocked; }
    void setBlocked(bool blocked);

    QPushButton *cancelButton() const { return m_cancel; }
    // The showing of the sheet the bar belongs to.
    quint64 instance() const { return m_instance; }

    // The button Return and Enter click (none: the keys do nothing).
    QAbstractButton *defaultButton() const { return m_default; }
    void setDefaultButton(QAbstractButton *button);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancel();
    void mirrorBlocked();
    // Takes the keys of `window` (none: of no window).
    void watchWindow(QWidget *window);

    QPointer<AppModel> m_model;
    quint64 m_instance;
    bool m_blocked;
    QPushButton *m_cancel;
    QPointer<QAbstractButton> m_default;
    QPointer<QWidget> m_window;
};

} // namespace vantermoor::ui
