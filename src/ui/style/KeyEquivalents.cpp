/*
 * Turns a QKeySequence into the text a Mac menu shows for it, and splits such a text into its
 * leading modifier symbols and the key after them. macKeyEquivalentText names each combination of
 * the sequence with combinationText, which writes the modifier symbols in a fixed order and then
 * the name keyName picks for the key. splitKeyEquivalent counts as a modifier only a symbol found
 * in kModifierSymbols.
 */
#include "ui/style/KeyEquivalents.h"

#include <QKeySequence>
#include <QStringList>

namespace vantermoor::ui {

namespace {

// Must hold every symbol combinationText writes, or splitKeyEquivalent leaves that modifier in the
// key part.
const QString kModifierSymbols = QStringLiteral("⌃⌥⇧⌘");

QString keyName(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("↩");
    case Qt::Key_Enter:
        return QStringLiteral("⌤");
    case Qt::Key_Tab:
        return QStringLiteral("⇥");
    case Qt::Key_Backtab:
        return QStringLiteral("⇤");
    case Qt::Key_Backspace:
        return QStringLiteral("⌫");
    case Qt::Key_Delete:
        return QStringLiteral("⌦");
    case Qt::Key_Escape:
        return QStringLiteral("⎋");
    case Qt::Key_Clear:
        return QStringLiteral("⌧");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_PageUp:
        return QStringLiteral("⇞");
    case Qt::Key_PageDown:
        return QStringLiteral("⇟");
    case Qt::Key_Home:
        return QStringLiteral("↖");
    case Qt::Key_End:
        return QStringLiteral("↘");
    default:
        break;
    }
    // Below Qt's own key codes a key is the character it types (letters in upper case).
    if (key < Qt::Key_Escape) {
        const char32_t character = static_cast<char32_t>(key);
        return QString::fromUcs4(&character, 1).toUpper();
    }
    // Function keys and the rest: Qt's portable name ("F5").
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

// Qt's Meta becomes ⌃ and its Control ⌘, and the fixed order of the tests gives ⌃⌥⇧⌘ however the
// modifiers are combined: Control+Alt+H gives "⌥⌘H".
QString combinationText(QKeyCombination combination) {
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::MetaModifier) text += QStringLiteral("⌃");
    if (modifiers & Qt::AltModifier) text += QStringLiteral("⌥");
    if (modifiers & Qt::ShiftModifier) text += QStringLiteral("⇧");
    if (modifiers & Qt::ControlModifier) text += QStringLiteral("⌘");
    return text + keyName(combination.key());
}

} // namespace

QString macKeyEquivalentText(const QKeySequence &sequence) {
    QStringList combinations;
    // An empty sequence has no combinations and gives an empty text.
    for (int index = 0; index < sequence.count(); ++index) combinations << combinationText(sequence[index]);
    return combinations.join(QStringLiteral(", "));
}

KeyEquivalentParts splitKeyEquivalent(const QString &text) {
    // "⇧⌘Z" stops at 2, giving modifiers "⇧⌘" and key "Z"; "⌘," gives key ","; a text with no
    // modifier symbol gives empty modifiers and the whole text as key.
    qsizetype end = 0;
    while (end < text.size() && kModifierSymbols.contains(text.at(end))) ++end;
    return {text.left(end), text.mid(end)};
}

} // namespace vantermoor::ui
