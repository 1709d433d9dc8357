#include "Widgets/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QSet>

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
    QSet<QChar> taken;
    QList<QAction*> without;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QChar key = mnemonic(action->text());
        if (!key.isNull() && !taken.contains(key))
            taken.insert(key);
        else
            without.append(action);
    }
    for (QAction* action : std::as_const(without)) {
        const QString shown = stripped(action->text());
        qsizetype chosen = -1;
        // First the letters that start a word, then any letter or digit.
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const QChar c = shown.at(i);
                if (!c.isLetterOrNumber() || taken.contains(menuMnemonicsKey(c)))
                    continue;
                const bool startsWord = i == 0 || !shown.at(i - 1).isLetterOrNumber();
                if (pass == 0 && !startsWord)
                    continue;
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            // No free character: the item keeps no marker rather than one that repeats.
            if (!mnemonic(action->text()).isNull())
                action->setText(withMnemonicAt(action->text(), -1));
            continue;
        }
        taken.insert(menuMnemonicsKey(shown.at(chosen)));
        action->setText(withMnemonicAt(action->text(), chosen));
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
