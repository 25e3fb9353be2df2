#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace vantermoor {

// Whole-file operations under the JSON store. Failures are FileError carrying the errno.
namespace file {

// The file's bytes, or nothing when no file exists at the path (ENOENT). Anything else that
// stops us looking at or reading the path (a folder in its way, no permission on a parent)
// is a failure, so that a file we cannot examine is never taken for a missing one.
std::optional<QByteArray> readIfPresent(const QString &path);

// Replaces the file at `path` with `bytes` so that, even after a crash or a power loss, the
// path holds either the old content or the complete new content: missing folders are
// created with mode 0700 (existing ones are left as they are), the bytes go to a temporary
// file beside the target created with mode 0600, are flushed to disk, renamed over the
// target, and the folder is flushed so that the rename itself is durable. The file has mode
// 0600 afterwards whatever mode the previous one had. A failure up to the rename leaves the
// previous file in place and no temporary file behind. After the rename, a folder that its file
// system cannot flush (EINVAL, ENOTSUP) is no failure: the new file is in place either way. Any
// other failure to flush it is reported, with the new file in place, because the file might not
// survive a power loss. Every failure names the file.
void replaceAtomically(const QString &path, const QByteArray &bytes);

// Writes every byte to the descriptor, going on after interrupted and partial writes. Fails with
// FileError naming `path`.
void writeAll(int fd, const QByteArray &bytes, const QString &path);

// Removes the file at `path` and flushes its folder, as replaceAtomically() does, so that the
// removal is durable; nothing happens when there is none. Never removes a folder.
void removeIfPresent(const QString &path);

} // namespace file

// A JSON document holding one record, read and written whole. Nothing is cached: each load
// reads the disk and each save replaces the file. Having no record is a state of its own: a
// missing file loads as nothing, and saving nothing deletes the file.
//
// The record type provides `QJsonObject toJson() const` and
// `static Record fromJson(const QJsonValue &, const QString &path)`.
template <typename Record>
class JSONFile {
public:
    explicit JSONFile(QString url) : m_url(std::move(url)) {}

    // The file's location, fixed at construction.
    const QString &url() const noexcept { return m_url; }

    // The stored record, or nothing when the file does not exist. Fails with the file error
    // or the coding error (an empty file, malformed JSON, a missing key) unchanged.
    std::optional<Record> load() const {
        const std::optional<QByteArray> bytes = file::readIfPresent(m_url);
        if (!bytes) return std::nullopt;
        return Record::fromJson(json::decode(*bytes), QString());
    }

    // Stores the record (pretty-printed, keys sorted at every level), or deletes the file when
    // given nothing. The record is encoded before anything on disk is touched, so a record
    // that cannot be written (a non-finite number) fails without creating or changing a file.
    void save(const std::optional<Record> &record) const {
        if (!record) {
            file::removeIfPresent(m_url);
            return;
        }
        const QByteArray bytes = json::encode(record->toJson());
        file::replaceAtomically(m_url, bytes);
    }

private:
    QString m_url;
};

} // namespace vantermoor
