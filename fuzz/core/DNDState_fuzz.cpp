// The readers of what the Do Not Disturb companion shortcut and the shortcuts tool print: the
// state line (DNDState::parse) and the listing the shortcut's identifier is found in
// (DNDShortcut::identifier). Both read text another program wrote. What they promise:
// - the state line either parses or is refused with VantermoorError and the reinstall
//   sentence; white space around the output never matters; a parsed state is the one its
//   canonical line parses to, and an `other` state carries a trimmed one-line name that is
//   none of the names meaning Do Not Disturb;
// - the listing gives nothing, or the upper-case UUID of a line "<name> (<UUID>)" that is in it,
//   or is refused with VantermoorError and the duplicate sentence; one more such line for the
//   same shortcut makes it a duplicate.

#include "FuzzSupport.h"

#include "core/DNDShortcut.h"
#include "core/Error.h"
#include "core/Json.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace vantermoor;

namespace {

const QString kTag = QStringLiteral("vantermoor-dnd-v1:");
const QString kReinstall = QStringLiteral("勿扰状态未能确认，请重新安装配套快捷指令后重试");
const QString kDuplicate = QStringLiteral("发现重名的勿扰快捷指令，请保留一份后重试");
const QStringList kDoNotDisturbNames{QStringLiteral("勿扰模式"), QStringLiteral("勿擾模式"), QStringLiteral("勿擾"), QStringLiteral("Do Not Disturb")};

// The state, or the refusal's sentence.
std::optional<DNDState> parsed(const QString &output, QString *refusal) {
    try {
        return DNDState::parse(output);
    } catch (const VantermoorError &error) {
        *refusal = error.message();
        return std::nullopt;
    } catch (const std::exception &error) {
        fuzz::broken("DNDState::parse fails only with VantermoorError", QString::fromUtf8(error.what()));
    }
}

void checkStateLine(const QString &output) {
    QString refusal;
    const std::optional<DNDState> state = parsed(output, &refusal);
    if (!state) fuzz::require(refusal == kReinstall, "a refused state line asks to reinstall the shortcut", refusal);

    // The shortcut's output ends in a line break, and surrounding white space never counts.
    QString padded;
    const std::optional<DNDState> same = parsed(QStringLiteral(" \t\n") + output + QStringLiteral("\n  \r\n"), &padded);
    fuzz::require(same == state, "white space around the state line does not matter", output);
    if (!state) return;

    switch (state->kind()) {
    case DNDState::Kind::off:
        fuzz::require(state->name().isEmpty(), "off carries no name");
        fuzz::require(parsed(kTag, &refusal) == state, "off is the tag alone");
        break;
    case DNDState::Kind::on:
        fuzz::require(state->name().isEmpty(), "on carries no name");
        break;
    case DNDState::Kind::other: {
        const QString &name = state->name();
        fuzz::require(!name.isEmpty() && name == name.trimmed() && !name.contains(QLatin1Char('\n')),
                      "another Focus has a trimmed one-line name", name);
        fuzz::require(!kDoNotDisturbNames.contains(name), "a name meaning Do Not Disturb is on, not another Focus", name);
        fuzz::require(output.contains(name), "the name is the one the shortcut printed", name);
        fuzz::require(parsed(kTag + name, &refusal) == state, "another Focus is its canonical line", name);
        break;
    }
    }
}

void checkListing(const QString &listing) {
    const QString prefix = DNDShortcut::name + QStringLiteral(" (");
    std::optional<QString> identifier;
    try {
        identifier = DNDShortcut::identifier(listing);
    } catch (const VantermoorError &error) {
        fuzz::require(error.message() == kDuplicate, "a refused listing names the duplicate", error.message());
        return;
    } catch (const std::exception &error) {
        fuzz::broken("DNDShortcut::identifier fails only with VantermoorError", QString::fromUtf8(error.what()));
    }

    const QString another = prefix + QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e)");
    if (!identifier) {
        // Nothing matched: one companion line more is found, whatever surrounds it.
        const auto added = DNDShortcut::identifier(listing + QLatin1Char('\n') + another);
        fuzz::require(added == QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"), "a companion line is found in any listing");
        return;
    }

    const QString &id = *identifier;
    fuzz::require(json::parseUuid(id).has_value() && id == id.toUpper(), "the identifier is upper-case UUID text", id);
    bool listed = false;
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        listed = listed || line.compare(prefix + id + QLatin1Char(')'), Qt::CaseInsensitive) == 0;
    }
    fuzz::require(listed, "the identifier comes from a companion line of the listing", id);
    try {
        DNDShortcut::identifier(listing + QLatin1Char('\n') + another);
        fuzz::broken("a second companion line makes a duplicate");
    } catch (const VantermoorError &error) {
        fuzz::require(error.message() == kDuplicate, "a second companion line makes a duplicate", error.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The tools print UTF-8; the runner hands their output on as text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkStateLine(text);
    checkListing(text);
    return 0;
}
