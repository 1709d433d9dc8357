/*
 * Gives each end-to-end test a display connection, a fresh user, an optional window manager and a
 * sound monitor, and takes them down again, saving screenshots, kept images and the player's log
 * when the test failed. Tests start the player with launch() and see only the windows whose pid is
 * the player's. Input goes to a window only after settled() has seen it mapped, drawn and no
 * longer moving, and then at the position read at that moment. A FailureShots listener, added in
 * SetUp and removed first in TearDown, photographs the screen at the moment a check fails.
 */
#include "EndToEndSession.h"

#include "MprisRemote.h"
#include "XInput.h"

#include "Support/DefaultsCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest/QTest>

#include <algorithm>
#include <iostream>
#include <string>

namespace TavlenEndToEnd {

namespace {

// The first failures of a test that get a screenshot of their own.
constexpr int endToEndSessionFailureShots = 3;

// Where a failed test leaves its files, and the test's name they start with.
QString endToEndSessionOutputFolder()
{
    // The folder comes from a build-time macro.
    return QStringLiteral(TAVLEN_END_TO_END_OUTPUT);
}

QString endToEndSessionTestName()
{
    // Non-null only while a test runs; it is called from TearDown.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // E.g. suite "EndToEndDrops" and test "X" give "EndToEndDrops.X", the prefix of every file the
    // test leaves.
    return QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()));
}

} // namespace

// Photographs the screen when a check of the running test fails: the state that made it fail,
// which the test's later steps and the player's end have replaced by the time the test ends.
class EndToEndSession::FailureShots : public testing::EmptyTestEventListener {
public:
    // Holds a reference to the session; the listener is released in TearDown, so it never outlives
    // the session.
    explicit FailureShots(EndToEndSession& session) : session_(session) {}

    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        // Only failed results, only with an open display, and at most three per test.
        if (!result.failed() || !session_.display || session_.failuresShot_ >= endToEndSessionFailureShots)
            return;
        ++session_.failuresShot_;
        // Named e.g. "failure-2-line-57"; kept images are written out by TearDown, only when the
        // test failed.
        session_.keep(QStringLiteral("failure-%1-line-%2").arg(session_.failuresShot_).arg(result.line_number()),
                      session_.display->screenshot());
    }

private:
    EndToEndSession& session_;
};

void EndToEndSession::SetUp()
{
    // A fatal failure in SetUp skips the test body but still runs TearDown, which copes with the
    // members still empty.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_FAIL() << "no display server: run the end-to-end tests under scripts/with-services";
    ASSERT_TRUE(QFileInfo(PlayerProcess::binary()).isExecutable()) << PlayerProcess::binary().toStdString();
    ASSERT_TRUE(XInput::available()) << "xdotool is missing (scripts/setup installs it)";
    display = std::make_unique<XDisplay>();
    ASSERT_TRUE(display->isOpen()) << "cannot connect to the display server";
    // Append hands ownership to gtest; TearDown takes it back with Release and deletes it.
    failureShots_ = new FailureShots(*this);
    testing::UnitTest::GetInstance()->listeners().Append(failureShots_);
    user = std::make_unique<EndToEndUser>();
    // The user is made first because the window manager runs in the user's environment.
    if (const QString program = qEnvironmentVariable("TAVLEN_END_TO_END_WINDOW_MANAGER"); !program.isEmpty()) {
        // A window manager already on the display would stop this one from taking it.
        ASSERT_FALSE(display->hasWindowManager()) << "another window manager runs on the display";
        // In the new user's environment, whose empty configuration folder leaves the package's
        // own configuration in force; there is no session manager to talk to.
        windowManager = std::make_unique<ChildProcess>(program, user->environment(), logPath(),
                                                       QStringList{QStringLiteral("--sm-disable")});
        ASSERT_TRUE(windowManager->started()) << program.toStdString() << " did not start";
        ASSERT_TRUE(waitFor([this] { return display->hasWindowManager(); }))
            << program.toStdString() << " did not take the display";
    }
    sound = std::make_unique<SoundMonitor>();
}

