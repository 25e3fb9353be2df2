#pragma once

#include <QString>
#include <QUuid>

namespace vantermoor {

// The files of one run of the Do Not Disturb companion shortcut: a fresh folder in the user's
// temporary folder holding the command the shortcut reads ("command.txt") and the answer it
// writes ("state.txt"). The folder is removed with its content when the exchange ends, whichever
// way the run ended.
//
// Nothing another process put there is trusted: the folder must not exist before and is private
// to the user (0700); the command file is created exclusively and never through a link; the
// answer is read only from a regular file that is not a link, and never more than the answer
// can hold.
class DNDExchange {
public:
    // Creates "Vantermoor-DND-" followed by the id in upper case, inside `temporaryFolder`, which
    // must exist. A folder, file or link already at that name fails with FileError and is left
    // alone.
    DNDExchange(const QString &temporaryFolder, const QUuid &id);
    ~DNDExchange();
    DNDExchange(const DNDExchange &) = delete;
    DNDExchange &operator=(const DNDExchange &) = delete;

    const QString &folder() const noexcept { return m_folder; }
    QString commandPath() const;
    QString statePath() const;

    // Writes the command's UTF-8 bytes to a new "command.txt" (mode 0600). Fails with FileError.
    void writeCommand(const QString &command);
    // The text of "state.txt". Fails with the reinstall sentence when the file is missing, is not
    // a regular file, holds more than 4095 bytes or is not valid UTF-8.
    QString readState() const;

private:
    QString m_folder;
};

} // namespace vantermoor
