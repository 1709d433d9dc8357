// The music folder chosen as a new user does it, from the welcome window through Qt's own file
// dialog, and the library window over it.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "MprisRemote.h"
#include "XInput.h"


#include <QColor>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace TavlenEndToEnd {
namespace {

// Sound well above silence.
constexpr double libraryTestsLoud = 0.05;

// The library window is drawn by Qt's own style: a selected row is filled with the palette's
// highlight, the only saturated colour of its lists (text, frames and the artwork placeholder are
// grey). The columns are found from the window's width: the sidebar on the left at its usual
// width, the content and detail columns sharing the rest. A list that is still loading shows a
// progress bar in its middle and takes no focus: a key meant for it waits until its rows show.
class EndToEndLibrary : public EndToEndSession {
protected:
    static constexpr int sidebarWidth = 160;

    std::optional<XWindow> libraryWindow() const
    {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Library")) && !isSettingsWindow(window))
                return window;
        return std::nullopt;
    }

    // The column's left and right edges in window pixels: 0 the sidebar, 1 the content, 2 the detail.
    static QPair<int, int> column(const XWindow& window, int index)
    {
        const int rest = (window.geometry.width() - sidebarWidth) / 2;
        if (index == 0)
            return {0, sidebarWidth - 10};
        const int left = sidebarWidth + (index - 1) * rest;
        return {left + 10, left + rest - 10};
    }

    static bool isSelectionColour(QRgb pixel)
    {
        const QColor colour(pixel);
        return colour.hsvSaturation() > 100 && colour.value() > 80;
    }

    // The rows of pixels of the column drawn as the selected row, as a rectangle in window pixels
    // (the longest run of pixel rows of which a good part is in the selection colour: the row's
    // text and artwork cover the rest).
    static std::optional<QRect> selectedRow(const QImage& image, QPair<int, int> columnEdges)
    {
        const auto [left, right] = columnEdges;
        std::optional<QRect> best;
        int runStart = -1;
        for (int y = 0; y <= image.height(); ++y) {
            int selected = 0;
            if (y < image.height())
                for (int x = left; x < right; ++x)
                    selected += isSelectionColour(image.pixel(x, y)) ? 1 : 0;
            const bool inRun = y < image.height() && selected * 10 >= (right - left) * 3;
            if (inRun && runStart < 0)
                runStart = y;
            if (!inRun && runStart >= 0) {
                if (y - runStart >= 10 && (!best || y - runStart > best->height()))
                    best = QRect(left, runStart, right - left, y - runStart);
                runStart = -1;
            }
        }
        return best;
    }

    std::optional<QRect> selectedRowOf(int columnIndex) const
    {
        const std::optional<XWindow> window = libraryWindow();
        if (!window)
            return std::nullopt;
        return selectedRow(shot(*window), column(*window, columnIndex));
    }

    // The lines of text the column shows from `top` to `bottom` (window pixels): runs of pixel
    // rows with dark pixels in them. Text is dark; the rows' backgrounds, frames, artwork
    // placeholders and progress bars are lighter.
    int textLinesOf(int columnIndex, int top, int bottom) const
    {
        const std::optional<XWindow> window = libraryWindow();
        if (!window)
            return 0;
        const QImage image = shot(*window);
        const auto [left, right] = column(*window, columnIndex);
        int lines = 0;
        bool inLine = false;
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
            int dark = 0;
            for (int x = left; x < right; ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            const bool text = dark >= 2;
            lines += text && !inLine ? 1 : 0;
            inLine = text;
        }
        return lines;
    }

    // The content column's list (artists or albums) shows its first row, level with the sidebar's
    // first row.
    bool firstRowListed(int listsTop) const { return textLinesOf(1, listsTop - 10, listsTop + 40) > 0; }

    // The detail column lists the album's tracks below its title, heading and summary (at least a
    // line of text each); while they load it shows the title and a progress bar.
    bool tracksListed(int listsTop) const
    {
        return textLinesOf(2, listsTop, listsTop + 250) >= 3 + int(EndToEndFixtures::titles().size());
    }

    // The banner offering to find Music Assistant servers shows below the content column's list
    // (a user who prefers Music Assistant and reaches no server sees it); its button is the next
    // Tab stop after the list.
    bool discoveryBannerShown(const XWindow& library) const
    {
        const int bottom = library.geometry.height();
        return textLinesOf(1, bottom - 60, bottom) > 0;
    }

    void clickLibrary(QPoint windowPixel)
    {
        const std::optional<XWindow> window = libraryWindow();
        ASSERT_TRUE(window.has_value());
        ASSERT_TRUE(clickOn(*window, windowPixel));
    }

