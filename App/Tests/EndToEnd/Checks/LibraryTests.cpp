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
    // "Choose Music Folder…": the first button of the music folder group, where the welcome
    // view's layout puts it.
    const auto dialogShown = [this] {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Choose your music folder")))
                return true;
        return false;
    };
    XInput::click(welcome.geometry.topLeft() + QPoint(80, 221));
    ASSERT_TRUE(waitFor(dialogShown)) << "no folder dialog after \"Choose Music Folder…\"";
    XInput::key(QStringLiteral("ctrl+a"));
    XInput::key(QStringLiteral("BackSpace"));
    QProcess type;
    type.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                                           user->musicFolder()});
    type.waitForFinished(20000);
    // The first Return may only take the completer's choice.
    XInput::key(QStringLiteral("Return"));
    if (!waitFor([&] { return !dialogShown(); }, 2000))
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