void EndToEndSession::TearDown()
{
    // Must happen before the session goes, since the listener refers to it.
    if (failureShots_)
        delete testing::UnitTest::GetInstance()->listeners().Release(failureShots_);
    failureShots_ = nullptr;
    const bool failed = HasFailure();
    const QString name = endToEndSessionTestName();
    const QString folder = endToEndSessionOutputFolder();
    if (failed) {
        // An earlier failure's files would pass for this one's.
        QDir output(folder);
        // Removes "<name>.png", "<name>.log" and "<name>-*.png" files of an earlier run, e.g.
        // "<name>-failure-1-line-57.png".
        const QStringList earlier = {name + QStringLiteral(".*"), name + QStringLiteral("-*")};
        for (const QString& file : output.entryList(earlier, QDir::Files))
            output.remove(file);
    }
    // The whole screen as it is now, then each kept image as "<name>-<what>.png".
    if (failed && display) {
        QDir().mkpath(folder);
        display->screenshot().save(QStringLiteral("%1/%2.png").arg(folder, name));
        for (const auto& [what, image] : kept_)
            image.save(QStringLiteral("%1/%2-%3.png").arg(folder, name, what));
        std::cerr << "screenshots of the failure: " << folder.toStdString() << "/" << name.toStdString()
                  << "*.png\n";
    }
    // Read before the player is reset, which loses this state.
    const bool crashed = player && player->crashed();
    EXPECT_FALSE(crashed) << "the player crashed";
    // A player that stopped on its own without crashing must have ended with status 0; it has
    // already stopped, so no patience is given.
    if (player && !player->running() && !crashed) {
        EXPECT_EQ(player->waitForExit(0), std::optional<int>(0)) << "the player ended with an error status";
    }
    player.reset();
    if ((failed || crashed) && user) {
        QFile log(logPath());
        if (log.open(QIODevice::ReadOnly)) {
            const QByteArray output = log.readAll();
            // Only the last 20000 bytes go to standard error; the file gets the whole output.
            std::cerr << "player output:\n" << output.right(20000).toStdString() << "\n";
            QDir().mkpath(folder);
            QFile kept(QStringLiteral("%1/%2.log").arg(folder, name));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(output);
            std::cerr << "the player's whole output: " << kept.fileName().toStdString() << "\n";
        }
    }
    sound.reset();
    // The window manager is dropped before the wait below, which checks that it has left.
    windowManager.reset();
    // The next test starts its own window manager once this one has left the display.
    if (display) {
        // The next SetUp asserts that no window manager is on the display, so this one must be
        // gone first.
        EXPECT_TRUE(waitFor([this] { return !display->hasWindowManager(); }))
            << "the window manager stayed on the display";
    }
    user.reset();
    // The display goes last because the wait above still uses it.
    display.reset();
}

QString EndToEndSession::logPath() const
{
    // The log sits beside the home folder, e.g. "<user>/home/../player.log"; the window manager
    // and every player write to it.
    return user->home() + QStringLiteral("/../player.log");
}

QProcessEnvironment EndToEndSession::environment() const
{
    QProcessEnvironment environment = user->environment();
    // The test's own launchEnvironment replaces the user's values for the same keys.
    environment.insert(launchEnvironment);
    // Set only while recording, so the player plays into the sink the monitor listens to.
    if (sound && sound->isRecording())
        environment.insert(QStringLiteral("PULSE_SINK"), sound->sinkName());
#ifdef TAVLEN_END_TO_END_SANITIZED
    // The sanitized player: an error ends it by a signal, which the checks report as a crash; the
    // leak report at exit (libraries' caches among it) is the unit tests' business, not a crash.
    QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // E.g. empty gives "detect_leaks=0:abort_on_error=1", and "a=1" gives
    // "a=1:detect_leaks=0:abort_on_error=1".
    sanitizer += QStringLiteral("%1detect_leaks=0:abort_on_error=1").arg(sanitizer.isEmpty() ? "" : ":");
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
#endif
    return environment;
}

