// The Settings window's tab view over SettingsFixture, in a window of the test's own: the stored
// tab (read at construction and on each change of the key, written only by the user's pick),
// lazy pages, the window's title and size, the tabs' appear and disappear pairs, and every
// identifier of the four tabs.
#include "SettingsTesting.h"

#include "Settings/SettingsView.h"
#include "Widgets/WindowFit.h"

#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "TavlenTestSupport/SettingsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <map>

using namespace Tavlen;
using SettingsTesting::SettingsHost;

namespace {

// Each test gets a fresh SettingsFixture. open builds the view on the fixture's environment and
// hands it to a SettingsHost, which reparents it into the host's window. Resetting host therefore
// destroys the view too, and view dangles until the next open.
class SettingsViewTest : public testing::Test {
protected:
    SettingsView& open(bool show = true)
    {
        // With show false, the host neither shows the window nor settles. Appear-driven effects
        // then wait until the window is shown.
        view = new SettingsView(fixture.environment());
        host = std::make_unique<SettingsHost>(view, show);
        return *view;
    }
    void pick(SettingsTab tab)
    {
        // pick clicks the tab's rectangle as a user would, instead of setting the index. The
        // stored-tab tests depend on this: only the user's pick writes the key.
        QTabBar* bar = view->tabs()->tabBar();
        // The bar index is the tab's position in SettingsTabs::all(), which assumes the bar lists
        // the tabs in that order.
        const int index = int(SettingsTabs::all().indexOf(tab));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        // Settling runs posted events and pending tasks three times. The key write and the pages'
        // appear and disappear calls have then happened before the test looks.
        SettingsHost::settle();
    }
    // stored returns the raw QVariant, so tests can see a value of the wrong type left as it was.
    QVariant stored() const { return fixture.defaults.value(SettingsTabs::defaultsKey()); }

    TavlenTestSupport::SettingsFixture fixture;
    SettingsView* view = nullptr;
    std::unique_ptr<SettingsHost> host;
};

} // namespace

// Ctrl+Tab goes through the four tabs as the keyboard sends it to the window; on each, Tab goes
// from the tab bar through the page shown in reading order (rows from the top, each from the
// left) and round to the tab bar, never to a widget that does not show or to another page.
TEST_F(SettingsViewTest, TabGoesThroughThePageShownInReadingOrder)
{
    open();
    QWidget* window = host->window.get();
    // Key clicks reach the focus chain only in the active window, so the host's window is
    // activated first.
    QApplication::setActiveWindow(window);
    SettingsHost::settle();
    QTabBar* bar = view->tabs()->tabBar();
    bar->setFocus(Qt::OtherFocusReason);
    // at maps each widget's rectangle into window coordinates, so widgets under different parents
    // can be compared for reading order.
    const auto at = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint()), w->size()); };
    for (SettingsTab tab : SettingsTabs::all()) {
        const std::string name = SettingsTabs::label(tab).toStdString();
        // The first tab is already current when the window opens. Each later tab is reached by one
        // Ctrl+Tab sent to the window's handle.
        if (tab != SettingsTabs::all().constFirst()) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
            SettingsHost::settle();
        }
        EXPECT_EQ(view->currentTab(), tab) << name;
        // After Ctrl+Tab, focus must still be on the tab bar. The Tab walk below starts from
        // there.
        ASSERT_EQ(QApplication::focusWidget(), bar) << name;
        QWidget* page = view->page(tab);
        ASSERT_NE(page, nullptr) << name;
        QList<QWidget*> visited;
        // Sixty presses is a cap. A focus cycle that never returns to the bar ends the loop, and
        // the check after it then fails.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            SettingsHost::settle();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << name;
            if (focused == bar)
                break;
            EXPECT_TRUE(focused->isVisible() && !focused->size().isEmpty())
                << name << ": " << focused->metaObject()->className() << " does not show";
            EXPECT_TRUE(page->isAncestorOf(focused)) << name << ": " << focused->metaObject()->className()
                                                     << " is not on the page shown";
            if (!visited.isEmpty()) {
                const QRect before = at(visited.constLast());
                const QRect now = at(focused);
                // A widget is on the same row when its centre lies within the previous widget's
                // vertical extent. It must then lie further right; otherwise its top must be below
                // the previous centre. For example, with the previous widget at y 100 to 120, a
                // widget centred at y 115 is on the same row, while one whose top is 130 starts a
                // later row.
                const bool sameRow = now.center().y() >= before.top() && now.center().y() <= before.bottom();
                EXPECT_TRUE(sameRow ? now.left() > before.left() : now.top() > before.center().y())
                    << name << ": " << focused->metaObject()->className() << " " << focused->objectName().toStdString()
                    << " at (" << now.x() << ", " << now.y() << ") comes after "
                    << visited.constLast()->metaObject()->className() << " "
                    << visited.constLast()->objectName().toStdString() << " at (" << before.x() << ", "
                    << before.y() << ")";
            }
            visited << focused;
        }
        EXPECT_EQ(QApplication::focusWidget(), bar) << name << ": Tab did not come round to the tab bar";
    }
}

