/*
 * Checks how the companion shortcut's output is parsed into a DNDState, how a shortcut listing is
 * searched for the companion's identifier, and the value semantics of the related error,
 * installation and fingerprint types. Both parsers are strict line matchers: output off the
 * expected shape is refused with a reinstall message, listing lines off the shape are ignored, and
 * a second companion line is refused.
 */
#include "core/DNDShortcut.h"
#include "support/Failure.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

// Expected sentences for output that cannot be parsed and for a listing with two companion lines.
const QString kReinstall = QStringLiteral("勿扰状态未能确认，请重新安装配套快捷指令后重试");
const QString kDuplicate = QStringLiteral("发现重名的勿扰快捷指令，请保留一份后重试");

TEST(DNDStateParse, ReadsTheFocusNameAfterTheTag) {
    const struct {
        QString output;
        DNDState expected;
    } cases[] = {
        {QStringLiteral("vantermoor-dnd-v1:"), DNDState::off()},
        {QStringLiteral("vantermoor-dnd-v1:   \n"), DNDState::off()},
        {QStringLiteral("\n  vantermoor-dnd-v1:  Do Not Disturb  \n"), DNDState::on()},
        {QStringLiteral("vantermoor-dnd-v1:勿扰模式"), DNDState::on()},
        {QStringLiteral("vantermoor-dnd-v1:勿擾模式"), DNDState::on()},
        {QStringLiteral("vantermoor-dnd-v1:勿擾"), DNDState::on()},
        {QStringLiteral("vantermoor-dnd-v1:\t睡眠 "), DNDState::other(QStringLiteral("睡眠"))},
        // The names that mean "on" are exact.
        {QStringLiteral("vantermoor-dnd-v1:do not disturb"), DNDState::other(QStringLiteral("do not disturb"))},
        {QStringLiteral("vantermoor-dnd-v1:勿扰"), DNDState::other(QStringLiteral("勿扰"))},
    };
    // Listed names map to on() only by exact comparison; any other non-empty name becomes
    // other(name), keeping its trimmed text.
    for (const auto &c : cases) {
        EXPECT_EQ(DNDState::parse(c.output), c.expected) << c.output.toStdString();
    }
    EXPECT_NE(DNDState::other(QStringLiteral("工作")), DNDState::other(QStringLiteral("睡眠")));
    EXPECT_NE(DNDState::on(), DNDState::off());
}

TEST(DNDStateParse, RefusesAnythingButOneTaggedLine) {
    // Refused: no tag, the tag in another case, the tag not at the start, and more than one line
    // left after trimming.
    for (const QString &output : {
             QStringLiteral(""),
             QStringLiteral("Do Not Disturb"),
             QStringLiteral("VANTERMOOR-DND-V1:Do Not Disturb"),
             QStringLiteral("vantermoor-dnd-v1:Do Not Disturb\nvantermoor-dnd-v1:"),
             QStringLiteral("vantermoor-dnd-v1:\nDo Not Disturb"),
             QStringLiteral("note vantermoor-dnd-v1:"),
         }) {
        // Every refusal throws the same reinstall message, whatever the shape of the output.
        EXPECT_EQ(failure([&] { DNDState::parse(output); }), kReinstall) << output.toStdString();
    }
}

