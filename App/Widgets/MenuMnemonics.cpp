#include "Widgets/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QHash>
#include <QSet>

#include <functional>

namespace Tavlen {

namespace {

// One shown character of a menu text and whether the text marks it as the mnemonic.
struct ShownCharacter {
    QChar character;
    bool isMnemonic = false;
};

QList<ShownCharacter> menuMnemonicsParse(const QString& text)
{
    QList<ShownCharacter> shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&') || i + 1 == text.size()) {
            shown.append({c, false});
            continue;
        }
        const QChar next = text.at(++i);
        shown.append({next, next != QLatin1Char('&')});
    }
    return shown;
}

QChar menuMnemonicsKey(QChar c)
{
    return c.toUpper();
}

} // namespace

QString MenuMnemonics::stripped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const ShownCharacter& shown : menuMnemonicsParse(text))
        result.append(shown.character);
    return result;
}

QChar MenuMnemonics::mnemonic(const QString& text)
{
    for (const ShownCharacter& shown : menuMnemonicsParse(text)) {
        if (shown.isMnemonic)
            return menuMnemonicsKey(shown.character);
    }
    return {};
}

QString MenuMnemonics::withMnemonicAt(const QString& text, qsizetype index)
{
    const QList<ShownCharacter> shown = menuMnemonicsParse(text);
    QString result;
    result.reserve(text.size() + 2);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i).character;
        if (i == index)
            result.append(QLatin1Char('&'));
        if (c == QLatin1Char('&'))
            result.append(QLatin1Char('&'));
        result.append(c);
    }
    return result;
}

void MenuMnemonics::assign(const QList<QAction*>& actions)
{
    QSet<QChar> fixed;
    QList<QAction*> without;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QChar key = mnemonic(action->text());
        if (!key.isNull() && !fixed.contains(key))
            fixed.insert(key);
        else
            without.append(action);
    }

    // Each item's letters in the order it prefers them: those that start a word, then the rest.
    QList<QList<QChar>> candidates;
    for (QAction* action : std::as_const(without)) {
        const QString shown = stripped(action->text());
        QList<QChar> keys;
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const QChar c = shown.at(i);
                const bool startsWord = i == 0 || !shown.at(i - 1).isLetterOrNumber();
                const QChar key = menuMnemonicsKey(c);
                if (c.isLetterOrNumber() && startsWord == (pass == 0) && !fixed.contains(key)
                    && !keys.contains(key))
                    keys.append(key);
            }
        }
        candidates.append(keys);
    }

    // Items take their first free letter; an item whose letters are all taken takes one from an
    // earlier item that can move to another of its own (a matching by augmenting paths), so as
    // many items as possible get a letter.
    QHash<QChar, qsizetype> owner;
    QList<QChar> chosen(without.size());
    const std::function<bool(qsizetype, QSet<QChar>&)> place = [&](qsizetype item, QSet<QChar>& visited) {
        for (const QChar key : std::as_const(candidates[item])) {
            if (!owner.contains(key)) {
                owner.insert(key, item);
                chosen[item] = key;
                return true;
            }
        }
        for (const QChar key : std::as_const(candidates[item])) {
            if (visited.contains(key))
                continue;
            visited.insert(key);
            if (place(owner.value(key), visited)) {
                owner.insert(key, item);
                chosen[item] = key;
                return true;
            }
        }
        return false;
    };
    for (qsizetype item = 0; item < without.size(); ++item) {
        QSet<QChar> visited;
        place(item, visited);
    }

    for (qsizetype item = 0; item < without.size(); ++item) {
        QAction* action = without.at(item);
        const QString shown = stripped(action->text());
        qsizetype index = -1;
        if (!chosen.at(item).isNull()) {
            // The letter's first place that starts a word, else its first place.
            for (qsizetype i = 0; i < shown.size(); ++i) {
                if (menuMnemonicsKey(shown.at(i)) != chosen.at(item))
                    continue;
                const bool startsWord = i == 0 || !shown.at(i - 1).isLetterOrNumber();
                if (index < 0)
                    index = i;
                if (startsWord) {
                    index = i;
                    break;
                }
            }
        }
        // No free character: the item keeps no marker rather than one that repeats.
        const QString text = withMnemonicAt(action->text(), index);
        if (text != action->text())
            action->setText(text);
    }
}

void MenuMnemonics::assign(QMenu& menu)
{
    assign(menu.actions());
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu(); submenu && submenu != &menu)
            assign(*submenu);
    }
}

} // namespace Tavlen
