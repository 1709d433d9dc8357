// The discovered section of the Music Assistant tab and the library window's discovery banner,
// over SettingsFixture's real discovery model on the scripted "/info" answers, the fake browser
// and the manual clock.
#include "SettingsTesting.h"

#include "Widgets/ProgressView.h"
#include "Settings/AddressProposalRow.h"
#include "Settings/DiscoveredServerRow.h"
#include "Settings/DiscoveredServersSection.h"
#include "Settings/LibraryDiscoveryBanner.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "TavlenTestSupport/SettingsFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Tavlen;
using namespace std::chrono_literals;
using SettingsTesting::SettingsHost;
using TavlenTestSupport::SettingsFixture;

namespace {

// This address is scripted by the tests but never announced by the fake browser. Its answer still
// becomes an offer (row 0 below), so a test that wants no offer from it must silence it.
const QUrl discoveryViewsWellKnown(QStringLiteral("http://homeassistant.local:8095"));

class DiscoveryViewsTest : public testing::Test {
protected:
    // The host goes first so the views drop their own use of the search. Stop is then called until
    // no user is left, because tests start the search themselves, and settle runs what stopping
    // posts.
    ~DiscoveryViewsTest() override
    {
        host.reset();
        while (fixture.discovery->userCount() > 0)
            fixture.discovery->stop();
        fixture.settle();
    }
    // Moves the manual clock, then lets the model and after it the widgets catch up, in that
    // order, so views see the model's new state.
    void advance(std::chrono::nanoseconds step)
    {
        fixture.clock.advance(step);
        fixture.settle();
        SettingsHost::settle();
    }
    // Only rows visible in the window count, as a hidden row may still be a child of it.
    QList<DiscoveredServerRow*> rows() const
    {
        QList<DiscoveredServerRow*> visible;
        for (DiscoveredServerRow* row : host->window->findChildren<DiscoveredServerRow*>())
            if (row->isVisibleTo(host->window.get()))
                visible << row;
        return visible;
    }
    // Two offers, the search still running on a third host.
    void twoOffersWhileSearching()
    {
        // The padded name checks trimming: the row shows Den. The answer for first carries no
        // name, and its row then shows the host, first, as its name.
        fixture.fetch.answer(discoveryViewsWellKnown, fixture.fetch.info("S1", QStringLiteral(" Den ")));
        fixture.fetch.answer(QUrl("http://first:8095"), fixture.fetch.info("S2"));
        // A silent third host keeps the search running, so the rows are checked while isSearching
        // is still true.
        fixture.fetch.silence(QUrl("http://third:8095"));
    }
    void announce()
    {
        fixture.browser->announce(QStringLiteral("first"));
        fixture.browser->announce(QStringLiteral("third"));
        fixture.settle();
        SettingsHost::settle();
    }

    SettingsFixture fixture;
    std::unique_ptr<SettingsHost> host;
};

} // namespace

TEST_F(DiscoveryViewsTest, SectionStatusLineWhileSearchingAndAfter)
{
    // Silencing the well-known host keeps the search looking until 3 s have passed, after which
    // the none-found line replaces the spinner.
    fixture.fetch.silence(discoveryViewsWellKnown);
    host = std::make_unique<SettingsHost>(new DiscoveredServersSection(*fixture.discovery, *fixture.settings));
    fixture.discovery->start();
    fixture.settle();
    SettingsHost::settle();
    EXPECT_TRUE(host->shows(QStringLiteral("discoveredLooking")));
    EXPECT_EQ(host->find<ProgressView>(QStringLiteral("discoveredLooking"))->label(),
              QStringLiteral("Looking for Music Assistant servers\u2026"));
    EXPECT_FALSE(host->shows(QStringLiteral("discoveredNoneFound")));
    advance(3s);
    EXPECT_FALSE(host->shows(QStringLiteral("discoveredLooking")));
    EXPECT_TRUE(host->shows(QStringLiteral("discoveredNoneFound")));
    EXPECT_EQ(host->find<QLabel>(QStringLiteral("discoveredNoneFound"))->text(), QStringLiteral("No other servers found."));
    // The section never starts or stops the search.
    EXPECT_EQ(fixture.discovery->userCount(), 1);
}

