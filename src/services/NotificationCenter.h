#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace vantermoor {

// The process's notifications, by name, each with an optional object. Posting delivers to every
// observer at once, on the posting thread; the services post and observe on the main thread.
class NotificationCenter final : public QObject {
    Q_OBJECT

public:
    // The one centre of the process.
    static NotificationCenter &defaultCenter();

    void post(const QString &name, const QVariant &object = QVariant());

signals:
    // Observers connect with a context object, which ends the observation when it is destroyed.
    void posted(const QString &name, const QVariant &object);

private:
    NotificationCenter() = default;
};

namespace notification {

// Posted with true when a shortcut recording starts and with false when it ends; global
// shortcuts stay unregistered in between, so that the combination pressed reaches the recorder.
inline const QString kShortcutRecordingChanged = QStringLiteral("VantermoorShortcutRecordingChanged");

} // namespace notification

} // namespace vantermoor
