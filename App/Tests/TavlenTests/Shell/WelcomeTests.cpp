// The welcome window and its view over the delegate: creation, reuse, dismissal by every close
// (its close button, Continue, Return, Esc, Ctrl+W), and the view's buttons against the model, the
// registry and the defaults.
#include "ShellRig.h"

#include "Shell/QuitController.h"
#include "Shell/Welcome/WelcomeView.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Shell/WindowRegistry.h"
#include "SkinsWindow/SkinBrowserWindowView.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using ShellTesting::ShellRig;

namespace {

// Looks the button up by object name in the current view. Each show builds a new view, so look it
// up again after every show; it returns null if no such button exists.
QPushButton* welcomeButton(Tavlen::WelcomeWindowController& welcome, const char* id)
{
    return welcome.view()->findChild<QPushButton*>(QString::fromLatin1(id));
}

// The label must exist: the result is dereferenced without a check.
QString welcomeText(Tavlen::WelcomeWindowController& welcome, const char* id)
{
    return welcome.view()->findChild<QLabel*>(QString::fromLatin1(id))->text();
}

// Saves one server (fresh id, name, base URL, server id) through the server store. In the tests
// below, the welcome status line changes right after this with no other step.
void welcomeStoreVerifiedServer(Support::Defaults& defaults)
{
    MusicAssistantKit::MusicAssistantServerConfiguration server;
    server.id = QUuid::createUuid();
    server.name = QStringLiteral("Home");
    server.address.baseURL = QUrl(QStringLiteral("http://192.168.1.2:8095"));
    server.address.serverID = QStringLiteral("abc");
    MusicAssistantKit::MusicAssistantServerStore(defaults).save({server});
}

} // namespace

// The window is created on the first show. Later shows reuse it with a new view and keep the
// position the user gave it.
TEST(ShellWelcomeWindow, TheFirstShowMakesTheWindowAndASecondReusesItWithANewView)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    // No window exists before the first show.
    EXPECT_EQ(welcome.window(), nullptr);
    welcome.show(false);
    QWidget* window = welcome.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("welcome"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Tavlen"));
    // A fixed 520×560, with equal minimum and maximum sizes, so the user cannot resize it.
    EXPECT_EQ(window->size(), QSize(520, 560));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Centred on the primary screen's available area, within 4 pixels of Manhattan distance.
    EXPECT_LE((window->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center())
                  .manhattanLength(),
              4);
    EXPECT_TRUE(window->isVisible());

    // The QPointer turns null when the old view is deleted, which is how the replacement is seen.
    const QPointer<Tavlen::WelcomeView> first = welcome.view();
    window->move(window->pos() + QPoint(40, 30));
    const QPoint moved = window->pos();
    window->close();
    // Showing again after a close reuses the same top-level window but builds a new view.
    welcome.show(false);
    EXPECT_EQ(welcome.window(), window);
    EXPECT_TRUE(first.isNull()) << "a new view replaces the old one";
    EXPECT_NE(welcome.view(), nullptr);
    // The moved position survives because centring happens only when the window is created.
    EXPECT_EQ(window->pos(), moved) << "centred only when created";
}

// Each way of closing must store firstRunVersion on its own, so every case removes the key first.
TEST(ShellWelcomeWindow, EveryCloseStoresTheFirstRunVersion)
{
    ShellRig rig;
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    Support::Defaults& defaults = rig.model().defaults();
    const QString key = QStringLiteral("firstRunVersion");
    struct WelcomeCloseCase {
        const char* id;
        std::function<void()> close;
    };
    // The button cases click or press Continue itself. Esc and Ctrl+W go to the window.
    const WelcomeCloseCase cases[] = {
        {"close button", [&] { welcome.window()->close(); }},
        {"Continue", [&] { welcomeButton(welcome, "welcome.continue")->click(); }},
        {"Return", [&] {
             // The window is made active first so the key arrives as a typed key would.
             QApplication::setActiveWindow(welcome.window());
             QTest::keyClick(welcomeButton(welcome, "welcome.continue"), Qt::Key_Return);
         }},
        // Keys typed into the window, which hands them to its focus widget.
        {"Esc", [&] {
             QApplication::setActiveWindow(welcome.window());
             // Sent to the QWindow rather than a widget, so the window delivers the key to its
             // focus widget.
             QTest::keyClick(welcome.window()->windowHandle(), Qt::Key_Escape);
         }},
        {"Ctrl+W", [&] {
             QApplication::setActiveWindow(welcome.window());
             QTest::keyClick(welcome.window()->windowHandle(), Qt::Key_W, Qt::ControlModifier);
         }},
    };
    for (const WelcomeCloseCase& c : cases) {
        SCOPED_TRACE(c.id);
        defaults.remove(key);
        welcome.show(false);
        ShellRig::settle();
        // Continue is the default button, which is why Return on it closes the window.
        EXPECT_TRUE(welcomeButton(welcome, "welcome.continue")->isDefault());
        c.close();
        ShellRig::settle();
        EXPECT_FALSE(welcome.window()->isVisible());
        // valueOr(0) makes a missing key fail the check as 0.
        EXPECT_EQ(defaults.integerValue(key).valueOr(0), 1);
    }
    // Quitting with the window open closes no window, so nothing is stored.
    defaults.remove(key);
    // A quit with the window open ends through the rig's terminate action, counted once. No window
    // is closed, so the close hook never stores the key and it stays absent.
    welcome.show(false);
    rig.delegate->quitController().requestQuit();
    EXPECT_EQ(rig.terminations, 1);
    EXPECT_TRUE(defaults.integerValue(key).isAbsent());
}