TEST_F(SettingsViewTest, FreshDefaultsOpenOnLibraryAndWriteNothing)
{
    open();
    EXPECT_EQ(view->currentTab(), SettingsTab::library);
    // Opening on the default tab writes nothing, so the key stays absent until the user picks.
    EXPECT_FALSE(fixture.defaults.contains(SettingsTabs::defaultsKey()));
    // The window title is the current tab's label, then an em dash, then "Tavlen Settings". It
    // follows every change of tab.
    EXPECT_EQ(host->window->windowTitle(), QStringLiteral("Library \u2014 Tavlen Settings"));
    // Every page is built with the window.
    for (SettingsTab tab : SettingsTabs::all())
        EXPECT_TRUE(view->page(tab)) << SettingsTabs::rawValue(tab).toStdString();
}

TEST_F(SettingsViewTest, StoredTabOpensAndTheUsersPickIsStored)
{
    // The raw value is stored before open, because the view reads the key at construction.
    fixture.defaults.set(SettingsTabs::defaultsKey(), QStringLiteral("skins"));
    open();
    EXPECT_EQ(view->currentTab(), SettingsTab::skins);
    EXPECT_EQ(host->window->windowTitle(), QStringLiteral("Skins \u2014 Tavlen Settings"));
    pick(SettingsTab::updates);
    EXPECT_EQ(view->currentTab(), SettingsTab::updates);
    EXPECT_EQ(stored(), QVariant(QStringLiteral("updates")));
    EXPECT_EQ(host->window->windowTitle(), QStringLiteral("Updates \u2014 Tavlen Settings"));
}

TEST_F(SettingsViewTest, UnknownOrWrongTypeOpensLibraryAndStaysUntilAPick)
{
    // "Skins" has the wrong case and 7 has the wrong type. Both open on Library, but the stored
    // value stays as it is until a pick overwrites it.
    for (const QVariant& value : {QVariant(QStringLiteral("Skins")), QVariant(qint64(7))}) {
        fixture.defaults.set(SettingsTabs::defaultsKey(), value);
        open();
        EXPECT_EQ(view->currentTab(), SettingsTab::library);
        EXPECT_EQ(stored(), value);
        pick(SettingsTab::skins);
        EXPECT_EQ(stored(), QVariant(QStringLiteral("skins")));
        // Resetting the host destroys the window and view, so the next round's open reads the next
        // stored value afresh.
        host.reset();
    }
}

TEST_F(SettingsViewTest, WritingTheKeyWhileOpenShowsThatTabWithoutRewritingIt)
{
    fixture.defaults.set(SettingsTabs::defaultsKey(), QStringLiteral("skins"));
    open();
    int writes = 0;
    // The counter is connected after open, so it counts only later writes. A count of 1 means the
    // test's own set is the only write: showing the tab in response does not write the key back.
    QObject::connect(&fixture.defaults, &Support::Defaults::changed, [&](const QString& key) {
        writes += key == SettingsTabs::defaultsKey() ? 1 : 0;
    });
    fixture.defaults.set(SettingsTabs::defaultsKey(), QStringLiteral("musicAssistant"));
    SettingsHost::settle();
    EXPECT_EQ(view->currentTab(), SettingsTab::musicAssistant);
    EXPECT_EQ(stored(), QVariant(QStringLiteral("musicAssistant")));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(host->window->windowTitle(), QStringLiteral("Music Assistant \u2014 Tavlen Settings"));
}

