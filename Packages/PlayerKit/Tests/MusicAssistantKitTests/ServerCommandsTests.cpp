/*
 * Tests the command list the server publishes and the probe that fetches it. The list address is
 * derived from the base URL, and the JSON body is parsed into a set of command names.
 * MAServerCommandProbe keeps one list per identity string, answers supports() from the current
 * list, and turns unsupported-command failures into backend errors while removing that command
 * from every cached list. The fixture serves the list from a FakeHTTPResponder whose status, body
 * and stalling each test can set. It also counts fetches and records every error handed to the
 * probe's mapper, so tests can see which failures were mapped.
 */
#include "ClientFixture.h"

#include "NetworkTestSupport/FakeHTTPResponder.h"

#include "MusicAssistantKit/Commands/MAServerCommandProbe.h"
#include "MusicAssistantKit/Commands/MAServerCommands.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/CancellationSource.h"

#include "TestSupport/RunTask.h"

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using NetworkTestSupport::FakeHTTPResponder;
using NetworkTestSupport::Started;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;

TEST(MAServerCommands, ListAddressSitsUnderTheBase)
{
    // Each case shows the list path placed under the base path: a trailing slash keeps the ma/
    // prefix, a missing slash is added, and a query on the base is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"http://10.0.0.2:8095/ma/", "http://10.0.0.2:8095/ma/api-docs/commands.json"},
        {"http://10.0.0.2:8095", "http://10.0.0.2:8095/api-docs/commands.json"},
        {"https://music.example.com/?q=1", "https://music.example.com/api-docs/commands.json"},
    };
    // The result of url is dereferenced, so each of these bases must produce an address.
    for (const auto& [base, expected] : cases)
        EXPECT_EQ(MAServerCommands::url(QUrl(QString::fromLatin1(base)))->toString(), QString::fromLatin1(expected));
}

TEST(MAServerCommands, ParsesOnlyAnArrayOfObjects)
{
    // Entries whose command is not a string, or that lack the key, are skipped; the repeated name
    // collapses in the set, and extra keys such as doc are ignored.
    EXPECT_EQ(MAServerCommands::parse(R"([{"command":"players/all","doc":"x"},{"command":5},{"other":1},{"command":"players/all"}])").names,
              QSet<QString>{QStringLiteral("players/all")});
    // An empty command string is still kept as a name, not treated as absent.
    EXPECT_EQ(MAServerCommands::parse(R"([{"command":""}])").names, QSet<QString>{QString()});
    // A non-array top level, any non-object element, an empty array, and empty, broken or nested
    // JSON all give the empty value; one bad element voids the whole list rather than leaving a
    // partial one.
    for (const char* bad : {R"({"command":"players/all"})", R"([{"command":"a"},"b"])", "[]", "", "[", "null",
                            R"([{"command":"a"},null])", R"([[{"command":"a"}]])"})
        EXPECT_EQ(MAServerCommands::parse(bad), MAServerCommands::empty()) << bad;
}

namespace {

class CommandProbeTest : public ClientTest {
protected:
    void SetUp() override
    {
        // Every request counts as a fetch before the stall check, so tests can wait on fetches to
        // know that a stalled request reached the responder.
        responder.respond = [this](const FakeHTTPResponder::Request& request) {
            ++fetches;
            if (stall) {
                FakeHTTPResponder::Response response;
                // A stalled response never answers, which leaves the probe's fetch pending until
                // it times out or is aborted.
                response.stall = true;
                return response;
            }
            // The probe must request the list at the path that url() builds from the responder's
            // base.
            EXPECT_EQ(request.path, "/api-docs/commands.json");
            return FakeHTTPResponder::json(listBody, status);
        };
    }

    // Starts a probe for the identity and blocks until awaitCommandProbe finishes, whether the
    // fetch succeeded, failed or was skipped because the list was cached.
    void startAndWait(const QString& identity)
    {
        probe.startCommandProbe(responder.baseURL(), identity);
        TestSupport::runTask(probe.awaitCommandProbe());
    }

