/*
 * Parses what the shortcuts tool and the companion shortcut print. identifier finds the single
 * listing line carrying the shortcut's name. DNDState::parse maps the tagged output line to off,
 * on or another Focus.
 */
#include "core/DNDShortcut.h"

#include "core/Json.h"

#include <array>

namespace vantermoor {

namespace {

const QString kTag = QStringLiteral("vantermoor-dnd-v1:");

// Focus names the shortcut reports for Do Not Disturb itself, in the languages it may run in.
const std::array<QString, 4> kDoNotDisturbNames = {
    QStringLiteral("勿扰模式"),
    QStringLiteral("勿擾模式"),
    QStringLiteral("勿擾"),
    QStringLiteral("Do Not Disturb"),
};

} // namespace

// A line matches only if it is exactly the name, " (", a text that parseUuid accepts, and ")".
// Lines whose inner text is not a UUID are skipped. A second valid match throws instead of
// choosing one.
std::optional<QString> DNDShortcut::identifier(const QString &listing) {
    const QString prefix = name + QStringLiteral(" (");
    const QChar suffix = QLatin1Char(')');
    std::optional<QString> found;
    const auto lines = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.startsWith(prefix) || !line.endsWith(suffix)) continue;
        const auto uuid = json::parseUuid(line.mid(prefix.size(), line.size() - prefix.size() - 1));
        if (!uuid) continue;
        if (found) {
            throw VantermoorError(QStringLiteral("发现重名的勿扰快捷指令，请保留一份后重试"));
        }
        found = json::uuidText(*uuid);
    }
    return found;
}

// The trimmed output must be one line that starts with the tag. "vantermoor-dnd-v1:" alone gives
// off. A name matching one of kDoNotDisturbNames exactly gives on. Any other name gives other with
// that name.
DNDState DNDState::parse(const QString &output) {
    const QString line = output.trimmed();
    if (!line.startsWith(kTag) || line.contains(QLatin1Char('\n'))) {
        throw VantermoorError(QStringLiteral("勿扰状态未能确认，请重新安装配套快捷指令后重试"));
    }
    QString focus = line.mid(kTag.size()).trimmed();
    if (focus.isEmpty()) return off();
    for (const QString &doNotDisturb : kDoNotDisturbNames) {
        if (focus == doNotDisturb) return on();
    }
    return other(std::move(focus));
}

// The message does not depend on the code.
DNDShortcutError::DNDShortcutError(Code code)
    : Error(QStringLiteral("请先安装配套勿扰快捷指令")), m_code(code) {}

} // namespace vantermoor
