// Menu mnemonics: the text as shown, the letters given to a menu's items (unique within the menu,
// a letter that starts a word first, an item's own letter kept when it is free, "&&" left a
// literal ampersand), and every menu getting its letters as it opens.
#include "Widgets/MenuMnemonics.h"
#include "Widgets/MenuMnemonicsWatcher.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lists a menu's item texts in order, with "-" for a separator, so that expected lists can be
// written in the same form as the titles given to the menu.
QStringList menuMnemonicsTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// Each row checks both helpers on one raw text. For example, "Save P&laylist…" shows as "Save
// Playlist…" and its mnemonic is the upper-case 'L'. A lone trailing '&' stays literal and yields
// no mnemonic.
TEST(MenuMnemonics, TheShownTextDropsTheMarkerAndKeepsADoubledAmpersand)
{
    const struct {
        const char* id;
        const char* text;
        const char* shown;
        QChar mnemonic;
    } cases[] = {
        {"plain", "Open…", "Open…", QChar()},
        {"marked", "&Open…", "Open…", QLatin1Char('O')},
        {"inside", "Save P&laylist…", "Save Playlist…", QLatin1Char('L')},
        {"escaped", "Bass && Treble", "Bass & Treble", QChar()},
        {"escaped and marked", "Bass && &Treble", "Bass & Treble", QLatin1Char('T')},
        {"trailing ampersand", "Rock &", "Rock &", QChar()},
        {"empty", "", "", QChar()},
    };
    for (const auto& row : cases) {
        // Names the failing row in gtest's output.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Tavlen::MenuMnemonics::stripped(QString::fromUtf8(row.text)), QString::fromUtf8(row.shown));
        EXPECT_EQ(Tavlen::MenuMnemonics::mnemonic(QString::fromUtf8(row.text)), row.mnemonic);
    }
}

TEST(MenuMnemonics, EveryItemGetsALetterUniqueWithinItsMenu)
{
    const struct {
        const char* id;
        QStringList titles;
        QStringList expected;
    } cases[] = {
        {"first letters", {"File", "Playback", "Help"}, {"&File", "&Playback", "&Help"}},
        {"a taken first letter moves to the next word", {"Play", "Previous Track"}, {"&Play", "Previous &Track"}},
        {"then to any letter", {"Stop", "Shuffle", "Skins"}, {"&Stop", "S&huffle", "S&kins"}},
        {"case does not make two letters", {"open", "Options"}, {"&open", "O&ptions"}},
        {"an item's own letter is kept", {"Play", "&Previous"}, {"P&lay", "&Previous"}},
        {"a repeated own letter goes to the later item", {"&Play", "&Pause"}, {"&Play", "P&ause"}},
        {"an escaped ampersand stays", {"Bass && Treble"}, {"&Bass && Treble"}},
        {"digits count", {"1x", "2x"}, {"&1x", "&2x"}},
        {"an earlier item moves for a later one with no other letter", {"Play", "P"}, {"P&lay", "&P"}},
        {"no free character leaves none", {"A", "a", "&A"}, {"A", "a", "&A"}},
        {"separators are skipped", {"Open", "-", "Other"}, {"&Open", "-", "O&ther"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        // A fresh menu for each row, so letters taken by one row never reach the next.
        QMenu menu;
        for (const QString& title : row.titles) {
            // "-" becomes a separator, matching how menuMnemonicsTexts writes one back.
            if (title == QStringLiteral("-"))
                menu.addSeparator();
            else
                menu.addAction(title);
        }
        // Letters are given once, to the whole menu.
        Tavlen::MenuMnemonics::assign(menu);
        EXPECT_EQ(menuMnemonicsTexts(menu), row.expected);
    }
}

// A submenu's title takes its letter among its parent's items, and the submenu's items take theirs
// apart from it. "Play" takes P in the top menu, so "Playlists" gets l. Inside it, "Play" takes P
// again and "Pick" falls to i. The deepest menu's "Pause" is free to take P.
TEST(MenuMnemonics, SubmenusGetTheirOwnLettersAndTheirTitleOneOfTheParents)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Play"));
    QMenu* skins = menu.addMenu(QStringLiteral("Playlists"));
    skins->addAction(QStringLiteral("Play"));
    QMenu* deeper = skins->addMenu(QStringLiteral("Pick"));
    deeper->addAction(QStringLiteral("Pause"));
    Tavlen::MenuMnemonics::assign(menu);
    EXPECT_EQ(menuMnemonicsTexts(menu), QStringList({"&Play", "P&laylists"}));
    EXPECT_EQ(menuMnemonicsTexts(*skins), QStringList({"&Play", "P&ick"}));
    EXPECT_EQ(menuMnemonicsTexts(*deeper), QStringList({"&Pause"}));
}

TEST(MenuMnemonics, AMenuBuiltWithoutLettersGetsThemAsItOpens)
{
    // The watcher is alive before the menu opens, so the popup below is what gives the letters.
    Tavlen::MenuMnemonicsWatcher watcher;
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Sort List"));
    menu->addAction(QStringLiteral("Select All"));
    // Items whose titles change as the menu is about to show get letters all the same.
    QAction* late = menu->addAction(QStringLiteral("Pending"));
    // "Sort List" takes S, and "Select All" moves to the A that starts its second word. The
    // renamed item gets h, which shows it was lettered after the aboutToShow handler ran.
    QObject::connect(menu.get(), &QMenu::aboutToShow, late, [late] { late->setText(QStringLiteral("Shuffle")); });
    menu->popup(QPoint(0, 0));
    EXPECT_EQ(menuMnemonicsTexts(*menu), QStringList({"&Sort List", "Select &All", "S&huffle"}));
    // Closes the popup before the menu is destroyed.
    menu->close();
}