TEST_F(SettingsViewTest, ContentIs480WideAndTheWindowKeepsOneSizeOnEveryTab)
{
    open();
    // For each tab, the lambda picks it, checks that the page is contentWidth wide and at the top,
    // and records the window size. It then requires every tab to give Library's size and returns
    // that size.
    const auto sizeOnEveryTab = [&](const char* when) {
        SCOPED_TRACE(when);
        std::map<SettingsTab, QSize> sizes;
        for (SettingsTab tab : SettingsTabs::all()) {
            pick(tab);
            EXPECT_TRUE(view->page(tab));
            if (!view->page(tab))
                continue;
            EXPECT_EQ(view->page(tab)->width(), SettingsView::contentWidth) << SettingsTabs::rawValue(tab).toStdString();
            EXPECT_EQ(view->page(tab)->y(), 0); // at the top, whatever room the window has
            sizes[tab] = host->window->size();
            // Equal minimum and maximum sizes make the window a fixed size at any moment, while
            // growth is still allowed between moments.
            EXPECT_EQ(host->window->minimumSize(), host->window->maximumSize()); // not resizable
        }
        for (SettingsTab tab : SettingsTabs::all())
            EXPECT_EQ(sizes[tab], sizes[SettingsTab::library]) << SettingsTabs::rawValue(tab).toStdString();
        return sizes[SettingsTab::library];
    };
    const QSize first = sizeOnEveryTab("at first");

    // A page that grows (a selected server adds two sections) may grow the window, for every tab
    // alike; the window stays within the screen, the page scrolling when it must.
    pick(SettingsTab::musicAssistant);
    // The server is added while the Music Assistant tab shows, so that page grows before every tab
    // is measured again.
    fixture.settings->addServer();
    SettingsHost::settle();
    const QSize grown = sizeOnEveryTab("with a selected server");
    EXPECT_GE(grown.height(), first.height());
    EXPECT_LE(host->window->height(), host->window->screen()->availableGeometry().height());
}

// Placed low on its screen, the window grows (a selected server adds two sections) and stays on
// the screen's available area, frame included: it moves up as far as it must, and where the
// screen is too short for it its page scrolls.
TEST_F(SettingsViewTest, AWindowPlacedLowGrowsAndStaysOnItsScreen)
{
    open();
    pick(SettingsTab::musicAssistant);
    QWidget& window = *host->window;
    // WindowFit::area gives the screen area the window's frame must stay within.
    const QRect area = WindowFit::area(*window.screen());
    // As low as it fits: its frame's bottom on the area's.
    window.move(area.left() + 40, area.bottom() + 1 - window.frameGeometry().height());
    SettingsHost::settle();
    // The window must start fully inside the area; otherwise the check after growing would prove
    // nothing.
    ASSERT_TRUE(area.contains(window.frameGeometry()));
    const int before = window.height();

    fixture.settings->addServer();
    SettingsHost::settle();
    EXPECT_GT(window.height(), before) << "the window did not grow";
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "the window stands at " << window.frameGeometry().y() << " and ends at " << window.frameGeometry().bottom()
        << ", past the area's " << area.bottom();
    // Only the vertical position may change: the window keeps its left edge at 40 past the area's
    // left.
    EXPECT_EQ(window.x(), area.left() + 40) << "the window moved sideways";
}

TEST_F(SettingsViewTest, MusicAssistantTabAppearsOnceAndLeavesTheDiscoveryWithoutUsers)
{
    fixture.storeServers({TavlenTestSupport::SettingsFixture::server("Den", "http://den.local:8095")});
    open();
    // The discovery's user count is 1 only while the Music Assistant tab shows in a visible
    // window. Switching tabs, closing the window and destroying it each bring it back to 0, and
    // showing the window again restores it.
    EXPECT_EQ(fixture.discovery->userCount(), 0);
    // The view is built but the tab has not appeared, so the stored server is not yet loaded. The
    // first pick of the tab loads it.
    EXPECT_TRUE(fixture.settings->servers().isEmpty()); // the settings model reads on appeared()
    pick(SettingsTab::musicAssistant);
    EXPECT_EQ(fixture.discovery->userCount(), 1);
    EXPECT_EQ(fixture.settings->servers().size(), 1);
    pick(SettingsTab::skins);
    EXPECT_EQ(fixture.discovery->userCount(), 0);
    pick(SettingsTab::musicAssistant);
    EXPECT_EQ(fixture.discovery->userCount(), 1);
    host->window->close();
    SettingsHost::settle();
    EXPECT_EQ(fixture.discovery->userCount(), 0);
    host->window->show();
    SettingsHost::settle();
    EXPECT_EQ(fixture.discovery->userCount(), 1);
    host.reset();
    EXPECT_EQ(fixture.discovery->userCount(), 0);
}

TEST_F(SettingsViewTest, LibraryTabFollowsTheFolderOnlyWhileShown)
{
    open();
    // A fresh window opens on Library, so the folder settings are subscribed at once. Moving to
    // another tab drops the subscription.
    EXPECT_TRUE(fixture.folderSettings->isSubscribed());
    pick(SettingsTab::skins);
    EXPECT_FALSE(fixture.folderSettings->isSubscribed());
}

// Every identifier of the four tabs, its widget type and fixed text.
struct SettingsIdentifierCase {
    // type is compared with the exact class name from the meta-object, so a subclass of the listed
    // type fails. A null text skips the button-text check.
    SettingsTab tab;
    const char* id;
    const char* type;
    const char* text;
};

