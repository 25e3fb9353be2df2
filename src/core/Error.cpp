#include "core/Error.h"

#include <cstring>

namespace vantermoor {

Error::Error(QString description) : m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

FileError FileError::from(const QString &operation, const QString &path, int code) {
    return FileError(QStringLiteral("%1“%2”失败：%3（%4）")
                         .arg(operation, path, QString::fromLocal8Bit(std::strerror(code)))
                         .arg(code),
                     code);
}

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
