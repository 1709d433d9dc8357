// The Music Assistant tab over SettingsFixture's real settings model, selection controller and
// discovery model: the server list and its rows (roles, the "In Use" badge, drag reorder), add and
// remove, Check Now, the selected server's fields, token, test and status, address proposals, the
// Wi-Fi networks and This Mac.
#include "SettingsTesting.h"

#include "Settings/MusicAssistantSettingsView.h"
#include "Settings/ServerListModel.h"
#include "Settings/StatusDot.h"

#include "LibraryBrowser/QuitStop.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "Controllers/SendspinController.h"
#include "TavlenTestSupport/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Tavlen;
using MusicAssistantKit::MusicAssistantServerConfiguration;
using SettingsTesting::SettingsHost;
using TavlenTestSupport::SettingsFixture;

namespace {

class MusicAssistantTabTest : public testing::Test {
protected:
    // Only the host is dropped here; the fixture, declared first, is destroyed after it.
    ~MusicAssistantTabTest() override { host.reset(); }

    void open(const QList<MusicAssistantServerConfiguration>& stored = {})
    {
        // Servers are stored before the view is built, so the view opens over them rather than
        // having them added later.
        if (!stored.isEmpty())
            fixture.storeServers(stored);
        view = new MusicAssistantSettingsView(*fixture.settings, fixture.selection.get(), fixture.discovery.get(),
                                              *fixture.sendspin, fixture.defaults);
        host = std::make_unique<SettingsHost>(view);
        // Settles the fixture so the work started by opening has been handled before any check.
        fixture.settle();
    }
    template <typename T = QWidget>
    T* find(const char* name) const { return host->find<T>(QString::fromUtf8(name)); }
    bool shows(const char* name) const { return host->shows(QString::fromUtf8(name)); }
    void click(const char* name)
    {
        // Every click is followed by a settle, so model updates have reached the widgets before
        // the next check.
        QTest::mouseClick(find(name), Qt::LeftButton);
        fixture.settle();
    }
    QListView* list() const { return find<QListView>("ma.servers"); }
    // Reads the server list model directly at the given row and role, not through the view's
    // painting.
    QVariant role(int row, int role) const { return view->serverList()->index(row).data(role); }
    QStringList names() const
    {
        // Names in the settings model's order, which is the stored order.
        QStringList all;
        for (const auto& server : fixture.settings->servers())
            all << server.name;
        return all;
    }
    void selectRow(int row)
    {
        // Clicks the centre of the row's visual rect in the viewport, as a user selecting it
        // would.
        const QRect rect = list()->visualRect(view->serverList()->index(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        fixture.settle();
    }
    // The list's internal move as the view's drop of row `from` on the upper or lower half of `onto`.
    void drop(int from, int onto, bool lowerHalf)
    {
        // The mime data comes from the list model itself. The point sits 2 pixels inside the top
        // or bottom edge of the target row, which decides whether the row lands before or after
        // it. Enter, move and drop are sent in that order to the viewport.
        std::unique_ptr<QMimeData> data(view->serverList()->mimeData({view->serverList()->index(from)}));
        const QRect rect = list()->visualRect(view->serverList()->index(onto));
        const QPoint at(rect.center().x(), lowerHalf ? rect.bottom() - 2 : rect.top() + 2);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &move);
        QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &dropped);
        fixture.settle();
    }
    void resolve()
    {
        // Starts a resolution and runs it to completion before settling. This suits tests whose
        // fetch answers arrive without delay.
        auto resolving = fixture.selection->resolveNow();
        TestSupport::runTask(std::move(resolving));
        fixture.settle();
    }

    SettingsFixture fixture;
    MusicAssistantSettingsView* view = nullptr;
    std::unique_ptr<SettingsHost> host;
};

} // namespace

