#pragma once

#include "platform/sim/StateStore.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// The Focus of the simulated Mac and its Shortcuts library, changed by the host (a test, the
// user installing a shortcut) and by the simulated "shortcuts" tool.
namespace vantermoor::platform::sim {

// The name the system gives Do Not Disturb when it reports the active Focus.
inline const QString kDoNotDisturbFocus = QStringLiteral("勿扰模式");

// The active Focus ("focus.mode"): its name, empty when none is on.
QString focusMode(const QJsonObject &state);
// Switches the Focus. When it changes, the system's Do Not Disturb assertions file is replaced by
// a new file (a new inode), as the system rewrites its store on every Focus change.
void setFocusMode(StateStore &store, const QString &mode);
// Another Focus that comes on during the next run of the companion shortcut that switches Do Not
// Disturb, after the switch and before the answer ("focus.comesOnDuringRun"); taking it uses it up.
void setFocusDuringNextRun(QJsonObject &state, const QString &mode);
std::optional<QString> takeFocusDuringRun(QJsonObject &state);
// The system's Do Not Disturb assertions file of the host.
QString assertionsFile(const QString &hostFolder);

// One shortcut of the Shortcuts library ("shortcuts.installed").
struct InstalledShortcut {
    QString name;
    QString identifier;  // upper-case UUID text
};
std::vector<InstalledShortcut> installedShortcuts(const QJsonObject &state);
// Adds a shortcut imported from a shortcut file, under a new identifier. A file whose shortcut
// the library already holds by that name adds nothing.
void importShortcut(QJsonObject &state, const QString &name);

} // namespace vantermoor::platform::sim
