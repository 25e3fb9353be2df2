#pragma once

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLineEdit;
class QShortcut;

namespace vantermoor::ui {

class SymbolImage;

// The search field: a magnifying glass, a borderless single-line field showing `prompt` as its
// placeholder, and, while there is text, a clear button. The field is 32 pt high on a rounded
// surface whose outline turns into a 1.5 pt accent ring while the field has the keyboard focus.
//
// Given a key, Command and that key anywhere in the window move the focus into the field.
class SearchInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    SearchInput(const QString &prompt, std::optional<Qt::Key> command = std::nullopt, QWidget *parent = nullptr);

    static constexpr int fieldHeight = 32;
    static constexpr qreal radius = 7;

    QString text() const;
    void setText(const QString &text);
    // Whether the field holds the keyboard focus.
    bool isFocused() const { return m_focused; }
    void focusField();

    QString prompt() const { return m_prompt; }
    QLineEdit *field() const { return m_field; }
    // The clear button; hidden while the text is empty.
    QAbstractButton *clearButton() const { return m_clear; }
    // The shortcut that moves the focus into the field; null without a key.
    QShortcut *shortcut() const { return m_shortcut; }

signals:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ClearButton;
    QString m_prompt;
    SymbolImage *m_glass;
    QLineEdit *m_field;
    QAbstractButton *m_clear;
    QShortcut *m_shortcut = nullptr;
    bool m_focused = false;
};

} // namespace vantermoor::ui