    // Ctrl+L on the main window; the library window it opens (nothing, with the failure reported,
    // when none opens).
    std::optional<XWindow> openLibraryWithTheKeys()
    {
        keyOnMain(QStringLiteral("ctrl+l"));
        if (!waitFor([this] { return libraryWindow().has_value(); })) {
            ADD_FAILURE() << "Ctrl+L opened no library window";
            return std::nullopt;
        }
        return libraryWindow();
    }

    // A returning user who chose the fixtures' music folder: the library window opened with
    // Ctrl+L, on Artists with the folder's artist listed and the keyboard on the window. Once the
    // artists are in (the content column's first row shows its name), Tab lands on the list, not
    // past it. Answers the window and the top of its lists; nothing (with the failure reported)
    // when a step does not take.
    struct ListedLibrary {
        XWindow window;
        int listsTop = 0;
    };
    std::optional<ListedLibrary> openListedLibrary()
    {
        EndToEndFixtures::writeMusic(user->musicFolder());
        writeReturningUser({{QStringLiteral("LibraryFolderPath"), user->musicFolder()}});
        launch();
        const std::optional<XWindow> library = openLibraryWithTheKeys();
        if (!library)
            return std::nullopt;
        std::optional<QRect> artists;
        if (!waitFor([&] { return (artists = selectedRowOf(0)).has_value(); })) {
            ADD_FAILURE() << "the sidebar shows no selected section";
            return std::nullopt;
        }
        if (!waitFor([&] { return firstRowListed(artists->top()); })) {
            ADD_FAILURE() << "the artists list shows no artist";
            return std::nullopt;
        }
        if (!waitForKeyboard(*library)) {
            ADD_FAILURE() << "the library window did not get the keyboard";
            return std::nullopt;
        }
        return ListedLibrary{*library, artists->top()};
    }