// Return and Enter must close the window from any focusable control, not only from Continue.
TEST(ShellWelcomeWindow, ReturnAndEnterContinueWhicheverControlHasTheFocus)
{
    ShellRig rig;
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    Support::Defaults& defaults = rig.model().defaults();
    const QString key = QStringLiteral("firstRunVersion");
    welcome.show(false);
    ShellRig::settle();
    QStringList controls;
    // Every enabled, focusable, named child is a control to try.
    for (const QWidget* child : welcome.window()->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && !child->objectName().isEmpty())
            controls << child->objectName();
    // At least six controls must be found, so the loop cannot pass over an almost empty window.
    ASSERT_GE(controls.size(), 6);
    for (const QString& control : std::as_const(controls)) {
        // Enter arrives from the keypad, hence KeypadModifier; Return is sent plain.
        for (const Qt::Key pressed : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message() << control.toStdString() << (pressed == Qt::Key_Return ? " Return" : " Enter"));
            defaults.remove(key);
            welcome.show(false);
            ShellRig::settle();
            QWidget* window = welcome.window();
            QApplication::setActiveWindow(window);
            // Looked up by name in the new view, because each show replaced the previous one.
            QWidget* focused = welcome.view()->findChild<QWidget*>(control);
            ASSERT_NE(focused, nullptr);
            focused->setFocus(Qt::OtherFocusReason);
            // Checks that the focus really moved; otherwise the key would reach some other
            // control.
            ASSERT_EQ(window->focusWidget(), focused);
            // Sent to the window, which delivers it to its focus widget like a key typed.
            QTest::keyClick(window->windowHandle(), pressed,
                            pressed == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            ShellRig::settle();
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(defaults.integerValue(key).valueOr(0), 1);
        }
    }
}

// show(true) asks for the museum: the registry's "skins" window opens on it and takes the model's
// pending source, which is cleared afterwards.
TEST(ShellWelcomeView, TheMuseumOpensOnAppearWhenAskedAndOpenLibraryFollowsTheFolder)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    welcome.show(true);
    // The Skins window opens on its museum, taking the pending source.
    QWidget* skins = rig.delegate->registry().window(QStringLiteral("skins"));
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->isVisible());
    auto* skinsView = skins->findChild<Tavlen::SkinBrowserWindowView*>();
    ASSERT_NE(skinsView, nullptr);
    EXPECT_EQ(skinsView->source(), Tavlen::SkinsSource::museum);
    EXPECT_FALSE(rig.model().pendingSkinsSource());
    EXPECT_TRUE(welcome.window()->isVisible());
    // The music-folder model is subscribed while the view is on screen; closing the window at the
    // end unsubscribes it.
    EXPECT_TRUE(rig.folderSettings->isSubscribed()) << "appearing subscribes the music-folder model";

    EXPECT_EQ(welcomeText(welcome, "welcome.skins.folder"), QStringLiteral("No folder chosen"));
    EXPECT_EQ(welcomeText(welcome, "welcome.skins.counts"), QStringLiteral("No folder chosen"));
    EXPECT_EQ(welcomeText(welcome, "welcome.music.folder"), QStringLiteral("No folder chosen"));
    EXPECT_EQ(welcomeText(welcome, "welcome.music.status"), QStringLiteral("Not indexed"));
    QPushButton* openLibrary = welcomeButton(welcome, "welcome.music.openLibrary");
    EXPECT_FALSE(openLibrary->isEnabled());
    // The source before any choice is kept to show it unchanged after a cancel. It must not
    // already be "folder", or the later switch would prove nothing.
    const QString sourceBefore = rig.library->sources->selectedID();
    ASSERT_NE(sourceBefore, QStringLiteral("folder"));

    // A cancelled panel changes nothing.
    welcomeButton(welcome, "welcome.music.choose")->click();
    // `panelAnswer` is still empty, so the panel cancels. It opened with no starting folder,
    // recorded as "none".
    EXPECT_EQ(rig.panelCalls, QStringList{QStringLiteral("none")});
    EXPECT_FALSE(openLibrary->isEnabled());
    EXPECT_FALSE(rig.folderSettings->hasFolder());
    EXPECT_EQ(rig.library->sources->selectedID(), sourceBefore);

    // A chosen folder is the model's at once; without a verified server it is also the source.
    rig.panelAnswer = rig.music();
    // answerPanel returns at once, so the chosen folder is applied before click() returns.
    welcomeButton(welcome, "welcome.music.choose")->click();
    EXPECT_EQ(rig.folderSettings->folderURL(), rig.music());
    EXPECT_TRUE(openLibrary->isEnabled()) << "enabled without reopening the window";
    EXPECT_EQ(welcomeText(welcome, "welcome.music.folder"), rig.music());
    // With no verified server stored, the chosen folder also becomes the selected source.
    EXPECT_EQ(rig.library->sources->selectedID(), QStringLiteral("folder"));
    // A second panel opens at the chosen folder.
    rig.panelAnswer.reset();
    welcomeButton(welcome, "welcome.music.choose")->click();
    // The third panel call (index 2) starts at the chosen folder. The first two had no folder to
    // start from.
    EXPECT_EQ(rig.panelCalls.value(2), rig.music());
    // Open Library shows the registry's "library" window.
    openLibrary->click();
    EXPECT_TRUE(rig.delegate->registry().window(QStringLiteral("library"))->isVisible());

    welcome.window()->close();
    EXPECT_FALSE(rig.folderSettings->isSubscribed()) << "leaving the screen ends the subscription";
}