    FakeHTTPResponder responder;
    int fetches = 0;
    int status = 200;
    bool stall = false;
    // The default list holds one plain command and two that the unsupported tests remove;
    // move_playlist_track is tied to the playlists capability.
    QByteArray listBody = R"([{"command":"players/all"},{"command":"music/playlists/move_playlist_track"},{"command":"music/favorites/add_item"}])";
    QList<QString> mapped;
    // The probe gets the HTTP client, a getter for the current client (so resetting client is seen
    // by perform), and an error mapper. The mapper records each MusicAssistantError's debugText,
    // or other, and always returns a backend error named mapped.
    MAServerCommandProbe probe{http, [this] { return client.get(); }, [this](std::exception_ptr error) {
                                   try {
                                       std::rethrow_exception(error);
                                   } catch (const MusicAssistantError& failure) {
                                       mapped.append(failure.debugText());
                                   } catch (...) {
                                       mapped.append(QStringLiteral("other"));
                                   }
                                   return std::make_exception_ptr(MusicBackendError::backend(QStringLiteral("mapped")));
                               }};
};

// Rethrows the pointer and returns it as a MusicBackendError; an exception of any other type
// escapes and fails the test.
MusicBackendError asBackendError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MusicBackendError& failure) {
        return failure;
    }
}

} // namespace

TEST_F(CommandProbeTest, FetchesOncePerServerBuild)
{
    // Before any probe the current list is empty, so no command is supported.
    EXPECT_FALSE(probe.supports(QStringLiteral("players/all")));
    startAndWait(QStringLiteral("abc|2.5.0"));
    EXPECT_TRUE(probe.supports(QStringLiteral("players/all")));
    EXPECT_EQ(fetches, 1);

    // reset clears the current list but keeps the per-identity cache, so restarting with the same
    // identity restores the list without a fetch.
    probe.reset();
    EXPECT_EQ(probe.commands(), MAServerCommands::empty());
    startAndWait(QStringLiteral("abc|2.5.0"));
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(probe.supports(QStringLiteral("players/all")));

    // Changing the part after the bar gives a new identity, which costs a second fetch.
    startAndWait(QStringLiteral("abc|2.6.0"));
    EXPECT_EQ(fetches, 2);
}

TEST_F(CommandProbeTest, FailedFetchesGiveEmptyAndAreNotCached)
{
    // Not-found, unauthorized and redirect statuses all count as failure: the current list is
    // empty and nothing is stored for that identity.
    for (int code : {404, 401, 302}) {
        status = code;
        startAndWait(QStringLiteral("abc|%1").arg(code));
        EXPECT_EQ(probe.commands(), MAServerCommands::empty()) << code;
        EXPECT_FALSE(probe.probedCommands().contains(QStringLiteral("abc|%1").arg(code)));
    }
    // Because the failed identity was never cached, retrying it with a good status fetches again
    // and fills the list.
    status = 200;
    startAndWait(QStringLiteral("abc|404"));
    EXPECT_FALSE(probe.commands().isEmpty());
}

TEST_F(CommandProbeTest, ARestartDuringAStalledFetchStoresNothingFromIt)
{
    stall = true;
    // The first probe stalls; waiting for fetches to reach one ensures its request is in flight
    // before the restart.
    probe.startCommandProbe(responder.baseURL(), QStringLiteral("old|1"));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return fetches == 1; }));
    stall = false;
    startAndWait(QStringLiteral("new|1"));
    EXPECT_TRUE(probe.supports(QStringLiteral("players/all")));
    clock.advance(10s); // the old fetch times out now
    // After the old fetch fails, its late result must neither replace the new list nor add an
    // entry for old|1.
    NetworkTestSupport::spinFor(50);
    EXPECT_TRUE(probe.supports(QStringLiteral("players/all")));
    EXPECT_FALSE(probe.probedCommands().contains(QStringLiteral("old|1")));
}

TEST_F(CommandProbeTest, UnsupportedCommandsLeaveEveryList)
{
    // Two identities are cached so the removal can be checked across more than one list.
    startAndWait(QStringLiteral("a|1"));
    startAndWait(QStringLiteral("b|1"));
    const QString move = QStringLiteral("music/playlists/move_playlist_track");
    // A server error with code 12 counts as unsupported, and the result names the capability tied
    // to the command, here playlists.
    const MusicBackendError playlists =
        asBackendError(probe.noteUnsupported(std::make_exception_ptr(MusicAssistantError::server(12, QStringLiteral("x"))), move));
    EXPECT_EQ(playlists, MusicBackendError::unsupported(BackendCapabilities::playlists));
    EXPECT_FALSE(probe.supports(move));
    for (const auto& list : probe.probedCommands())
        EXPECT_FALSE(list.contains(move));

    // A command with no tied capability still yields unsupported, with an empty capability set.
    const MusicBackendError none = asBackendError(probe.noteUnsupported(
        std::make_exception_ptr(MusicAssistantError::server(12, QStringLiteral("x"))), QStringLiteral("music/favorites/add_item")));
    EXPECT_EQ(none, MusicBackendError::unsupported(BackendCapabilities()));

    const QString all = QStringLiteral("players/all");
    // Other server codes and transport errors are not treated as unsupported: they go through the
    // mapper, which records them in order, and the command stays in every list.
    for (const auto& error : {MusicAssistantError::server(13, QStringLiteral("x")), MusicAssistantError::transport(-1004)})
        EXPECT_EQ(asBackendError(probe.noteUnsupported(std::make_exception_ptr(error), all)),
                  MusicBackendError::backend(QStringLiteral("mapped")));
    EXPECT_EQ(mapped, (QList<QString>{QStringLiteral("server(13)"), QStringLiteral("transport(-1004)")}));
    EXPECT_TRUE(probe.supports(all));
    for (const auto& list : probe.probedCommands())
        EXPECT_TRUE(list.contains(all));
}