PlayerProcess& EndToEndSession::launch(const QStringList& arguments)
{
    // The old player goes first, so the window lookups below follow the new pid.
    player.reset();
    ++launches_;
    player = std::make_unique<PlayerProcess>(environment(), logPath(), arguments);
    EXPECT_TRUE(player->started()) << "tavlen did not start";
    // A started player counts as up only once its main window is on the display.
    EXPECT_TRUE(waitFor([this] { return mainWindow().has_value(); })) << "the main window did not map";
    return *player;
}

QString EndToEndSession::launchWithFirstSkin()
{
    const QString path = writeFirstSkin();
    launch({path});
    EXPECT_TRUE(waitForSkinDrawn(EndToEndFixtures::firstSkin())) << "the first skin was not drawn";
    return path;
}

std::optional<int> EndToEndSession::runSecond(const QStringList& arguments)
{
    const std::unique_ptr<PlayerProcess> second = startSecond(arguments);
    // A second player that never started gives no status, and no message either.
    if (!second->started())
        return std::nullopt;
    const std::optional<int> status = second->waitForExit(patience);
    // No status means still running after the patience or ended by a signal; running() tells the
    // two apart for the message.
    if (!status) {
        std::cerr << "the second tavlen (pid " << second->pid() << ") "
                  << (second->running() ? "had not ended " + std::to_string(patience) + " ms after it started"
                                        : std::string("ended by a signal"))
                  << "\n";
    }
    return status;
}

std::unique_ptr<PlayerProcess> EndToEndSession::startSecond(const QStringList& arguments)
{
    // Same environment and log as the first player, but not kept in player, so windows() never
    // sees its windows.
    return std::make_unique<PlayerProcess>(environment(), logPath(), arguments);
}

std::optional<int> EndToEndSession::quitWithShortcut()
{
    // No player gives no status and sends no key.
    if (!player)
        return std::nullopt;
    keyOnMain(QStringLiteral("ctrl+q"));
    return player->waitForExit(patience);
}

bool EndToEndSession::waitFor(const std::function<bool()>& condition, int milliseconds)
{
    // Polls the condition while processing events, returning true as soon as it holds and false
    // after the timeout.
    return QTest::qWaitFor(condition, milliseconds);
}

bool EndToEndSession::waitForKeyboard(const XWindow& window)
{
    // Needs the window both settled and holding the keyboard focus.
    return settled(window) && waitForFocus(window.id);
}

bool EndToEndSession::waitForFocus(std::uint32_t window)
{
    return waitFor([&] { return display->focusedWindow() == window; });
}

void EndToEndSession::settlePlayer()
{
    // One managed window is enough to ping, as the answer shows the player's event loop has caught
    // up; override-redirect windows are skipped.
    for (const XWindow& window : windows()) {
        if (window.overrideRedirect)
            continue;
        EXPECT_TRUE(display->programCaughtUp(window, patience)) << "the player answered no ping";
        break;
    }
    // The results are dropped; the calls only wait for the player to answer twice over its
    // remote-control interface.
    MprisRemote::playbackStatus();
    MprisRemote::playbackStatus();
}

std::optional<XWindow> EndToEndSession::settled(const XWindow& window)
{
    std::optional<XWindow> now;
    const char* lacking = "is not on screen";
    // Each failed round records why in lacking, so the failure names the last reason seen.
    const bool settledInTime = waitFor([&] {
        const std::optional<XWindow> before = windowWithId(window.id);
        if (!before) {
            lacking = "is not on screen";
            return false;
        }
        if (!display->drawnSinceMapped(*before)) {
            lacking = "was not drawn";
            return false;
        }
        // Lets the player and then the window manager finish pending work before the geometry is
        // read a second time.
        settlePlayer();
        if (windowManager && !before->overrideRedirect
            && !display->windowManagerCaughtUp(*before, patience)) {
            lacking = "got no answer from the window manager";
            return false;
        }
        now = windowWithId(window.id);
        lacking = "kept moving";
        // Settled only when geometry and frame match across the round; otherwise waitFor tries
        // again.
        return now && now->geometry == before->geometry && now->frame == before->frame;
    });
    if (!settledInTime) {
        ADD_FAILURE() << "the window \"" << window.title.toStdString() << "\" " << lacking;
        return std::nullopt;
    }
    // The window as read at its last check, with its current position.
    return now;
}

