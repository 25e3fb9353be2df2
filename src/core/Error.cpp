#include "core/Error.h"

#include <cstring>

namespace vantermoor {

Error::Error(QString description) : m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

namespace {

// strerror_r comes in two forms: the XSI one returns a status and fills the buffer, the GNU one
// returns the text (in the buffer or a static string). Overloads pick whichever the C library has.
[[maybe_unused]] const char *errorText(int status, const char *buffer) { return status == 0 ? buffer : nullptr; }
[[maybe_unused]] const char *errorText(const char *text, const char *) { return text; }

} // namespace

QString systemErrorText(int code) {
    char buffer[256] = {};
    const char *text = errorText(::strerror_r(code, buffer, sizeof buffer), buffer);
    if (!text || !*text) return QStringLiteral("Unknown error %1").arg(code);
    return QString::fromLocal8Bit(text);
}

FileError FileError::from(const QString &operation, const QString &path, int code) {
    return FileError(QStringLiteral("%1“%2”失败：%3（%4）").arg(operation, path, systemErrorText(code)).arg(code), code);
}

void FileError::fail(const QString &operation, const QString &path, int code) { throw from(operation, path, code); }

QString userDescription(const std::exception &error) {
    if (const auto *own = dynamic_cast<const Error *>(&error)) {
        return own->description();
    }
    return QString::fromUtf8(error.what());
}

QString userDescription(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return userDescription(e);
    } catch (...) {
        return QStringLiteral("发生未知错误");
    }
}

} // namespace vantermoor
