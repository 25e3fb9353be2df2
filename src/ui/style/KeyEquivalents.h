#pragma once

#include <QString>

class QKeySequence;

namespace vantermoor::ui {

// The text a Mac menu shows for a key equivalent: the symbols of its modifiers in the order
// ⌃ ⌥ ⇧ ⌘, then the key, with nothing between them ("⌥⌘H", "⇧⌘Z", "⌘,"). The key is named by its
// symbol where the Mac has one (↩ ⇥ ⌫ ⌦ ⎋ and the arrows), "Space" for the space bar, "F5" for a
// function key, and else by what it types. Qt's Control is the Mac's Command key and its Meta the
// Control key, as Qt maps them on a Mac. The combinations of a sequence are separated by ", ".
QString macKeyEquivalentText(const QKeySequence &sequence);

// The modifier symbols at the start of such a text, and the key after them.
struct KeyEquivalentParts {
    QString modifiers;
    QString key;
};
KeyEquivalentParts splitKeyEquivalent(const QString &text);

} // namespace vantermoor::ui