QList<XWindow> EndToEndSession::settledWindows()
{
    // Failures are already reported by settled(); only the waiting matters here.
    for (const XWindow& window : windows())
        if (!window.overrideRedirect)
            settled(window);
    QList<XWindow> shown = windows();
    shown.removeIf([](const XWindow& window) { return window.overrideRedirect; });
    return shown;
}

std::optional<XWindow> EndToEndSession::clickOn(const XWindow& window, QPoint at)
{
    // The point is relative to the window's top-left as read after settling, so a window that
    // moved is still hit at the same skin pixel.
    return actOn(window, [&](QPoint origin) { XInput::click(origin + at); });
}

std::optional<XWindow> EndToEndSession::rightClickOn(const XWindow& window, QPoint at)
{
    return actOn(window, [&](QPoint origin) { XInput::rightClick(origin + at); });
}

std::optional<XWindow> EndToEndSession::doubleClickOn(const XWindow& window, QPoint at)
{
    return actOn(window, [&](QPoint origin) { XInput::doubleClick(origin + at); });
}

std::optional<XWindow> EndToEndSession::dragOn(const XWindow& window, QPoint from, QPoint to)
{
    return actOn(window, [&](QPoint origin) { XInput::drag(origin + from, origin + to); });
}

std::optional<XWindow> EndToEndSession::actOn(const XWindow& window, const std::function<void(QPoint)>& input)
{
    const std::optional<XWindow> now = settled(window);
    if (now)
        input(now->geometry.topLeft());
    return now;
}

std::optional<XWindow> EndToEndSession::focusOn(const XWindow& window)
{
    const std::optional<XWindow> now = settled(window);
    if (!now)
        return std::nullopt;
    XInput::focus(now->id);
    // XInput::focus only asks; the window counts as focused once the display reports it.
    if (!waitForFocus(now->id)) {
        ADD_FAILURE() << "the window \"" << now->title.toStdString() << "\" did not get the keyboard";
        return std::nullopt;
    }
    return now;
}

QList<XWindow> EndToEndSession::windows() const
{
    // Only windows of the running player's pid; empty without a player.
    return player ? display->windowsOf(player->pid()) : QList<XWindow>();
}

std::optional<XWindow> EndToEndSession::windowWithId(std::uint32_t id) const
{
    for (const XWindow& window : windows())
        if (window.id == id)
            return window;
    return std::nullopt;
}

std::optional<XWindow> EndToEndSession::windowTitled(const QString& title) const
{
    for (const XWindow& window : windows())
        if (window.title == title)
            return window;
    return std::nullopt;
}

QList<XWindow> EndToEndSession::skinnedWindows() const
{
    static const QStringList titles{QStringLiteral("Tavlen"), QStringLiteral("Tavlen Equalizer"),
                                    QStringLiteral("Tavlen Playlist")};
    QList<XWindow> skinned;
    for (const XWindow& window : windows())
        if (!window.overrideRedirect && titles.contains(window.title))
            skinned.append(window);
    // Sorted by top edge so the highest window comes first; a stable sort keeps the display's
    // order on ties.
    std::stable_sort(skinned.begin(), skinned.end(), [](const XWindow& a, const XWindow& b) {
        return a.geometry.y() < b.geometry.y();
    });
    return skinned;
}

std::optional<XWindow> EndToEndSession::mainWindow() const
{
    for (const XWindow& window : skinnedWindows())
        if (window.title == QStringLiteral("Tavlen"))
            return window;
    return std::nullopt;
}

bool EndToEndSession::isSettingsWindow(const XWindow& window)
{
    // Any prefix before the title is accepted.
    return window.title.endsWith(QStringLiteral("Tavlen Settings"));
}