TEST_F(MusicAssistantTabTest, NoServersThenAddSelectsAndRemoveRemovesAtOnce)
{
    open();
    // The fatal tester checks the list model's consistency on every change for the rest of the
    // test.
    QAbstractItemModelTester tester(view->serverList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(view->serverList()->rowCount(), 0);
    EXPECT_FALSE(find("ma.remove")->isEnabled());
    EXPECT_FALSE(shows("ma.name"));
    EXPECT_FALSE(shows("ma.networkName"));
    // Even empty, the list keeps a height of at least 84 pixels.
    EXPECT_GE(list()->height(), 84);

    click("ma.add");
    ASSERT_EQ(view->serverList()->rowCount(), 1);
    // Adding selects the new server, and the list selection follows it.
    EXPECT_TRUE(fixture.settings->selectedID());
    EXPECT_EQ(list()->selectionModel()->selectedRows().value(0).row(), 0);
    // A new row has no address and an outline dot.
    EXPECT_EQ(role(0, ServerListModel::hostRole).toString(), QStringLiteral("No address"));
    EXPECT_EQ(StatusDotKind(role(0, ServerListModel::dotRole).toInt()), StatusDotKind::outline);
    EXPECT_TRUE(shows("ma.name"));
    EXPECT_TRUE(shows("ma.networkName"));
    EXPECT_TRUE(find("ma.remove")->isEnabled());

    // Remove acts at once, with no confirmation.
    click("ma.remove");
    EXPECT_EQ(view->serverList()->rowCount(), 0);
    EXPECT_FALSE(shows("ma.name"));
}

TEST_F(MusicAssistantTabTest, RowsShowProbeOutcomesAndTheServerInUse)
{
    // The reachable server ranks last, so the selection decides only after both others failed and
    // every row has an outcome.
    const auto a = SettingsFixture::server("<b>Loft</b>", "http://10.0.0.2:8095", "loft-id");
    const auto b = SettingsFixture::server("Attic", "http://10.0.0.3:8095", "attic-id");
    const auto c = SettingsFixture::server("Den", "http://10.0.0.1:8095", "den-id");
    // Den answers with its own id, Loft's address answers as another server, and Attic refuses.
    // After resolving, rows a, b and c show orange, grey and green.
    fixture.fetch.answer(QUrl("http://10.0.0.1:8095"), fixture.fetch.info("den-id"));
    fixture.fetch.answer(QUrl("http://10.0.0.2:8095"), fixture.fetch.info("someone-else"));
    fixture.fetch.refuse(QUrl("http://10.0.0.3:8095"));
    open({a, b, c});
    QAbstractItemModelTester tester(view->serverList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Before resolving, no row is in use.
    EXPECT_FALSE(role(2, ServerListModel::inUseRole).toBool());
    resolve();
    EXPECT_EQ(StatusDotKind(role(0, ServerListModel::dotRole).toInt()), StatusDotKind::orange);
    EXPECT_EQ(StatusDotKind(role(1, ServerListModel::dotRole).toInt()), StatusDotKind::grey);
    EXPECT_EQ(StatusDotKind(role(2, ServerListModel::dotRole).toInt()), StatusDotKind::green);
    EXPECT_EQ(role(0, Qt::ToolTipRole).toString(), QStringLiteral("Different server at this address"));
    EXPECT_FALSE(role(2, Qt::ToolTipRole).isValid());
    // The name is shown verbatim, markup included, and the host column shows only the host,
    // without scheme or port.
    EXPECT_EQ(role(0, Qt::DisplayRole).toString(), QStringLiteral("<b>Loft</b>"));
    EXPECT_EQ(role(0, ServerListModel::hostRole).toString(), QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(role(0, ServerListModel::inUseRole).toBool());
    EXPECT_FALSE(role(1, ServerListModel::inUseRole).toBool());
    EXPECT_TRUE(role(2, ServerListModel::inUseRole).toBool());

    // A successful test of the mismatch row: green, the tooltip stays.
    selectRow(0);
    // The test stays held, showing the testing dot, until fixture.release() delivers an outcome.
    fixture.settings->testConnection();
    fixture.settle();
    EXPECT_EQ(StatusDotKind(role(0, ServerListModel::dotRole).toInt()), StatusDotKind::testing);
    fixture.release(MusicAssistantKit::MusicAssistantConnectionTest::Outcome::connected(fixture.fetch.info("loft-id")));
    EXPECT_EQ(StatusDotKind(role(0, ServerListModel::dotRole).toInt()), StatusDotKind::green);
    // The mismatch tooltip from the resolution survives the green result of the test.
    EXPECT_EQ(role(0, Qt::ToolTipRole).toString(), QStringLiteral("Different server at this address"));
}

// The mend: a decision that moves the server in use without changing any outcome still refreshes
// the badge.
TEST_F(MusicAssistantTabTest, InUseFollowsANewDecisionWithTheSameOutcomes)
{
    // The better-ranked server answers last each time, so both resolutions record both servers
    // as reachable and differ only in the server chosen.
    const auto a = SettingsFixture::server("Den", "http://10.0.0.1:8095", "den-id");
    const auto b = SettingsFixture::server("Office", "http://10.0.0.2:8095", "office-id", {"Office"});
    // Starts a resolution and settles so the undelayed answer lands. It then advances the clock
    // one second so the delayed answer arrives, and finishes the task.
    const auto resolveWithLateAnswer = [this] {
        auto resolving = fixture.selection->resolveNow();
        fixture.settle();
        fixture.clock.advance(std::chrono::seconds(1));
        TestSupport::runTask(std::move(resolving));
        fixture.settle();
    };
    // First round: Den answers a second late and Office at once, and Den ends up in use.
    fixture.fetch.answer(QUrl("http://10.0.0.1:8095"), fixture.fetch.info("den-id"), std::chrono::seconds(1));
    fixture.fetch.answer(QUrl("http://10.0.0.2:8095"), fixture.fetch.info("office-id"));
    open({a, b});
    resolveWithLateAnswer();
    ASSERT_TRUE(role(0, ServerListModel::inUseRole).toBool());
    const auto outcomes = fixture.selection->lastOutcomes();
    ASSERT_EQ(outcomes.size(), 2);

    // Watch dataChanged only from the second round on.
    QSignalSpy refreshed(view->serverList(), &QAbstractItemModel::dataChanged);
    // The fourth argument ties Office to a network named "Office"; switching the fake Wi-Fi to
    // that name is what moves the choice to Office.
    fixture.wifi.ssid = QStringLiteral("Office");
    fixture.fetch.answer(QUrl("http://10.0.0.1:8095"), fixture.fetch.info("den-id"));
    fixture.fetch.answer(QUrl("http://10.0.0.2:8095"), fixture.fetch.info("office-id"), std::chrono::seconds(1));
    resolveWithLateAnswer();
    // The outcomes equal the first round's, so only the chosen server differs. The badge must
    // still move, and the spy shows the list model signalled it.
    ASSERT_EQ(fixture.selection->lastOutcomes(), outcomes);
    EXPECT_FALSE(role(0, ServerListModel::inUseRole).toBool());
    EXPECT_TRUE(role(1, ServerListModel::inUseRole).toBool());
    EXPECT_FALSE(refreshed.isEmpty());
}

TEST_F(MusicAssistantTabTest, DropsMoveRowsCountedBeforeTheMove)
{
    open({SettingsFixture::server("One", "http://10.0.0.1:8095"), SettingsFixture::server("Two", "http://10.0.0.2:8095"),
          SettingsFixture::server("Three", "http://10.0.0.3:8095")});
    QAbstractItemModelTester tester(view->serverList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // drop(0, 2, true) puts One after Three; drop(2, 0, false) puts it back above Two.
    drop(0, 2, true); // {0} → 3
    EXPECT_EQ(names(), (QStringList{"Two", "Three", "One"}));
    drop(2, 0, false); // {2} → 0
    EXPECT_EQ(names(), (QStringList{"One", "Two", "Three"}));
    // The new order is saved: the store reloaded from defaults matches the model.
    QStringList stored;
    for (const auto& server : MusicAssistantKit::MusicAssistantServerStore(fixture.defaults).load())
        stored << server.name;
    EXPECT_EQ(stored, names());
    EXPECT_EQ(role(0, Qt::DisplayRole).toString(), QStringLiteral("One"));
}

TEST_F(MusicAssistantTabTest, AFailedTestIsWhatTheRowTheIdentityAndCheckNowSay)
{
    open({SettingsFixture::server("Loft", "http://127.0.0.1:8095")});
    selectRow(0);
    // Before any test, the identity line says the server has not been tested.
    EXPECT_EQ(find<QLabel>("maIdentity")->text(), QStringLiteral("Not tested yet"));

    click("ma.test");
    // The held test is released with an unreachable failure, which sets the status label, a red
    // dot and the identity line together.
    fixture.release(MusicAssistantKit::MusicAssistantConnectionTest::Outcome::failed(
        MusicAssistantKit::MusicAssistantConnectionFailure::unreachable(
            QStringLiteral("Can't reach the Music Assistant server."))));
    EXPECT_EQ(find<QLabel>("ma.status")->text(), QStringLiteral("Can't reach the Music Assistant server."));
    EXPECT_EQ(StatusDotKind(role(0, ServerListModel::dotRole).toInt()), StatusDotKind::red);
    EXPECT_EQ(find<QLabel>("maIdentity")->text(), QStringLiteral("Not verified: the last test failed"));

    // A resolution after the failed test also reports that no server is reachable.
    click("ma.checkNow");
    resolve();
    EXPECT_EQ(find<QLabel>("ma.reason")->text(), QStringLiteral("No Music Assistant server reachable"));
}

TEST_F(MusicAssistantTabTest, RowsShowTheNameAndANewEntryIsBlankUntilTyped)
{
    open({SettingsFixture::server("Music Assistant", "http://127.0.0.1:8095")});
    EXPECT_EQ(role(0, Qt::DisplayRole).toString(), QStringLiteral("Music Assistant"));
    EXPECT_EQ(role(0, ServerListModel::hostRole).toString(), QStringLiteral("127.0.0.1"));

    click("ma.add");
    ASSERT_EQ(view->serverList()->rowCount(), 2);
    // A new entry's name is empty, not filled from the address placeholder.
    EXPECT_EQ(role(1, Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(role(1, Qt::DisplayRole).toString().contains(QStringLiteral("homeassistant")));
    EXPECT_EQ(find<QLineEdit>("ma.address")->text(), QString());
    find<QLineEdit>("ma.name")->selectAll();
    // selectAll() first, so typing replaces the field's contents.
    QTest::keyClicks(find<QLineEdit>("ma.name"), QStringLiteral("Attic"));
    fixture.settle();
    EXPECT_EQ(role(1, Qt::DisplayRole).toString(), QStringLiteral("Attic"));
}

// The row follows the address once its typing is done, by Return or by leaving the field; a draft
// that does not parse changes nothing stored.
TEST_F(MusicAssistantTabTest, ANewRowFollowsTheAddressWhenTheFieldIsLeft)
{
    open();
    click("ma.add");
    auto* address = find<QLineEdit>("ma.address");
    // Sends the focus-out by hand, as tabbing away would, then settles.
    const auto leave = [&] {
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(address, &left);
        fixture.settle();
    };
    // A plain-http address to a public host name is not accepted, so the row still says "No
    // address".
    QTest::keyClicks(address, QStringLiteral("http://example.com"));
    leave();
    EXPECT_EQ(role(0, ServerListModel::hostRole).toString(), QStringLiteral("No address"));

    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("10.0.0.9:8095"));
    leave();
    EXPECT_EQ(role(0, ServerListModel::hostRole).toString(), QStringLiteral("10.0.0.9"));
    // With a valid address, the still-empty name shows as "Music Assistant".
    EXPECT_EQ(role(0, Qt::DisplayRole).toString(), QStringLiteral("Music Assistant"));
    // The accepted address reaches the store as well as the row.
    EXPECT_EQ(MusicAssistantKit::MusicAssistantServerStore(fixture.defaults).load().value(0).address.baseURL.host(),
              QStringLiteral("10.0.0.9"));

    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("10.0.0.10:8095"));
    // Return commits the address without leaving the field.
    QTest::keyClick(address, Qt::Key_Return);
    fixture.settle();
    EXPECT_EQ(role(0, ServerListModel::hostRole).toString(), QStringLiteral("10.0.0.10"));
}

TEST_F(MusicAssistantTabTest, CheckNowIsDisabledWhileAResolutionRuns)
{
    // Silenced: the probe never answers, so the resolution runs until it times out.
    fixture.fetch.silence(QUrl("http://10.0.0.1:8095"));
    open({SettingsFixture::server("Den", "http://10.0.0.1:8095", "den-id")});
    const qint64 before = fixture.selection->resolutionCount();
    click("ma.checkNow");
    EXPECT_EQ(fixture.selection->resolutionCount(), before + 1);
    EXPECT_TRUE(fixture.selection->isResolving());
    EXPECT_TRUE(shows("maResolvingIndicator"));
    EXPECT_FALSE(find("ma.checkNow")->isEnabled());
    fixture.clock.advance(std::chrono::seconds(4)); // the probe times out
    fixture.settle();
    // Wait for the selection's pending work so the resolution has really ended before checking.
    TestSupport::runTask(fixture.selection->waitForPending());
    fixture.settle();
    ASSERT_FALSE(fixture.selection->isResolving());
    EXPECT_FALSE(shows("maResolvingIndicator"));
    EXPECT_TRUE(find("ma.checkNow")->isEnabled());
    // Afterwards the reason line mirrors the selection's reason text.
    EXPECT_EQ(find<QLabel>("ma.reason")->text(), fixture.selection->reasonText());
    // A second click starts another resolution.
    click("ma.checkNow");
    EXPECT_EQ(fixture.selection->resolutionCount(), before + 2);
}

TEST_F(MusicAssistantTabTest, SelectedServerFieldsTokenAndTest)
{
    const auto den = SettingsFixture::server("Den", "http://10.0.0.1:8095", "den-id");
    open({den});
    selectRow(0);
    auto* token = find<QLineEdit>("ma.token");
    // The token field masks what is typed.
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>("ma.address")->placeholderText(), QStringLiteral("homeassistant.local:8095"));
    // The stored server id already matches Den, so the identity reads as verified before any test.
    EXPECT_EQ(find<QLabel>("maIdentity")->text(), QStringLiteral("Verified: Den"));

    // No token stored: the help prompt and "Remove Token" disabled.
    EXPECT_EQ(token->placeholderText(), QStringLiteral("Long-lived token from Music Assistant \u203a Profile"));
    EXPECT_FALSE(find("ma.removeToken")->isEnabled());
    QTest::keyClicks(token, QStringLiteral("secret-token"));
    // Return saves the token. The placeholder then says it is stored, without showing the secret.
    QTest::keyClick(token, Qt::Key_Return);
    fixture.settle();
    EXPECT_EQ(token->placeholderText(), QStringLiteral("Saved in the keyring"));
    EXPECT_TRUE(find("ma.removeToken")->isEnabled());
    EXPECT_FALSE(token->placeholderText().contains(QStringLiteral("secret")));

    // A held test: spinner and Cancel, no status.
    click("ma.test");
    EXPECT_TRUE(shows("maTestingIndicator"));
    EXPECT_TRUE(shows("maCancelTest"));
    EXPECT_FALSE(shows("ma.status"));
    // Cancelling hides the Cancel button again.
    click("maCancelTest");
    EXPECT_FALSE(shows("maCancelTest"));

    // A different server answers: red status, the note and "Replace With This Server…".
    click("ma.test");
    fixture.release(MusicAssistantKit::MusicAssistantConnectionTest::Outcome::failed(
        MusicAssistantKit::MusicAssistantConnectionFailure::serverMismatch(QStringLiteral("Kitchen"))));
    EXPECT_TRUE(shows("ma.status"));
    EXPECT_EQ(find<QLabel>("ma.status")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(shows("maMismatchNote"));
    ASSERT_TRUE(shows("ma.replace"));
    // Replace clears the stored server id, so the identity falls back to "Not tested yet".
    click("ma.replace");
    EXPECT_FALSE(fixture.settings->selected()->address.serverID);
    EXPECT_FALSE(shows("ma.replace"));
    EXPECT_EQ(find<QLabel>("maIdentity")->text(), QStringLiteral("Not tested yet"));

    // Any other failure has no replace button.
    click("ma.test");
    fixture.release(MusicAssistantKit::MusicAssistantConnectionTest::Outcome::failed(
        MusicAssistantKit::MusicAssistantConnectionFailure::tokenRejected()));
    EXPECT_TRUE(shows("ma.status"));
    EXPECT_FALSE(shows("ma.replace"));

    // A test whose server names itself: the name the user chose stays, and so does the label.
    click("ma.test");
    fixture.release(
        MusicAssistantKit::MusicAssistantConnectionTest::Outcome::connected(fixture.fetch.info("den-id", "Kitchen")));
    EXPECT_EQ(find<QLabel>("maIdentity")->text(), QStringLiteral("Verified: Den"));
}

TEST_F(MusicAssistantTabTest, AddressHintAndFieldsReachTheModelAsTyped)
{
    open();
    click("ma.add");
    auto* address = find<QLineEdit>("ma.address");
    auto* hint = find<QLabel>("maAddressHint");
    address->clear();
    // The model's address is cleared too, so field and model start out equal.
    fixture.settings->setAddressText(QString());
    fixture.settle();
    const QString help = QStringLiteral("A host name or IP address. Plain http works on your local network and over "
                                        "Tailscale (IP addresses and .ts.net names); any other address needs https.");
    EXPECT_EQ(hint->text(), help);
    QTest::keyClicks(address, QStringLiteral("http://nas.tail1234.ts.net"));
    fixture.settle();
    EXPECT_EQ(fixture.settings->addressText(), QStringLiteral("http://nas.tail1234.ts.net"));
    // Plain http to a .ts.net name keeps the general help text.
    EXPECT_EQ(hint->text(), help);
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("http://example.com"));
    fixture.settle();
    // Plain http to any other public name shows the https-required message in red.
    EXPECT_EQ(hint->text(), MusicAssistantKit::MusicAssistantAddressInput::message(
                                MusicAssistantKit::MusicAssistantAddressInput::Problem::httpsRequired));
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(Qt::red));

    // The name as typed, markup and format characters shown verbatim.
    auto* name = find<QLineEdit>("ma.name");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("<b>x</b> 50%d"));
    fixture.settle();
    EXPECT_EQ(fixture.settings->name(), QStringLiteral("<b>x</b> 50%d"));
    EXPECT_EQ(role(0, Qt::DisplayRole).toString(), QStringLiteral("<b>x</b> 50%d"));
}

TEST_F(MusicAssistantTabTest, AddressProposalRows)
{
    const auto den = SettingsFixture::server("Den", "http://10.0.0.1:8095", "den-id");
    open({den});
    // With no proposal there is no "Use New Address" button.
    EXPECT_FALSE(find("ma.useNewAddress"));
    fixture.settings->adoptDiscoveredAddress(QUrl("http://10.0.0.9:8095"), den.id, QStringLiteral("den-id"));
    fixture.settle();
    ASSERT_EQ(fixture.settings->addressProposals().size(), 1);
    ASSERT_TRUE(find("ma.useNewAddress"));
    EXPECT_TRUE(find("ma.keepAddress"));
    // Keeping the old address discards the proposal and removes its row.
    click("ma.keepAddress");
    EXPECT_TRUE(fixture.settings->addressProposals().isEmpty());
    SettingsHost::settle();
    EXPECT_FALSE(find("ma.useNewAddress"));

    fixture.settings->adoptDiscoveredAddress(QUrl("http://10.0.0.9:8095"), den.id, QStringLiteral("den-id"));
    fixture.settle();
    click("ma.useNewAddress");
    // Using the new address rewrites the stored server's host.
    EXPECT_EQ(fixture.settings->servers().first().address.baseURL.host(), QStringLiteral("10.0.0.9"));
}

TEST_F(MusicAssistantTabTest, WiFiNetworksDraftAndHint)
{
    open({SettingsFixture::server("Den", "http://10.0.0.1:8095", "den-id"),
          SettingsFixture::server("Loft", "http://10.0.0.2:8095", "loft-id")});
    selectRow(0);
    auto* draft = find<QLineEdit>("ma.networkName");
    auto* add = find<QPushButton>("maAddNetwork");
    QTest::keyClicks(draft, QStringLiteral("   "));
    // A whitespace-only draft keeps Add off, and Return clears it without adding a network.
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClick(draft, Qt::Key_Return);
    fixture.settle();
    EXPECT_TRUE(draft->text().isEmpty());

    // A pasted draft: a typed tab would move the focus instead.
    draft->insert(QStringLiteral("\tOffice "));
    EXPECT_TRUE(add->isEnabled());
    selectRow(1); // the draft survives a row change
    EXPECT_EQ(draft->text(), QStringLiteral("\tOffice "));
    click("maAddNetwork");
    EXPECT_TRUE(draft->text().isEmpty());
    // Exactly one network is added, shown as exactly one network row.
    EXPECT_EQ(fixture.settings->networks().size(), 1);
    EXPECT_EQ(host->window->findChildren<QWidget*>(QStringLiteral("maNetworkRow")).size(), 1);

    // Two presses, two reads of the network; no Wi-Fi: the hint.
    fixture.wifi.ssid.reset();
    const int reads = fixture.wifi.ssidReads;
    click("ma.useCurrentNetwork");
    click("ma.useCurrentNetwork");
    // Each press reads the current network anew; with none, the hint says so.
    EXPECT_EQ(fixture.wifi.ssidReads, reads + 2);
    EXPECT_TRUE(shows("maWiFiHint"));
    EXPECT_EQ(find<QLabel>("maWiFiHint")->text(), QStringLiteral("Not connected to Wi-Fi."));
}

TEST_F(MusicAssistantTabTest, ThisMacToggles)
{
    open();
    auto* sendspin = find<QCheckBox>("ma.sendspin.enabled");
    // The checkbox starts from the controller's state, and the status label from its text.
    EXPECT_EQ(sendspin->isChecked(), fixture.sendspin->isEnabled());
    EXPECT_EQ(find<QLabel>("ma.sendspin.status")->text(), fixture.sendspin->statusText());
    const bool was = fixture.sendspin->isEnabled();
    click("ma.sendspin.enabled");
    EXPECT_EQ(fixture.sendspin->isEnabled(), !was);
    // A change made in the controller moves the checkbox too.
    fixture.sendspin->setEnabled(was);
    fixture.settle();
    EXPECT_EQ(sendspin->isChecked(), was);

    auto* stop = find<QCheckBox>("ma.stopOnQuit");
    // With nothing stored, stop-on-quit starts checked.
    EXPECT_TRUE(stop->isChecked());
    click("ma.stopOnQuit");
    EXPECT_EQ(fixture.defaults.value(LibraryBrowser::QuitStop::defaultsKey()), QVariant(false));
    click("ma.stopOnQuit");
    EXPECT_EQ(fixture.defaults.value(LibraryBrowser::QuitStop::defaultsKey()), QVariant(true));
    // A stored value that is not a bool still leaves the box checked.
    fixture.defaults.set(LibraryBrowser::QuitStop::defaultsKey(), QStringLiteral("no"));
    SettingsHost::settle();
    EXPECT_TRUE(stop->isChecked()); // not a bool: on
}

// The line beside "Check Now" follows the tests of a server just added: after two failed tests,
// before a check and after it, it says no server was reachable.
TEST_F(MusicAssistantTabTest, CheckNowsLineFollowsTheLastTest)
{
    // Each save by the settings model now tells the selection that the servers were edited.
    QObject::connect(fixture.settings.get(), &MusicAssistantKit::MusicAssistantSettingsModel::serversSaved,
                     fixture.selection.get(), &MusicAssistantKit::MusicAssistantSelectionController::serversEdited);
    open();
    click("ma.add");
    QTest::keyClicks(find<QLineEdit>("ma.address"), QStringLiteral("127.0.0.1:8095"));
    fixture.settle();
    // Before any test or check, the line says nothing has been checked.
    EXPECT_EQ(find<QLabel>("ma.reason")->text(), QStringLiteral("Not checked yet"));
    // Two failed tests in a row, each checked, so the line is not right only after the first.
    for (int test = 0; test < 2; ++test) {
        click("ma.test");
        fixture.release(MusicAssistantKit::MusicAssistantConnectionTest::Outcome::failed(
            MusicAssistantKit::MusicAssistantConnectionFailure::unreachable(
                QStringLiteral("Can't reach the Music Assistant server."))));
        EXPECT_EQ(find<QLabel>("ma.reason")->text(), QStringLiteral("No Music Assistant server reachable")) << test;
    }

    // A full resolution afterwards leaves the same line.
    click("ma.checkNow");
    resolve();
    EXPECT_EQ(find<QLabel>("ma.reason")->text(), QStringLiteral("No Music Assistant server reachable"));
}