    // Albums in the sidebar (the row below Artists, the section the window opens on), then the
    // fixture's one album, the content column's first row, selected by a click. Answers the album's
    // row and the top of the lists, in window pixels; nothing (with the failure reported) when a
    // step does not take.
    struct SelectedAlbum {
        QRect row;
        int listsTop = 0;
    };
    std::optional<SelectedAlbum> selectTheAlbum(const XWindow& library)
    {
        std::optional<QRect> artists;
        if (!waitFor([&] { return (artists = selectedRowOf(0)).has_value(); })) {
            ADD_FAILURE() << "the library window's sidebar shows no selected section";
            return std::nullopt;
        }
        clickLibrary(QPoint(artists->center().x(), artists->center().y() + artists->height()));
        if (!waitFor([&] {
                const std::optional<QRect> now = selectedRowOf(0);
                return now && now->top() >= artists->bottom();
            })) {
            ADD_FAILURE() << "a click on the sidebar's second row did not select Albums";
            return std::nullopt;
        }
        if (!waitFor([&] { return firstRowListed(artists->top()); })) {
            ADD_FAILURE() << "the albums list shows no album";
            return std::nullopt;
        }
        const QPair<int, int> content = column(library, 1);
        clickLibrary(QPoint((content.first + content.second) / 2, artists->top() + 12));
        std::optional<QRect> album;
        if (!waitFor([&] { return (album = selectedRowOf(1)).has_value(); })) {
            ADD_FAILURE() << "the albums list shows no album to select";
            return std::nullopt;
        }
        return SelectedAlbum{*album, artists->top()};
    }
};

TEST_F(EndToEndLibrary, MusicFolderChosenFromTheWelcomeWindowFillsTheLibraryWindow)
{
    EndToEndFixtures::writeMusic(user->musicFolder());
    EndToEndFixtures::firstSkin().writeWsz(user->skinsFolder(), QStringLiteral("first.wsz"));
    launch();
    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }));
    const XWindow welcome = *windowTitled(QStringLiteral("Welcome to Tavlen"));
    // "Choose Music Folder…": the first button of the music folder group, where the welcome
    // view's layout puts it.
    const auto dialog = [this]() -> std::optional<XWindow> {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Choose your music folder")))
                return window;
        return std::nullopt;
    };
    const auto dialogShown = [&] { return dialog().has_value(); };
    ASSERT_TRUE(clickOn(welcome, QPoint(80, 221)));
    ASSERT_TRUE(waitFor(dialogShown)) << "no folder dialog after \"Choose Music Folder…\"";
    // Typed into whatever has the keyboard, once the dialog has taken it.
    ASSERT_TRUE(waitForKeyboard(*dialog())) << "the folder dialog did not take the keyboard";
    XInput::key(QStringLiteral("ctrl+a"));
    XInput::key(QStringLiteral("BackSpace"));
    XInput::type(user->musicFolder());
    // The first Return may only take the completer's choice: once the player has handled it, a
    // dialog still open takes a second.
    XInput::key(QStringLiteral("Return"));
    settlePlayer();
    if (dialogShown())
        XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return !dialogShown(); })) << "the folder dialog did not close";
    EXPECT_TRUE(waitFor([&] {
        QFile defaults(user->configFolder() + QStringLiteral("/defaults.json"));
        return defaults.open(QIODevice::ReadOnly) && defaults.readAll().contains(user->musicFolder().toUtf8());
    })) << "the music folder was not stored";

    const std::optional<XWindow> opened = openLibraryWithTheKeys();
    ASSERT_TRUE(opened.has_value());
    const XWindow library = *opened;
    keep(QStringLiteral("library-opened"), shot(library));

    // Selecting the album lists its tracks.
    const std::optional<SelectedAlbum> album = selectTheAlbum(library);
    keep(QStringLiteral("album-selected"), shot(library));
    ASSERT_TRUE(album.has_value());
    const int listsTop = album->listsTop;

    // The tracks sit below the album's heading in the detail column. A person clicks down the
    // column until a track shows selected (once more from the top while the list is still
    // loading), then selects them all with Ctrl+A: the selection then starts at the first track.
    const QPair<int, int> detail = column(library, 2);
    const int detailX = (detail.first + detail.second) / 2;
    std::optional<QRect> track;
    EXPECT_TRUE(waitFor([&] {
        for (int y = listsTop + 6; !track && y < library.geometry.height() - 8; y += 8) {
            clickLibrary(QPoint(detailX, y));
            waitFor([&] { return (track = selectedRowOf(2)).has_value(); }, 1000);
        }
        return track.has_value();
    }, 4 * patience)) << "no track of the album could be selected";
    keep(QStringLiteral("track-selected"), shot(library));
    ASSERT_TRUE(track.has_value());
    const int rowHeight = track->height();
    ASSERT_TRUE(focusOn(library));
    XInput::key(QStringLiteral("ctrl+a"));
    std::optional<QRect> allTracks;
    EXPECT_TRUE(waitFor([&] {
        allTracks = selectedRowOf(2);
        return allTracks && allTracks->height() >= 3 * rowHeight - 2;
    })) << "Ctrl+A did not select the album's tracks";
    keep(QStringLiteral("tracks-selected"), shot(library));
    ASSERT_TRUE(allTracks.has_value());
    const QPoint firstTrack(detailX, allTracks->top() + rowHeight / 2);

    ASSERT_TRUE(doubleClickOn(library, firstTrack));
    EXPECT_TRUE(waitFor([] { return MprisRemote::playbackStatus() == QStringLiteral("Playing"); }))
        << "a double-click on the first track did not play it: " << MprisRemote::playbackStatus().toStdString();
    EXPECT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles().constFirst(); }))
        << "the double-clicked track is not the one playing: " << MprisRemote::title().toStdString();
    if (sound->isRecording()) {
        double lastRms = -1;
        EXPECT_TRUE(waitFor([&] {
            const std::optional<double> rms = sound->nextRms(200);
            lastRms = rms.value_or(-1);
            return rms && *rms > libraryTestsLoud;
        })) << "the sink's monitor carries no sound: RMS " << lastRms;
    }
}

TEST_F(EndToEndLibrary, ShiftF10AndTheMenuKeyOpenTheSelectedRowsMenuAtTheRow)
{
    // A user who chose the music folder on an earlier day: no welcome window this time.
    EndToEndFixtures::writeMusic(user->musicFolder());
    writeReturningUser({{QStringLiteral("LibraryFolderPath"), user->musicFolder()}});
    launch();
    const std::optional<XWindow> opened = openLibraryWithTheKeys();
    ASSERT_TRUE(opened.has_value());
    const XWindow library = *opened;
    EXPECT_FALSE(library.title.endsWith(QStringLiteral(" \u2014 Tavlen")))
        << "the toolkit named the application after the title: " << library.title.toStdString();

    const std::optional<SelectedAlbum> album = selectTheAlbum(library);
    ASSERT_TRUE(album.has_value());
    const QRect rowOnScreen = album->row.translated(library.geometry.topLeft());

    ASSERT_TRUE(focusOn(library));
    for (const QString& key : {QStringLiteral("shift+F10"), QStringLiteral("Menu")}) {
        const QList<XWindow> before = windows();
        const auto opened = [&]() -> std::optional<XWindow> {
            for (const XWindow& window : windows()) {
                const bool known = std::any_of(before.begin(), before.end(),
                                               [&](const XWindow& old) { return old.id == window.id; });
                if (!known)
                    return window;
            }
            return std::nullopt;
        };
        XInput::key(key);
        std::optional<XWindow> menu;
        EXPECT_TRUE(waitFor([&] { return (menu = opened()).has_value(); })) << key.toStdString() << " opened no menu";
        if (!menu)
            continue;
        keep(QStringLiteral("menu-") + key, display->screenshot());
        EXPECT_TRUE(rowOnScreen.contains(menu->geometry.topLeft()))
            << key.toStdString() << ": the menu opened at (" << menu->geometry.x() << ", " << menu->geometry.y()
            << "), away from the album's row at (" << rowOnScreen.x() << ", " << rowOnScreen.y() << ")";
        XInput::key(QStringLiteral("Escape"));
        EXPECT_TRUE(waitFor([&] { return !opened().has_value(); })) << key.toStdString() << ": Escape left a menu open";
    }
}