TEST_F(DiscoveryViewsTest, SectionRowsAndAdd)
{
    twoOffersWhileSearching();
    host = std::make_unique<SettingsHost>(new DiscoveredServersSection(*fixture.discovery, *fixture.settings));
    fixture.discovery->start();
    announce();
    ASSERT_TRUE(fixture.discovery->isSearching());
    // Two rows, one for the well-known host's answer and one for first; the silent third host
    // gives none.
    ASSERT_EQ(rows().size(), 2);
    EXPECT_FALSE(host->shows(QStringLiteral("discoveredLooking")));
    EXPECT_FALSE(host->shows(QStringLiteral("discoveredNoneFound")));
    EXPECT_EQ(rows().at(0)->nameLabel()->text(), QStringLiteral("Den"));
    EXPECT_EQ(rows().at(0)->hostLabel()->text(), QStringLiteral("homeassistant.local"));
    EXPECT_EQ(rows().at(1)->nameLabel()->text(), QStringLiteral("first"));
    EXPECT_EQ(rows().at(1)->hostLabel()->text(), QStringLiteral("first"));
    EXPECT_EQ(rows().at(0)->button()->text(), QStringLiteral("Add"));

    // Adding stores the server, and its offer then leaves the list, so the row for first moves to
    // index 0.
    QTest::mouseClick(rows().at(0)->button(), Qt::LeftButton);
    fixture.settle();
    SettingsHost::settle();
    EXPECT_EQ(fixture.settings->servers().size(), 1);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0)->nameLabel()->text(), QStringLiteral("first"));
}

// The offers come from the tab's own search, yet an idle banner lists none; it joins no search
// and, destroyed unpressed, stops nothing.
TEST_F(DiscoveryViewsTest, BannerIdleShowsNothingMoreEvenWithOffers)
{
    twoOffersWhileSearching();
    fixture.discovery->start(); // the Settings tab searches
    announce();
    ASSERT_EQ(fixture.discovery->offers().size(), 2);
    int opened = 0;
    auto* banner = new LibraryDiscoveryBanner(*fixture.discovery, *fixture.settings, [&] { ++opened; });
    host = std::make_unique<SettingsHost>(banner);
    EXPECT_EQ(banner->state(), SettingsRules::BannerState::idle);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(host->shows(QStringLiteral("bannerNoneFound")));
    EXPECT_TRUE(host->find(QStringLiteral("library.findServers"))->isEnabled());
    host.reset(); // never pressed: the tab's search goes on
    EXPECT_EQ(fixture.discovery->userCount(), 1);
}