// The section reads the skin library model directly, so changes made outside the view show at
// once.
TEST(ShellWelcomeView, TheSkinsSectionFollowsTheSkinLibrary)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    welcome.show(false);
    // The error label stays hidden while the library has no error.
    const auto* error = welcome.view()->findChild<QLabel*>(QStringLiteral("welcome.skins.error"));
    EXPECT_TRUE(error->isHidden());

    // A folder set elsewhere shows at once; its failing pass shows the library's message in red.
    const QString folder = rig.temporary.filePath(QStringLiteral("Skins"));
    QDir().mkpath(folder);
    // The folder is set on the library model, not through the view, yet the view's labels follow
    // it at once.
    rig.skinLibrary->setFolder(folder);
    EXPECT_EQ(welcomeText(welcome, "welcome.skins.folder"), folder);
    EXPECT_EQ(welcomeText(welcome, "welcome.skins.counts"), QStringLiteral("Not indexed yet"));
    // The rig's index opener always fails, so the pass ends with an error message; waitUntil polls
    // until it appears.
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return rig.skinLibrary->errorMessage().has_value(); }));
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), *rig.skinLibrary->errorMessage());
    // The error shows the library's own message in red, through the label's WindowText palette
    // role.
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(Qt::red));

    // "Choose Folder…" is the library's own panel; a cancelled one changes nothing.
    const qsizetype panelsBefore = rig.fixture.panels->openRequests.size();
    welcomeButton(welcome, "welcome.skins.choose")->click();
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil(
        [&] { return rig.fixture.panels->pending() == 1; }));
    EXPECT_EQ(rig.fixture.panels->openRequests.size(), panelsBefore + 1);
    EXPECT_TRUE(rig.fixture.panels->openRequests.last().choosesFolders);
    // Answering nullopt cancels the panel, so the folder set above stays.
    rig.fixture.panels->answer(std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(rig.skinLibrary->folderPath(), folder);
    EXPECT_EQ(welcomeText(welcome, "welcome.skins.folder"), folder);
}