// The library opens on Artists with the sidebar focused; Tab puts the focus on the first artist.
// Space opens it once the folder's artists are in (its row shows chosen), and the artist's albums
// take the keys: Return there plays the focused album, from its first track.
TEST_F(EndToEndLibrary, AnArtistOpenedFromTheKeysHandsThemToItsAlbums)
{
    const std::optional<ListedLibrary> listed = openListedLibrary();
    ASSERT_TRUE(listed.has_value());
    const XWindow library = listed->window;
    XInput::key(QStringLiteral("Tab"));
    XInput::key(QStringLiteral("space"));
    ASSERT_TRUE(waitFor([&] { return selectedRowOf(1).has_value(); })) << "Space in the artists list chose no artist";
    keep(QStringLiteral("artist-opened"), shot(library));
    // The albums may still be coming in: Return on no row does nothing, and is pressed again.
    EXPECT_TRUE(waitFor([&] {
        XInput::key(QStringLiteral("Return"));
        return waitFor([] { return MprisRemote::playbackStatus() == QStringLiteral("Playing"); }, 1000);
    })) << "Return after opening the artist played nothing: the keys did not reach its albums";
    keep(QStringLiteral("album-played"), shot(library));
    EXPECT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles().at(0); }))
        << "the track playing is not the album's first: " << MprisRemote::title().toStdString();
    EXPECT_EQ(quitWithShortcut(), std::optional<int>(0));
}

// A search from the keys: Shift+Tab from the sidebar reaches the search field, Return runs the
// search, Tab goes round to the results (the first artist), Down to the album found and Return opens
// it: the detail column lists its tracks.
TEST_F(EndToEndLibrary, AnAlbumFoundBySearchIsOpenedFromTheKeys)
{
    const std::optional<ListedLibrary> listed = openListedLibrary();
    ASSERT_TRUE(listed.has_value());
    const XWindow library = listed->window;
    const int listsTop = listed->listsTop;

    // "Fixture" finds the artist and the album, no track: four rows with their two headers.
    XInput::key(QStringLiteral("shift+Tab"));
    XInput::type(QStringLiteral("Fixture"));
    XInput::key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return textLinesOf(1, listsTop - 10, listsTop + 120) >= 4; }))
        << "the search shows no artist and album";
    keep(QStringLiteral("results"), shot(library));
    EXPECT_FALSE(tracksListed(listsTop)) << "an album shows before one was opened";

    XInput::key(QStringLiteral("Tab"));
    XInput::key(QStringLiteral("Tab"));
    XInput::key(QStringLiteral("Down"));
    std::optional<QRect> album;
    ASSERT_TRUE(waitFor([&] { return (album = selectedRowOf(1)).has_value() && album->top() > listsTop + 50; }))
        << "Tab and Down did not reach the album result";
    XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return tracksListed(listsTop); })) << "Return on the album result did not open it";
    keep(QStringLiteral("album-opened"), shot(library));
    EXPECT_EQ(quitWithShortcut(), std::optional<int>(0));
}

