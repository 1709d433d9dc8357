// Keyboard mnemonics of menu items: the letter after a single "&" in an action's text, underlined
// in the menu and typed to pick the item (Alt plus the letter on a menu bar's titles). Every
// menu the program shows gives each item a mnemonic unique within that menu; titles that are
// data (skin names, track names) escape their own "&" as "&&" (MenuTitle), which is not a
// mnemonic. Code that compares titles compares them without the markers (`stripped`).
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;

namespace Tavlen {

struct MenuMnemonics {
    // The text as shown: a single "&" dropped, "&&" read as "&". "&Open…" → "Open…".
    static QString stripped(const QString& text);
    // The mnemonic of a text, upper case; null when it has none.
    static QChar mnemonic(const QString& text);
    // The text with its mnemonic on the shown character at `index` (an index into
    // `stripped(text)`), any other marker dropped.
    static QString withMnemonicAt(const QString& text, qsizetype index);

    // Gives every item of `actions` (separators left out) a mnemonic unique among them: an item
    // keeps the one it has when no earlier item holds it; the others take, in order, the first
    // free letter that starts a word of their title, else the first free letter or digit of it.
    // An item whose characters are all taken takes one from an earlier item that can move to
    // another of its own; an item left with no free character gets none.
    static void assign(const QList<QAction*>& actions);
    // `assign` over the menu's items, then over each submenu's, to any depth.
    static void assign(QMenu& menu);
};

} // namespace Tavlen
