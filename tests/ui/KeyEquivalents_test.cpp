// Key equivalents written as a Mac's menus write them.

#include "ui/style/KeyEquivalents.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace vantermoor::ui;

namespace {

// Each case pairs a key sequence with the expected text: modifiers as ⌃⌥⇧⌘ in that order, symbols
// for Return, Backspace, Delete, Escape, Tab, arrows and Page Down, names for Space and F12, a
// non-ASCII letter, two chords joined by a comma and a space, and an empty sequence giving an
// empty string.
TEST(KeyEquivalentsTest, ModifiersComeInTheMacsOrderBeforeTheKeysSymbolOrName) {
    // Qt's Control is the Mac's Command key (⌘), its Meta the Control key (⌃).
    const struct {
        QKeySequence keys;
        // UTF-8 text, turned into a QString with fromUtf8 before the comparison.
        const char *text;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), "⌘,"},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), "⌘Q"},
        {QKeySequence(Qt::CTRL | Qt::Key_1), "⌘1"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), "⌥⌘H"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "⇧⌘Z"},
        {QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F), "⌃⌘F"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_K), "⌃⌥⇧⌘K"},
        {QKeySequence(Qt::ALT | Qt::Key_Space), "⌥Space"},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), "⌘↩"},
        {QKeySequence(Qt::CTRL | Qt::Key_Backspace), "⌘⌫"},
        {QKeySequence(Qt::Key_Delete), "⌦"},
        {QKeySequence(Qt::Key_Escape), "⎋"},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), "⌘⇥"},
        {QKeySequence(Qt::META | Qt::Key_Left), "⌃←"},
        {QKeySequence(Qt::SHIFT | Qt::Key_PageDown), "⇧⇟"},
        {QKeySequence(Qt::SHIFT | Qt::Key_F12), "⇧F12"},
        {QKeySequence(Qt::CTRL | Qt::Key_Eacute), "⌘É"},
        {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C), "⌘K, ⌘C"},
        {QKeySequence(), ""},
    };
    for (const auto &[keys, text] : cases) {
        // The failure message prints the sequence in Qt's portable form, so a failing row of the
        // table can be told apart.
        EXPECT_EQ(macKeyEquivalentText(keys), QString::fromUtf8(text)) << keys.toString(QKeySequence::PortableText).toStdString();
    }
}

} // namespace
