#include "services/DNDExchange.h"

#include "core/Error.h"
#include "core/JSONFile.h"
#include "core/Json.h"
#include "core/Scoped.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantermoor {

namespace {

// The longest answer the shortcut may give; a longer file is not an answer.
constexpr qsizetype kStateLimit = 4095;

[[noreturn]] void unconfirmed() {
    throw VantermoorError(QStringLiteral("勿扰状态未能确认，请重新安装配套快捷指令后重试"));
}

} // namespace

DNDExchange::DNDExchange(const QString &temporaryFolder, const QUuid &id)
    : m_folder(temporaryFolder + QStringLiteral("/Vantermoor-DND-") + json::uuidText(id)) {
    // mkdir creates nothing on the way and refuses anything already at the name (a link
    // included), so the folder is ours alone from the start.
    if (::mkdir(QFile::encodeName(m_folder).constData(), 0700) != 0) FileError::fail(QStringLiteral("创建文件夹"), m_folder, errno);
}

DNDExchange::~DNDExchange() {
    // Links inside are removed, never followed. A failure leaves the folder behind, which
    // nothing reads again.
    QDir(m_folder).removeRecursively();
}

QString DNDExchange::commandPath() const { return m_folder + QStringLiteral("/command.txt"); }

QString DNDExchange::statePath() const { return m_folder + QStringLiteral("/state.txt"); }

void DNDExchange::writeCommand(const QString &command) {
    const QString path = commandPath();
    UniqueFd file(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) FileError::fail(QStringLiteral("创建"), path, errno);
    file::writeAll(file.get(), command.toUtf8(), path);
    if (file.close() != 0) FileError::fail(QStringLiteral("写入"), path, errno);
}

QString DNDExchange::readState() const {
    // Not following a link, and not waiting on a pipe someone put in the file's place.
    const UniqueFd file(::open(QFile::encodeName(statePath()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) unconfirmed();
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) unconfirmed();

    // One byte more than an answer may hold tells a file that is too long, without reading it.
    QByteArray bytes(kStateLimit + 1, Qt::Uninitialized);
    qsizetype length = 0;
    while (length < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + length, static_cast<size_t>(bytes.size() - length));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) unconfirmed();
        if (count == 0) break;
        length += count;
    }
    if (length > kStateLimit) unconfirmed();
    bytes.truncate(length);

    // Stateless: a sequence cut off at the end is an error, not a state kept for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) unconfirmed();
    return text;
}

} // namespace vantermoor