TEST(ShellWelcomeView, TheMusicAssistantLineFollowsTheStoredServersAndSetUpOpensItsTab)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    welcome.show(false);
    // With no server stored, the line offers the music folder alone.
    EXPECT_EQ(welcomeText(welcome, "welcome.ma.status"),
              QStringLiteral("Not set up — Tavlen works with a music folder alone."));
    // Storing a verified server changes the line with no other step.
    welcomeStoreVerifiedServer(rig.model().defaults());
    EXPECT_EQ(welcomeText(welcome, "welcome.ma.status"), QStringLiteral("Connected to a Music Assistant server."));

    // With a verified server, choosing a music folder leaves the library source alone.
    const QString sourceBefore = rig.library->sources->selectedID();
    rig.panelAnswer = rig.music();
    welcomeButton(welcome, "welcome.music.choose")->click();
    EXPECT_EQ(rig.folderSettings->folderURL(), rig.music());
    EXPECT_EQ(rig.library->sources->selectedID(), sourceBefore);
    EXPECT_NE(rig.library->sources->selectedID(), QStringLiteral("folder"));

    // Records whether the settings window existed when the selected tab was written. "before"
    // means the tab is chosen before the window is created.
    std::optional<QString> tabWhenOpened;
    QObject::connect(&rig.model().defaults(), &Support::Defaults::changed, [&](const QString& key) {
        if (key == QStringLiteral("settingsSelectedTab"))
            tabWhenOpened = rig.delegate->registry().window(QStringLiteral("settings")) ? QStringLiteral("after")
                                                                                       : QStringLiteral("before");
    });
    welcomeButton(welcome, "welcome.ma.setup")->click();
    EXPECT_EQ(tabWhenOpened, QStringLiteral("before"));
    EXPECT_EQ(rig.model().defaults().stringValue(QStringLiteral("settingsSelectedTab")).valueOr(QString()),
              QStringLiteral("musicAssistant"));
    // Set Up opens the registry's "settings" window on the stored tab.
    EXPECT_TRUE(rig.delegate->registry().window(QStringLiteral("settings"))->isVisible());
}

// A folder path with markup characters must not be read as rich text.
TEST(ShellWelcomeView, TextsFromOutsideShowLiterally)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.panelAnswer = rig.temporary.filePath(QStringLiteral("<b>x</b>"));
    QDir().mkpath(*rig.panelAnswer);
    rig.delegate->welcome().show(false);
    welcomeButton(rig.delegate->welcome(), "welcome.music.choose")->click();
    const auto* folder = rig.delegate->welcome().view()->findChild<QLabel*>(QStringLiteral("welcome.music.folder"));
    // The label is plain text, so the tags show literally. The tooltip is the escaped rich-text
    // form from convertFromPlainText.
    EXPECT_EQ(folder->textFormat(), Qt::PlainText);
    EXPECT_EQ(folder->toolTip(), Qt::convertFromPlainText(*rig.panelAnswer, Qt::WhiteSpaceNormal));
}

// The view is built directly with a real selection controller, because the rig's delegate gets no
// selection.
TEST(ShellWelcomeView, WithAVerifiedServerTheLineFollowsTheSelectionStatus)
{
    using namespace std::chrono_literals;
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Support::Defaults& defaults = rig.model().defaults();
    // The scripted fetch answers only when told to, so the selection cannot decide until the test
    // scripts an answer.
    MusicAssistantKitTestSupport::ScriptedServerInfoFetch fetch(rig.fixture.clock());
    MusicAssistantKit::MusicAssistantServerSelector selector(fetch.fetch(), rig.fixture.clock(), 3s);
    MusicAssistantKitTestSupport::FakeWiFiNetwork wifi;
    MusicAssistantKitTestSupport::FakeNetworkChanges network;
    MusicAssistantKit::MusicAssistantSelectionController selection(
        MusicAssistantKit::MusicAssistantServerStore(defaults),
        std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>(), selector, wifi, network, rig.fixture.clock(),
        2s);
    Tavlen::WelcomeView view(false, {}, rig.model(),
                             Tavlen::WelcomeModels{.skinLibrary = rig.skinLibrary.get(),
                                                   .folderSettings = rig.folderSettings.get(),
                                                   .fallback = rig.library->fallback.get(),
                                                   .selection = &selection,
                                                   .chooseMusicFolder = {}},
                             rig.delegate->registry(), defaults);
    view.show();
    const auto status = [&view] { return view.findChild<QLabel*>(QStringLiteral("welcome.ma.status"))->text(); };
    EXPECT_EQ(status(), QStringLiteral("Not set up — Tavlen works with a music folder alone."));

    // Until the selection decides, the line shows the stored-server text.
    welcomeStoreVerifiedServer(defaults);
    EXPECT_EQ(status(), QStringLiteral("Connected to a Music Assistant server.")) << "no decision yet";
    // The scripted answer carries the same server id the stored server has.
    fetch.answer(QUrl(QStringLiteral("http://192.168.1.2:8095")), MusicAssistantKitTestSupport::ScriptedServerInfoFetch::info(QStringLiteral("abc")));
    // resolveNow runs the selection to a decision. The label then equals its status text, which
    // proves the view redraws on the selection's change.
    TestSupport::runTask(selection.resolveNow());
    ASSERT_TRUE(selection.statusText().has_value());
    EXPECT_EQ(status(), *selection.statusText()) << "redrawn on the selection's change";
    // The selection is stopped and pending work drained before the local selection and its fakes
    // go out of scope.
    selection.stop();
    TestSupport::runPending();
}