TEST_F(DiscoveryViewsTest, BannerPressSearchesAddsAndStopsOnce)
{
    // The only answer comes after 1 s. After one second's advance the search has ended and the
    // find button is enabled again.
    fixture.fetch.answer(discoveryViewsWellKnown, fixture.fetch.info("S1", QStringLiteral("Den")), 1s);
    int opened = 0;
    auto* banner = new LibraryDiscoveryBanner(*fixture.discovery, *fixture.settings, [&] { ++opened; });
    host = std::make_unique<SettingsHost>(banner);
    auto* find = host->find<QPushButton>(QStringLiteral("library.findServers"));
    QTest::mouseClick(find, Qt::LeftButton);
    fixture.settle();
    SettingsHost::settle();
    EXPECT_EQ(fixture.discovery->userCount(), 1);
    EXPECT_FALSE(find->isEnabled());
    EXPECT_TRUE(host->shows(QStringLiteral("bannerSpinner")));
    advance(1s);
    ASSERT_FALSE(fixture.discovery->isSearching());
    EXPECT_TRUE(find->isEnabled());
    ASSERT_EQ(rows().size(), 1);
    // The banner's button reads Add with an ellipsis, unlike the section's, and pressing it below
    // also calls the banner's callback once.
    EXPECT_EQ(rows().at(0)->button()->text(), QStringLiteral("Add\u2026"));

    // Adding leaves no offer, so the banner switches to its none-found line.
    QTest::mouseClick(rows().at(0)->button(), Qt::LeftButton);
    fixture.settle();
    SettingsHost::settle();
    EXPECT_EQ(fixture.settings->servers().size(), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(host->shows(QStringLiteral("bannerNoneFound")));
    EXPECT_EQ(host->find<QLabel>(QStringLiteral("bannerNoneFound"))->text(), QStringLiteral("No servers found."));

    // A later press searches again.
    const int browsing = fixture.browser->callCount();
    // A second press browses again, but the user count stays at 1: the banner holds at most one
    // use of the search.
    QTest::mouseClick(find, Qt::LeftButton);
    fixture.settle();
    EXPECT_EQ(fixture.browser->callCount(), browsing + 1);
    EXPECT_EQ(fixture.discovery->userCount(), 1);

    // Going away stops once; shown again it is idle.
    host->window->hide();
    // Hiding the window releases the banner's use. Showing it again finds the banner idle, and
    // destroying it afterwards does not stop a second time, so the count stays 0.
    SettingsHost::settle();
    EXPECT_EQ(fixture.discovery->userCount(), 0);
    host->window->show();
    SettingsHost::settle();
    EXPECT_EQ(banner->state(), SettingsRules::BannerState::idle);
    host.reset();
    EXPECT_EQ(fixture.discovery->userCount(), 0);
}

TEST_F(DiscoveryViewsTest, BannerDestroyedWhileStartedStopsOnce)
{
    fixture.fetch.silence(discoveryViewsWellKnown);
    // With one other user already counting, the press brings the count to 2. Destroying the
    // started banner must take it back to 1, not to 0.
    fixture.discovery->start(); // another user
    auto* banner = new LibraryDiscoveryBanner(*fixture.discovery, *fixture.settings, [] {});
    host = std::make_unique<SettingsHost>(banner);
    QTest::mouseClick(host->find(QStringLiteral("library.findServers")), Qt::LeftButton);
    EXPECT_EQ(fixture.discovery->userCount(), 2);
    host.reset();
    EXPECT_EQ(fixture.discovery->userCount(), 1);
}

TEST_F(DiscoveryViewsTest, BannerShowsAVerifiedServerFoundAtANewAddressAndMovesItThere)
{
    // "Den" is configured and verified at an address that no longer answers; the network
    // announces it at another one.
    const QUrl stored(QStringLiteral("http://192.168.1.20:8095"));
    const QUrl moved(QStringLiteral("http://den:8095"));
    // Den is stored with server id S1 at an address that stays silent. The moved address answers
    // with the same id, so discovery can tie it to the stored server.
    fixture.storeServers({SettingsFixture::server(QStringLiteral("Den"), stored.toString(), QStringLiteral("S1"))});
    fixture.fetch.silence(stored);
    fixture.fetch.silence(discoveryViewsWellKnown);
    fixture.fetch.answer(moved, fixture.fetch.info("S1", QStringLiteral("Den")));
    auto* banner = new LibraryDiscoveryBanner(*fixture.discovery, *fixture.settings, [] {});
    host = std::make_unique<SettingsHost>(banner);
    QTest::mouseClick(host->find(QStringLiteral("library.findServers")), Qt::LeftButton);
    fixture.browser->announce(QStringLiteral("den"));
    fixture.settle();
    // Three seconds let the silent hosts time out, after which the banner reaches done.
    advance(3s); // the well-known host and the stored address stay silent
    ASSERT_EQ(banner->state(), SettingsRules::BannerState::done);

    // The answer at the moved address carries a configured id, so it shows as an address proposal
    // rather than an offer.
    EXPECT_TRUE(rows().isEmpty()) << "a configured server is not offered";
    EXPECT_FALSE(host->shows(QStringLiteral("bannerNoneFound")));
    const QList<AddressProposalRow*> proposals = host->window->findChildren<AddressProposalRow*>();
    ASSERT_EQ(proposals.size(), 1);
    ASSERT_TRUE(proposals.at(0)->isVisibleTo(host->window.get()));
    EXPECT_EQ(proposals.at(0)->textLabel()->text(),
              QStringLiteral("Den answers at a new address: http://den:8095. Use it only if you moved this server; its token "
                             "will be sent there."));
    EXPECT_EQ(proposals.at(0)->useButton()->text(), QStringLiteral("Use New Address"));

    // Using the proposal rewrites the stored address but keeps the server id, and the proposal row
    // goes away.
    QTest::mouseClick(proposals.at(0)->useButton(), Qt::LeftButton);
    fixture.settle();
    SettingsHost::settle();
    // The store is reloaded from the defaults to check that the new address was persisted, not
    // only changed in the settings model.
    const QList<MusicAssistantKit::MusicAssistantServerConfiguration> servers =
        MusicAssistantKit::MusicAssistantServerStore(fixture.defaults).load();
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers.at(0).address.baseURL, moved);
    EXPECT_EQ(servers.at(0).address.serverID, QStringLiteral("S1"));
    EXPECT_TRUE(host->window->findChildren<AddressProposalRow*>().isEmpty());
}
