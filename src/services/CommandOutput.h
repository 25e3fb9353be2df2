#pragma once

// What the command runner keeps of a tool's output and the sentence it makes of a failure:
// plain functions of bytes, text and status, apart from the supervision of the child.

#include <QByteArray>
#include <QString>

namespace vantermoor::CommandRunner {

// The most output a run keeps (1 MiB); the rest is read and dropped.
inline constexpr qsizetype kKeptOutputBytes = 1'048'576;

// Appends to `kept` as much of the chunk as still fits under kKeptOutputBytes. The buffer grows
// as usual but never past the cap, so that its memory stays bounded too.
void keepOutput(QByteArray &kept, const char *chunk, qsizetype size);

// Decodes UTF-8, replacing each ill-formed sequence (each maximal subpart of one, as Unicode
// recommends) by one U+FFFD. A sequence cut off at the end is replaced too, not dropped; a byte
// order mark is kept as the character it is.
QString decodeUtf8(const QByteArray &bytes);

// What a run gives of its kept output: decoded, trimmed of Unicode white space at both ends.
QString outputText(const QByteArray &kept);

// The sentence for a tool that ended with a status other than 0, from its output text: the
// automation sentence when the text names a refused Apple event ("-1743", "Not authorized"),
// else the first 1200 user-perceived characters of the text, else "操作未完成或已超时（status）".
QString failureMessage(const QString &output, int status);

} // namespace vantermoor::CommandRunner
