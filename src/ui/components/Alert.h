#pragma once

#include <QByteArray>
#include <QDialog>
#include <QFont>
#include <QList>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vantermoor::ui {

// An alert about one window, as the Mac shows it: a small rounded panel at the top centre of the
// window (window-modal: the window waits, nothing else does), the application's icon (64 pt) over
// the title (13 pt semibold) and the message (11 pt), centred and wrapping, and the buttons side by
// side across the panel, which keeps its width whatever it says. Title and message are plain text, never read as markup, so names from the
// user show verbatim. Escape answers with the cancel button, Return with the default one.
//
// Opened with `open()`; `answered` tells which button closed it (the cancel button for Escape). The
// alert deletes itself once closed.
class Alert : public QDialog {
    Q_OBJECT

public:
    enum class Role { normal, cancel, destructive };

    Alert(QWidget &window, const QByteArray &icon, const QString &title, const QString &message);

    static constexpr int panelWidth = 260;
    // The width of the title and the message lines, and the message's font.
    static constexpr int textWidth = panelWidth - 40;
    static QFont messageFont();
    static constexpr qreal radius = 12;
    // The transparent room around the panel that its shadow takes.
    static QMargins shadowMargins();

    // Adds a button after the ones already added; a default button answers Return.
    QPushButton *addButton(const QString &title, Role role, bool isDefault = false);
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QList<QPushButton *> buttons() const { return m_buttons; }

    void reject() override;

signals:
    // The button the alert was closed with.
    void answered(QPushButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void answer(QPushButton *button);

    QWidget *m_window;
    QLabel *m_title;
    QLabel *m_message;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
    QPushButton *m_cancel = nullptr;
    bool m_answered = false;
};

} // namespace vantermoor::ui