TEST_F(SettingsViewTest, EveryIdentifierReachesItsWidget)
{
    // A server is added before opening, so the sections that exist only with a selected server are
    // present when the Music Assistant tab appears.
    fixture.settings->addServer();
    open();
    const SettingsIdentifierCase cases[] = {
        {SettingsTab::library, "library.source", "QWidget", nullptr},
        {SettingsTab::library, "library.maReason", "QLabel", nullptr},
        {SettingsTab::library, "library.sourceStatus", "QLabel", nullptr},
        {SettingsTab::library, "library.sourceRetry", "QPushButton", "Retry Now"},
        {SettingsTab::library, "library.folder", "Tavlen::PathLabel", nullptr},
        {SettingsTab::library, "library.choose", "QPushButton", "Choose\u2026"},
        {SettingsTab::library, "library.clear", "QPushButton", "Clear"},
        {SettingsTab::library, "library.status", "QLabel", nullptr},
        {SettingsTab::library, "library.reindex", "QPushButton", "Reindex"},
        {SettingsTab::musicAssistant, "ma.servers", "QListView", nullptr},
        {SettingsTab::musicAssistant, "ma.add", "QToolButton", "Add Server"},
        {SettingsTab::musicAssistant, "ma.remove", "QToolButton", "Remove Server"},
        {SettingsTab::musicAssistant, "ma.reason", "QLabel", nullptr},
        {SettingsTab::musicAssistant, "ma.checkNow", "QPushButton", "Check Now"},
        {SettingsTab::musicAssistant, "ma.sendspin.enabled", "QCheckBox", "Play Music Assistant on this computer"},
        {SettingsTab::musicAssistant, "ma.sendspin.status", "QLabel", nullptr},
        {SettingsTab::musicAssistant, "ma.stopOnQuit", "QCheckBox", "Stop playback when Tavlen quits"},
        {SettingsTab::musicAssistant, "ma.name", "QLineEdit", nullptr},
        {SettingsTab::musicAssistant, "ma.address", "QLineEdit", nullptr},
        {SettingsTab::musicAssistant, "ma.token", "QLineEdit", nullptr},
        {SettingsTab::musicAssistant, "ma.removeToken", "QPushButton", "Remove Token"},
        {SettingsTab::musicAssistant, "ma.test", "QPushButton", "Test Connection"},
        {SettingsTab::musicAssistant, "ma.status", "QLabel", nullptr},
        {SettingsTab::musicAssistant, "ma.replace", "QPushButton", "Replace With This Server\u2026"},
        {SettingsTab::musicAssistant, "ma.networkName", "QLineEdit", nullptr},
        {SettingsTab::musicAssistant, "ma.useCurrentNetwork", "QPushButton", "Use Current Network"},
        {SettingsTab::skins, "skins.folder", "Tavlen::PathLabel", nullptr},
        {SettingsTab::skins, "skins.choose", "QPushButton", "Choose\u2026"},
        {SettingsTab::skins, "skins.counts", "QLabel", nullptr},
        {SettingsTab::skins, "skins.scan", "QPushButton", "Scan"},
        {SettingsTab::skins, "skins.reset", "QPushButton", "Reset"},
        {SettingsTab::skins, "skins.museum.nsfw", "QCheckBox", "Show NSFW skins from the Skin Museum"},
        {SettingsTab::updates, "updates.autoCheck", "QCheckBox", "Automatically check for updates"},
        {SettingsTab::updates, "updates.checkNow", "QPushButton", "Check Now"},
    };
    for (const SettingsIdentifierCase& c : cases) {
        pick(c.tab);
        const QString name = QString::fromUtf8(c.id);
        // The search starts from that tab's page, so each identifier must be on its own tab's page
        // and must occur there exactly once.
        const QList<QWidget*> found = view->page(c.tab)->findChildren<QWidget*>(name);
        ASSERT_EQ(found.size(), 1) << c.id;
        EXPECT_STREQ(found.first()->metaObject()->className(), c.type) << c.id;
        if (!c.text)
            continue;
        // Fixed text is checked only through QAbstractButton. A row with text on a widget that is
        // not a button fails the assertion.
        const auto* button = qobject_cast<QAbstractButton*>(found.first());
        ASSERT_TRUE(button) << c.id;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text)) << c.id;
    }
    // The discovered rows carry "ma.discovered.add"; the tab has no other identifiers.
    QStringList libraryNames;
    for (QWidget* child : view->page(SettingsTab::library)->findChildren<QWidget*>())
        if (child->objectName().startsWith(QStringLiteral("library.")))
            libraryNames << child->objectName();
    // Nine is the count of library entries in the table above. Any further "library." name on the
    // page fails this check.
    EXPECT_EQ(libraryNames.size(), 9);
}
