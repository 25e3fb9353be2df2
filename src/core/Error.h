#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vantermoor {

// Base of every failure the system raises or translates from the platform. Each carries its
// user-facing description: a finished sentence that banners, inline errors and scene problem
// lines show unchanged.
class Error : public std::exception {
public:
    explicit Error(QString description);

    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// The program's own failures: one case, a complete Chinese sentence for the user.
class VantermoorError : public Error {
public:
    explicit VantermoorError(QString message) : Error(std::move(message)) {}

    const QString &message() const noexcept { return description(); }
    friend bool operator==(const VantermoorError &a, const VantermoorError &b) {
        return a.message() == b.message();
    }
};

// A failure of the file system, carrying the operation's errno.
class FileError : public Error {
public:
    FileError(QString description, int code) : Error(std::move(description)), m_code(code) {}
    // Builds the description from the failed operation, the path and the errno.
    static FileError from(const QString &operation, const QString &path, int code);
    // Throws FileError::from(operation, path, code).
    [[noreturn]] static void fail(const QString &operation, const QString &path, int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Work that stopped because it was cancelled (the application began to quit); what it did
// before stays done.
class CancellationError : public Error {
public:
    CancellationError() : Error(QStringLiteral("操作已取消")) {}
};

// The system's text for an errno value. Safe on any thread, unlike strerror().
QString systemErrorText(int code);

// The user-facing description of any failure: the sentence of our own errors, the message
// of anything else thrown.
QString userDescription(const std::exception &error);
QString userDescription(const std::exception_ptr &error);

} // namespace vantermoor