TEST_F(CommandProbeTest, PerformGoesThroughTheCurrentClient)
{
    // With no current client, perform fails with notConnected at once.
    client.reset();
    Started<MAJSON> without(probe.perform(MARequest::playersAll()));
    ASSERT_TRUE(without.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicBackendError>(without.failure()), MusicBackendError::notConnected());

    client = makeClient(server.baseURL());
    // The fake server answers players/all and refuses every other command with code 12.
    server.onRequest = [this](const QString& id, const QString& command, const QJsonObject&) {
        if (command == u"players/all")
            server.reply(id, MAJSON::array({1}).encodedString());
        else
            server.replyError(id, 12);
    };
    connectNow();
    // The list is loaded first so that perform can be seen removing the refused command from it.
    startAndWait(QStringLiteral("abc|2.5.0"));
    Started<MAJSON> ok(probe.perform(MARequest::playersAll()));
    ASSERT_TRUE(ok.waitDone());
    EXPECT_EQ(ok.value(), MAJSON::array({1}));

    MARequest move = MARequest::playersAll();
    move.command = QStringLiteral("music/playlists/move_playlist_track");
    // A refusal from the server reaches the caller as the unsupported error and removes the
    // command from the probe.
    Started<MAJSON> refused(probe.perform(move));
    ASSERT_TRUE(refused.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicBackendError>(refused.failure()),
              MusicBackendError::unsupported(BackendCapabilities::playlists));
    EXPECT_FALSE(probe.supports(move.command));
}

TEST_F(CommandProbeTest, ACancelledWaiterLeavesTheFetchToTheOthersAndResetAbortsIt)
{
    stall = true;
    probe.startCommandProbe(responder.baseURL(), QStringLiteral("abc|1"));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return fetches == 1; }));

    Support::CancellationSource cancel;
    // Two waiters share one stalled fetch, and cancelling one must end only that waiter.
    Started<void> cancelled(probe.awaitCommandProbe(cancel.token()));
    Started<void> other(probe.awaitCommandProbe());
    cancel.cancel();
    ASSERT_TRUE(cancelled.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(cancelled.failure()));
    EXPECT_FALSE(other.done());

    // A token that is already cancelled makes a new waiter end at once with cancellation.
    Started<void> already(probe.awaitCommandProbe(cancel.token()));
    ASSERT_TRUE(already.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(already.failure()));

    // reset wakes the remaining waiter without an error and aborts the stalled request, which
    // closes its connection.
    probe.reset();
    ASSERT_TRUE(other.waitDone());
    EXPECT_EQ(other.failure(), nullptr);
    // The stalled request is dropped, not left to its timeout.
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.closedConnections == 1; }));
}

TEST_F(CommandProbeTest, ACancelledPerformEndsCancelledAndIsNotMapped)
{
    // The fake server never replies, so the call stays pending until it is cancelled.
    server.onRequest = [](const QString&, const QString&, const QJsonObject&) {};
    connectNow();

    Support::CancellationSource cancel;
    Started<MAJSON> waiting(probe.perform(MARequest::playersAll(), cancel.token()));
    // Waiting until the server has received the command ensures the cancel hits a call that is in
    // flight.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.commands().contains(QStringLiteral("players/all")); }));
    cancel.cancel();
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(waiting.failure()));

    const qsizetype sent = server.received.size();
    // With the token already cancelled, perform ends without sending anything; the received count,
    // checked after a short spin, stays the same.
    Started<MAJSON> never(probe.perform(MARequest::playersAll(), cancel.token()));
    ASSERT_TRUE(never.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(never.failure()));
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(server.received.size(), sent);
    // Cancellation bypasses the mapper and leaves no pending call in the client.
    EXPECT_TRUE(mapped.isEmpty());
    EXPECT_EQ(client->pendingCallCount(), 0);
}