TEST(DNDShortcutIdentifier, FindsTheOneCompanionLine) {
    // The listing carries the UUID in lowercase, and identifier() returns it uppercased.
    const QString lower = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    const QString upper = lower.toUpper();
    const QString line = QStringLiteral("青禾小舟勿扰开关 (%1)").arg(lower);

    EXPECT_EQ(DNDShortcut::identifier(line), std::optional<QString>(upper));
    // Blank lines and lines under another name are skipped, even when they carry a UUID; the
    // matching line may sit anywhere in the listing.
    EXPECT_EQ(DNDShortcut::identifier(QStringLiteral("Other (%1)\n\n%2\n").arg(upper, line)), std::optional<QString>(upper));

    // Each of these lines fails one test and is ignored.
    for (const QString &ignored : {
             QString(),
             QStringLiteral("青禾小舟勿扰开关 (%1) ").arg(lower),      // text after the parenthesis
             QStringLiteral("青禾小舟勿扰开关 (%1)x").arg(lower),
             QStringLiteral("青禾小舟勿扰开 (%1)").arg(lower),          // name differs in one character
             QStringLiteral("青禾小舟勿扰开关x (%1)").arg(lower),
             QStringLiteral(" 青禾小舟勿扰开关 (%1)").arg(lower),       // lines are not trimmed
             QStringLiteral("青禾小舟勿扰开关 (%1)\r").arg(lower),
             QStringLiteral("青禾小舟勿扰开关(%1)").arg(lower),
             QStringLiteral("青禾小舟勿扰开关 (not-a-uuid)"),
             QStringLiteral("青禾小舟勿扰开关 ({%1})").arg(lower),
             QStringLiteral("青禾小舟勿扰开关 ()"),
         }) {
        // A line must be exactly the name, one space and a bracketed UUID in canonical form, with
        // nothing before, after or inside the brackets beyond that.
        EXPECT_EQ(DNDShortcut::identifier(ignored), std::nullopt) << ignored.toStdString();
    }
}

TEST(DNDShortcutIdentifier, RefusesTwoCompanions) {
    const QString listing = QStringLiteral("青禾小舟勿扰开关 (3F2504E0-4F89-11D3-9A0C-0305E82C3301)\n"
                                           "青禾小舟勿扰开关 (3f2504e0-4f89-11d3-9a0c-0305e82c3302)\n");
    // Two matching lines throw even though their UUIDs differ.
    EXPECT_EQ(failure([&] { DNDShortcut::identifier(listing); }), kDuplicate);
}

TEST(DNDShortcutError, IsItsOwnTypeWithTheSetUpSentence) {
    // Thrown as the derived type and caught as the base Error; the dynamic_cast shows the caught
    // object keeps its type.
    try {
        throw DNDShortcutError::notInstalled();
    } catch (const Error &error) {
        EXPECT_EQ(userDescription(error), QStringLiteral("请先安装配套勿扰快捷指令"));
        EXPECT_NE(dynamic_cast<const DNDShortcutError *>(&error), nullptr);
    }
    // notInstalled() equals a default-constructed error, and equal values hash alike.
    EXPECT_EQ(DNDShortcutError::notInstalled(), DNDShortcutError());
    EXPECT_EQ(qHash(DNDShortcutError::notInstalled()), qHash(DNDShortcutError()));
}

TEST(DNDValues, CompareByCaseAndFields) {
    // A default-constructed installation is checking.
    EXPECT_EQ(DNDInstallation(), DNDInstallation::checking());
    EXPECT_EQ(DNDInstallation::failed(QStringLiteral("a")), DNDInstallation::failed(QStringLiteral("a")));
    EXPECT_NE(DNDInstallation::failed(QStringLiteral("a")), DNDInstallation::failed(QStringLiteral("b")));
    EXPECT_NE(DNDInstallation::missing(), DNDInstallation::installed());

    // A file fingerprint holds four numbers, and changing any one of them breaks equality.
    const auto file = DNDStateFingerprint::file(1, 2, 3, 4);
    EXPECT_TRUE(file.isAvailable());
    EXPECT_FALSE(DNDStateFingerprint::unavailable(2).isAvailable());
    EXPECT_EQ(file, DNDStateFingerprint::file(1, 2, 3, 4));
    EXPECT_NE(file, DNDStateFingerprint::file(1, 2, 3, 5));
    EXPECT_NE(file, DNDStateFingerprint::file(1, 3, 3, 4));
    // An unavailable fingerprint carries one number, which takes part in equality.
    EXPECT_NE(DNDStateFingerprint::unavailable(2), DNDStateFingerprint::unavailable(13));
}

} // namespace
