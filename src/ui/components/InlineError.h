#pragma once

#include <QWidget>

class QLabel;

namespace vantermoor::ui {

// The red error line of a sheet: an exclamation mark and the message (12 pt, wrapping,
// selectable). With an empty message it shows nothing and takes no space.
class InlineError : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString message READ message WRITE setMessage)

public:
    explicit InlineError(const QString &message = {}, QWidget *parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString &message);

    QLabel *messageLabel() const { return m_text; }

private:
    QString m_message;
    QLabel *m_text;
};

} // namespace vantermoor::ui
