/*
 * Placed in Qt's namespace so GoogleTest's lookup finds these overloads and prints QString and
 * QByteArray values quoted.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable Qt strings in GoogleTest messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &value, std::ostream *out) { *out << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray &value, std::ostream *out) { *out << '"' << value.toStdString() << '"'; }
QT_END_NAMESPACE