// A returning user works the player from the keyboard alone: the library window from Ctrl+L, a
// track played from its list with Return, the Skins window from Ctrl+K and a skin applied from its
// grid with Return. Each key waits for what the one before it shows, and for the state it acts on:
// the window it goes to has the keyboard, the list it goes to shows its rows.
TEST_F(EndToEndLibrary, ATrackAndASkinChosenWithTheKeysAlone)
{
    EndToEndFixtures::writeMusic(user->musicFolder());
    EndToEndFixtures::secondSkin().writeWsz(user->skinsFolder(), QStringLiteral("second.wsz"));
    writeReturningUser({{QStringLiteral("LibraryFolderPath"), user->musicFolder()}});
    launchWithFirstSkin();

    // The library opens on Artists with the sidebar focused: Down goes to Albums.
    const std::optional<XWindow> opened = openLibraryWithTheKeys();
    ASSERT_TRUE(opened.has_value());
    const XWindow library = *opened;
    std::optional<QRect> artists;
    ASSERT_TRUE(waitFor([&] { return (artists = selectedRowOf(0)).has_value(); }))
        << "the sidebar shows no selected section";
    ASSERT_TRUE(waitForKeyboard(library)) << "the library window did not get the keyboard";
    XInput::key(QStringLiteral("Down"));
    ASSERT_TRUE(waitFor([&] {
        const std::optional<QRect> now = selectedRowOf(0);
        return now && now->top() >= artists->bottom();
    })) << "Down in the sidebar did not go to Albums";

    // Once the folder's album is listed, Tab goes to the albums list (the first row current, none
    // selected); Space opens the album, and its tracks take the keys.
    const int listsTop = artists->top();
    ASSERT_TRUE(waitFor([&] { return firstRowListed(listsTop); })) << "the albums list shows no album";
    XInput::key(QStringLiteral("Tab"));
    XInput::key(QStringLiteral("space"));
    ASSERT_TRUE(waitFor([&] { return selectedRowOf(1).has_value(); })) << "Space in the albums list chose no album";
    keep(QStringLiteral("album-chosen"), shot(library));

    // Once the album's tracks are listed, Down selects the second track and Return plays it.
    ASSERT_TRUE(waitFor([&] { return tracksListed(listsTop); })) << "the album's tracks are not listed";
    XInput::key(QStringLiteral("Down"));
    ASSERT_TRUE(waitFor([&] { return selectedRowOf(2).has_value(); })) << "Down in the track list selected no track";
    XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([] { return MprisRemote::playbackStatus() == QStringLiteral("Playing"); }))
        << "Return on a track did not play it: " << MprisRemote::playbackStatus().toStdString();
    EXPECT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles().at(1); }))
        << "the track playing is not the second: " << MprisRemote::title().toStdString();
    keep(QStringLiteral("track-played"), shot(library));

    // Ctrl+K opens the Skins window with the focus on its toolbar's source buttons (one Tab stop);
    // Tab goes on to the grid past the search field and the status filter, Right to the second
    // skin, Return applies it.
    XInput::key(QStringLiteral("ctrl+k"));
    const auto skinsWindow = [this]() -> std::optional<XWindow> {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Skins")) && !isSettingsWindow(window))
                return window;
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return skinsWindow().has_value(); })) << "Ctrl+K opened no Skins window";
    const XWindow skins = *skinsWindow();
    ASSERT_TRUE(waitFor([&] {
        const QImage look = shot(skins);
        const QRgb background = EndToEndFixtures::secondSkin().expectedColor(QStringLiteral("MAIN"),
                                                                            EndToEndFixtures::backgroundProbe());
        for (int y = 0; y < look.height(); y += 4)
            for (int x = 0; x < look.width(); x += 4)
                if (look.pixel(x, y) == background)
                    return true;
        return false;
    })) << "the Skins window shows no thumbnail of the second skin";
    ASSERT_TRUE(waitForKeyboard(skins)) << "the Skins window did not get the keyboard";
    for (int i = 0; i < 3; ++i)
        XInput::key(QStringLiteral("Tab"));
    XInput::key(QStringLiteral("Right"));
    XInput::key(QStringLiteral("Return"));
    keep(QStringLiteral("skin-applied"), shot(skins));

    // Both windows close from the keyboard (Esc here, Ctrl+W there); the track plays on. The main
    // window, which a window manager may have put under the Skins window, then shows the second
    // skin. The keyboard reaches the library window as Alt+Tab would bring it: without a window
    // manager nothing hands it on when the Skins window goes.
    XInput::key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&] { return !skinsWindow(); })) << "Escape did not close the Skins window";
    ASSERT_TRUE(focusOn(library));
    XInput::key(QStringLiteral("ctrl+w"));
    EXPECT_TRUE(waitFor([&] { return !libraryWindow(); })) << "Ctrl+W did not close the library window";
    EXPECT_TRUE(waitForSkinDrawn(EndToEndFixtures::secondSkin())) << "Return in the grid did not apply the second skin";
    EXPECT_EQ(MprisRemote::playbackStatus(), QStringLiteral("Playing"));
    EXPECT_EQ(quitWithShortcut(), std::optional<int>(0));
}

} // namespace
} // namespace TavlenEndToEnd