bool EndToEndSession::waitForSkinDrawn(const SkinKitTestSupport::SkinFactory& skin, std::optional<QPoint> at)
{
    const QPoint probe = at.value_or(EndToEndFixtures::backgroundProbe());
    // Alpha is masked off on both sides, so only the RGB value is compared.
    const QRgb colour = skin.expectedColor(QStringLiteral("MAIN"), probe) & 0xffffff;
    return waitFor([&] {
        const std::optional<XWindow> main = mainWindow();
        if (!main)
            return false;
        // A one-pixel grab at the window's corner plus the probe; a null image counts as not yet
        // drawn.
        const QImage pixel = display->screenshot(QRect(main->geometry.topLeft() + probe, QSize(1, 1)));
        return !pixel.isNull() && (pixel.pixel(0, 0) & 0xffffff) == colour;
    });
}

QImage EndToEndSession::shot(const XWindow& window) const
{
    return display->screenshot(window.geometry);
}

void EndToEndSession::keep(const QString& name, const QImage& image)
{
    // Kept images are written out only if the test fails.
    kept_.append({name, image});
}

QString EndToEndSession::writeFirstSkin()
{
    return EndToEndFixtures::firstSkin().writeWsz(user->skinsFolder(), QStringLiteral("first.wsz"));
}

void EndToEndSession::writeReturningUser(const QVariantMap& values)
{
    QVariantMap defaults = values;
    // Overrides any value of the same key that the caller gave.
    defaults.insert(QStringLiteral("firstRunVersion"), qlonglong(1));
    QDir().mkpath(user->configFolder());
    QFile file(user->configFolder() + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    file.write(Support::DefaultsCodec::encode(defaults));
}

QList<XWindow> EndToEndSession::openAllThree()
{
    EXPECT_TRUE(openSkinned(QStringLiteral("ctrl+2")).has_value()) << "Ctrl+2 opened no equalizer";
    EXPECT_TRUE(openSkinned(QStringLiteral("ctrl+3")).has_value()) << "Ctrl+3 opened no playlist";
    // The playlist may have moved the group (to keep it on the screen, say).
    QList<XWindow> three;
    for (const XWindow& window : skinnedWindows())
        if (const std::optional<XWindow> now = settled(window))
            three.append(*now);
    return three;
}

std::optional<XWindow> EndToEndSession::openSkinned(const QString& combination)
{
    // Ids from before the key press, so the window the shortcut opens is the first one not among
    // them.
    QSet<std::uint32_t> known;
    for (const XWindow& window : skinnedWindows())
        known.insert(window.id);
    keyOnMain(combination);
    std::optional<XWindow> opened;
    const bool shown = waitFor([&] {
        for (const XWindow& window : skinnedWindows())
            if (!known.contains(window.id)) {
                opened = window;
                return true;
            }
        return false;
    });
    if (!shown) {
        ADD_FAILURE() << combination.toStdString() << " opened no skinned window";
        return std::nullopt;
    }
    return settled(*opened);
}

std::optional<int> EndToEndSession::storedQueueLength() const
{
    QFile file(user->dataFolder() + QStringLiteral("/queue.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument queue = QJsonDocument::fromJson(file.readAll());
    // A missing or unreadable file, or JSON without an "items" array, gives no length.
    if (!queue[QLatin1String("items")].isArray())
        return std::nullopt;
    return int(queue[QLatin1String("items")].toArray().size());
}

void EndToEndSession::clickMain(QPoint skinPixel)
{
    const std::optional<XWindow> main = mainWindow();
    // ASSERT_TRUE ends this function on failure, so no click is made.
    ASSERT_TRUE(main.has_value());
    clickOn(*main, skinPixel);
}

void EndToEndSession::keyOnMain(const QString& combination)
{
    const std::optional<XWindow> main = mainWindow();
    ASSERT_TRUE(main.has_value());
    // The key is sent only when the main window has the keyboard.
    if (focusOn(*main))
        XInput::key(combination);
}

} // namespace TavlenEndToEnd
