// The fixture of every end-to-end test: a new user, the display (with the window manager that
// TAVLEN_END_TO_END_WINDOW_MANAGER names, when it names one), a private sound sink, and the
// player launched as that user. Waits are on conditions, polled and bounded. A failed test leaves
// a screenshot of the whole screen at its end and at each of its first failures, every image it
// kept, and the player's output (its log and error stream) as files named after the test in the
// EndToEndScreenshots folder beside the executable's build output.
#pragma once

#include "EndToEndFixtures.h"
#include "EndToEndUser.h"
#include "PlayerProcess.h"
#include "SoundMonitor.h"
#include "XDisplay.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QList>
#include <QPair>
#include <QVariantMap>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace TavlenEndToEnd {

class EndToEndSession : public ::testing::Test {
protected:
    // The bound of one wait: generous, because the sanitizer build starts and draws slowly.
    static constexpr int patience = 20000;

    void SetUp() override;
    void TearDown() override;

    // Starts the player (ends one still running first) and waits for its main window.
    PlayerProcess& launch(const QStringList& arguments = {});
    // Writes the fixtures' first skin into the skins folder, starts the player with it and waits
    // until the main window shows it: every skinned window opened from then on is drawn with it,
    // none with the face a window has while no skin is loaded. The skin archive's path.
    QString launchWithFirstSkin();
    // Runs a second `tavlen` with the arguments to its end; its exit status (nothing on a crash or
    // when it does not end in time).
    std::optional<int> runSecond(const QStringList& arguments);
    // Starts a second `tavlen` with the arguments and leaves it running.
    std::unique_ptr<PlayerProcess> startSecond(const QStringList& arguments);
    // Quits the running player with Ctrl+Q pressed on its main window; its exit status.
    std::optional<int> quitWithShortcut();

    bool waitFor(const std::function<bool()>& condition, int milliseconds = patience);
    // Waits until the window has settled (settled()) and has the keyboard focus. A window the
    // player opens gets it from the window manager, or from the player itself on the bare display
    // server, some time after it maps and draws: a key sent before goes to the window that had the
    // focus.
    bool waitForKeyboard(const XWindow& window);
    // Returns once the player has handled what it was sent and what it posted itself before: a
    // ping to one of its windows, which its toolkit answers once it has handled the display
    // server's events that came before (the keys and clicks sent, among them), then two calls over
    // the session bus, each answered from its event loop, so work queued before them has run and
    // its requests have reached the display server.
    void settlePlayer();

    // Waits until the window stands where it will stay and is drawn: the player has drawn into it
    // since it mapped, and its place and size hold while the player handles what it was sent and
    // what it posted itself before (settlePlayer), and then while the window manager, if one runs,
    // handles what reached it before; which covers a move or a resize the player asked for on the
    // way. The window as it then stands; nothing, with the failure reported, when it is gone or
    // does not settle in time. Every click, drag or key aimed at a window waits for this first:
    // a click on a window that has not settled may land where it no longer is, or on a face it no
    // longer shows.
    std::optional<XWindow> settled(const XWindow& window);
    // Every window of the player (pop-up menus left out) once each has settled, as they then stand.
    QList<XWindow> settledWindows();
    // Input at a point of a window (window pixels), once it has settled; the window as it stood.
    std::optional<XWindow> clickOn(const XWindow& window, QPoint at);
    std::optional<XWindow> rightClickOn(const XWindow& window, QPoint at);
    std::optional<XWindow> doubleClickOn(const XWindow& window, QPoint at);
    std::optional<XWindow> dragOn(const XWindow& window, QPoint from, QPoint to);
    // Gives the settled window the keyboard, as the desktop does for a window a person picks, and
    // waits until it has it; the keys sent then reach it.
    std::optional<XWindow> focusOn(const XWindow& window);

    QList<XWindow> windows() const;
    std::optional<XWindow> windowWithId(std::uint32_t id) const;
    // The skinned windows are the player's windows named "Tavlen" (the main window), "Tavlen
    // Equalizer" and "Tavlen Playlist" (pop-up menus left out), topmost on screen first.
    std::optional<XWindow> windowTitled(const QString& title) const;
    QList<XWindow> skinnedWindows() const;
    std::optional<XWindow> mainWindow() const;
    // The Settings window, titled after its tab ("Library — Tavlen Settings").
    static bool isSettingsWindow(const XWindow& window);

    // Waits until the main window shows the skin's main background at a pixel no other sprite
    // covers (the fixtures' background probe unless given).
    bool waitForSkinDrawn(const SkinKitTestSupport::SkinFactory& skin, std::optional<QPoint> probe = std::nullopt);

    QImage shot(const XWindow& window) const;
    // Keeps an image to be written if the test fails.
    void keep(const QString& name, const QImage& image);

    // Writes the fixtures' first skin into the skins folder; its path.
    QString writeFirstSkin();
    // Stores the preferences of a user who went through the first run on an earlier day (so no
    // welcome window opens), with `values` besides.
    void writeReturningUser(const QVariantMap& values = {});
    // Opens the equalizer and the playlist with their shortcuts; the three skinned windows, settled.
    QList<XWindow> openAllThree();
    // Sends the key to the main window and waits for a skinned window that was not open before
    // (the equalizer for Ctrl+2, the playlist for Ctrl+3) to settle; it as it then stands.
    std::optional<XWindow> openSkinned(const QString& combination);

    // How many tracks the stored queue (queue.json, written a moment after each change) holds;
    // none while it is missing or unreadable.
    std::optional<int> storedQueueLength() const;

    // Clicks and keys aimed at the main window, at skin pixels (scale 1), once it has settled.
    void clickMain(QPoint skinPixel);
    void keyOnMain(const QString& combination);

    // Variables the player is launched with besides the user's (QT_SCALE_FACTOR, say).
    QProcessEnvironment launchEnvironment;

    std::unique_ptr<EndToEndUser> user;
    std::unique_ptr<XDisplay> display;
    // The window manager that TAVLEN_END_TO_END_WINDOW_MANAGER names ("openbox"); none on the bare
    // display server.
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<SoundMonitor> sound;
    std::unique_ptr<PlayerProcess> player;

private:
    class FailureShots;

    QProcessEnvironment environment() const;
    bool waitForFocus(std::uint32_t window);
    // Sends the input, given the settled window's top-left corner on screen.
    std::optional<XWindow> actOn(const XWindow& window, const std::function<void(QPoint)>& input);
    QString logPath() const;

    QList<QPair<QString, QImage>> kept_;
    FailureShots* failureShots_ = nullptr; // owned by GoogleTest's listeners while the test runs
    int failuresShot_ = 0;
    int launches_ = 0;
};

} // namespace TavlenEndToEnd
