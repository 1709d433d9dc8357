// The welcome window and its view over the delegate: creation, reuse, dismissal by every close,
// and the view's buttons against the model, the registry and the defaults.
#include "ShellRig.h"

#include "QuitController.h"
#include "Welcome/WelcomeView.h"
#include "Welcome/WelcomeWindowController.h"
#include "WindowRegistry.h"

#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using ShellTesting::ShellRig;

namespace {

QPushButton* welcomeButton(Tavlen::WelcomeWindowController& welcome, const char* id)
{
    return welcome.view()->findChild<QPushButton*>(QString::fromLatin1(id));
}

QString welcomeText(Tavlen::WelcomeWindowController& welcome, const char* id)
{
    return welcome.view()->findChild<QLabel*>(QString::fromLatin1(id))->text();
}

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

TEST(ShellWelcomeWindow, TheFirstShowMakesTheWindowAndASecondReusesItWithANewView)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    EXPECT_EQ(welcome.window(), nullptr);
    welcome.show(false);
    QWidget* window = welcome.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("welcome"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Tavlen"));
    EXPECT_EQ(window->size(), QSize(520, 560));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_LE((window->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center())
                  .manhattanLength(),
              4);
    EXPECT_TRUE(window->isVisible());

    const QPointer<Tavlen::WelcomeView> first = welcome.view();
    window->move(window->pos() + QPoint(40, 30));
    const QPoint moved = window->pos();
    window->close();
    welcome.show(false);
    EXPECT_EQ(welcome.window(), window);
    EXPECT_TRUE(first.isNull()) << "a new view replaces the old one";
    EXPECT_NE(welcome.view(), nullptr);
    EXPECT_EQ(window->pos(), moved) << "centred only when created";
}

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
    const WelcomeCloseCase cases[] = {
        {"close button", [&] { welcome.window()->close(); }},
        {"Continue", [&] { welcomeButton(welcome, "welcome.continue")->click(); }},
        {"Return", [&] {
             QApplication::setActiveWindow(welcome.window());
             QTest::keyClick(welcomeButton(welcome, "welcome.continue"), Qt::Key_Return);
         }},
    };
    for (const WelcomeCloseCase& c : cases) {
        SCOPED_TRACE(c.id);
        defaults.remove(key);
        welcome.show(false);
        ShellRig::settle();
        EXPECT_TRUE(welcomeButton(welcome, "welcome.continue")->isDefault());
        c.close();
        ShellRig::settle();
        EXPECT_FALSE(welcome.window()->isVisible());
        EXPECT_EQ(defaults.integerValue(key).valueOr(0), 1);
    }
    // Quitting with the window open closes no window, so nothing is stored.
    defaults.remove(key);
    welcome.show(false);
    rig.delegate->quitController().requestQuit();
    EXPECT_EQ(rig.terminations, 1);
    EXPECT_TRUE(defaults.integerValue(key).isAbsent());
}

TEST(ShellWelcomeView, TheMuseumOpensOnAppearWhenAskedAndOpenLibraryFollowsTheFolder)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    welcome.show(true);
    EXPECT_EQ(rig.model().pendingSkinsSource(), Tavlen::SkinsSource::museum);
    QWidget* skins = rig.delegate->registry().window(QStringLiteral("skins"));
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->isVisible());
    EXPECT_TRUE(welcome.window()->isVisible());
    EXPECT_EQ(rig.welcomeSources.calls.value(0), QStringLiteral("appeared"));

    EXPECT_EQ(welcomeText(welcome, "welcome.skins.folder"), QStringLiteral("No folder chosen"));
    EXPECT_EQ(welcomeText(welcome, "welcome.skins.counts"), QStringLiteral("No folder chosen"));
    QPushButton* openLibrary = welcomeButton(welcome, "welcome.music.openLibrary");
    EXPECT_FALSE(openLibrary->isEnabled());

    // A cancelled panel changes nothing.
    welcomeButton(welcome, "welcome.music.choose")->click();
    EXPECT_EQ(rig.welcomeSources.calls.last(), QStringLiteral("panel at none"));
    EXPECT_FALSE(openLibrary->isEnabled());

    rig.welcomeSources.panelAnswer = QStringLiteral("/music");
    welcomeButton(welcome, "welcome.music.choose")->click();
    EXPECT_TRUE(openLibrary->isEnabled());
    EXPECT_TRUE(rig.welcomeSources.calls.contains(QStringLiteral("choose /music")));
    EXPECT_EQ(rig.welcomeSources.calls.last(), QStringLiteral("source folder")) << "no verified server";
    openLibrary->click();
    EXPECT_TRUE(rig.delegate->registry().window(QStringLiteral("library"))->isVisible());

    welcome.window()->close();
    EXPECT_EQ(rig.welcomeSources.calls.last(), QStringLiteral("disappeared"));
}

TEST(ShellWelcomeView, TheMusicAssistantLineFollowsTheStoredServersAndSetUpOpensItsTab)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::WelcomeWindowController& welcome = rig.delegate->welcome();
    welcome.show(false);
    EXPECT_EQ(welcomeText(welcome, "welcome.ma.status"),
              QStringLiteral("Not set up — Tavlen works with a music folder alone."));
    welcomeStoreVerifiedServer(rig.model().defaults());
    EXPECT_EQ(welcomeText(welcome, "welcome.ma.status"), QStringLiteral("Connected to a Music Assistant server."));
    rig.welcomeSources.selectionStatus = QStringLiteral("Using Home");
    welcome.view()->refresh();
    EXPECT_EQ(welcomeText(welcome, "welcome.ma.status"), QStringLiteral("Using Home"));

    // With a verified server, choosing a music folder leaves the library source alone.
    rig.welcomeSources.panelAnswer = QStringLiteral("/music");
    welcomeButton(welcome, "welcome.music.choose")->click();
    EXPECT_FALSE(rig.welcomeSources.calls.contains(QStringLiteral("source folder")));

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
    EXPECT_TRUE(rig.delegate->registry().window(QStringLiteral("settings"))->isVisible());
}

TEST(ShellWelcomeView, TextsFromOutsideShowLiterally)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.welcomeSources.musicFolder = QStringLiteral("<b>x</b>");
    rig.delegate->welcome().show(false);
    const auto* folder = rig.delegate->welcome().view()->findChild<QLabel*>(QStringLiteral("welcome.music.folder"));
    EXPECT_EQ(folder->textFormat(), Qt::PlainText);
    EXPECT_EQ(folder->toolTip(), QStringLiteral("<b>x</b>"));
}
