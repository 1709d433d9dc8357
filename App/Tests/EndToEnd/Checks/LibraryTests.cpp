// The music folder chosen as a new user does it, from the welcome window through Qt's own file
// dialog, and the library window over it.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "MprisRemote.h"
#include "XInput.h"

#include <QFile>
#include <QProcess>

namespace TavlenEndToEnd {
namespace {

using EndToEndLibrary = EndToEndSession;

TEST_F(EndToEndLibrary, MusicFolderChosenFromTheWelcomeWindowFillsTheLibraryWindow)
{
    EndToEndFixtures::writeMusic(user->musicFolder());
    EndToEndFixtures::firstSkin().writeWsz(user->skinsFolder(), QStringLiteral("first.wsz"));
    launch();
    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }));
    const XWindow welcome = *windowTitled(QStringLiteral("Welcome to Tavlen"));
    // "Choose Music Folder…" by the keyboard: the fourth button in the focus chain after the
    // skins group's three.
    XInput::focus(welcome.id);
    const auto dialogShown = [this] {
        for (const XWindow& window : windows())
            if (window.title != QStringLiteral("Welcome to Tavlen") && !window.title.isEmpty()
                && window.title != QStringLiteral("Tavlen") && window.geometry.width() > 300)
                return true;
        return false;
    };
    for (int tabs = 0; tabs < 8 && !dialogShown(); ++tabs) {
        XInput::key(QStringLiteral("Tab"));
        // Each button of the chain is tried with the space bar only at its own place: the
        // welcome view's fourth button is the music folder's.
        if (tabs == 3)
            XInput::key(QStringLiteral("space"));
    }
    ASSERT_TRUE(waitFor(dialogShown)) << "no folder dialog after \"Choose Music Folder…\"";
    XInput::key(QStringLiteral("ctrl+a"));
    XInput::key(QStringLiteral("BackSpace"));
    QProcess type;
    type.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                                           user->musicFolder()});
    type.waitForFinished(20000);
    XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return !dialogShown(); })) << "the folder dialog did not close";
    EXPECT_TRUE(waitFor([&] {
        QFile defaults(user->configFolder() + QStringLiteral("/defaults.json"));
        return defaults.open(QIODevice::ReadOnly) && defaults.readAll().contains(user->musicFolder().toUtf8());
    })) << "the music folder was not stored";

    keyOnMain(QStringLiteral("ctrl+l"));
    EXPECT_TRUE(waitFor([this] {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Library")) || window.title.contains(QStringLiteral("Library")))
                return true;
        return false;
    })) << "Ctrl+L did not open the library window";
    GTEST_SKIP() << "needs the library window's track list (issue 36)";
}

} // namespace
} // namespace TavlenEndToEnd
