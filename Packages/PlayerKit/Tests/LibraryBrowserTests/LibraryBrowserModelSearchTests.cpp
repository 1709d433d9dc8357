// The library browser model's debounced search, live library changes and adding a radio station.
#include "LibraryBrowserModelFixture.h"

#include "LibraryBrowser/PlaylistEditor.h"
#include "TestSupport/LogCapture.h"

using namespace LibraryBrowser;
using namespace LibraryBrowserModelTesting;
using namespace std::chrono_literals;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryChange;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::SearchResults;

namespace {

// Search fixture with two helpers: one seeds the fake library's answer for an exact query, the
// other reads back the queries the model actually sent.
class LibraryBrowserSearchTest : public LibraryBrowserModelFixture {
protected:
    // Files the result under the exact query key, so the fake answers only that text; e.g. "ab"
    // gives one artist with id "s-ab" and name "ab". The returned copy is compared against the
    // model's loaded phase.
    SearchResults resultsFor(const QString& query)
    {
        SearchResults results;
        results.artists = {browserArtist("s-" + query, query)};
        fake->library.searchResults[query] = results;
        return results;
    }

    QStringList searchQueries() const
    {
        QStringList queries;
        // Each recorded search call becomes one string of its arguments joined by a space, so "ab"
        // sent with a limit of 50 reads "ab 50"; the order is the order of the calls.
        for (const auto& call : fake->callsOf(BrowserOp::search))
            queries << call.arguments.join(' ');
        return queries;
    }
};

} // namespace

TEST_F(LibraryBrowserSearchTest, TypingWithinTheDelaySendsOneRequestForTheWholeText)
{
    make();
    connectModel();
    const SearchResults results = resultsFor("ab");
    const TestSupport::LogCapture log;
    // The second edit at 200 ms restarts the delay, so the 300 ms debounce counts from "ab" and
    // not from "a".
    model->setSearchText("a");
    clock.advance(200ms);
    model->setSearchText("ab");
    // 299 ms after the last edit is one millisecond short of the model's 300 ms search delay.
    clock.advance(299ms);
    // Running pending work here would fire a timer that had already expired, so an empty query
    // list shows the delay has not run out.
    TestSupport::runPending();
    EXPECT_TRUE(searchQueries().isEmpty());
    EXPECT_EQ(model->search(), BrowserSearchPhase::idle());  // the debounce shows nothing new yet
    // The last millisecond completes the delay, and only the whole text is sent, with the search
    // limit of 50 as its second argument.
    clock.advance(1ms);
    TestSupport::runPending();
    EXPECT_EQ(searchQueries(), QStringList{"ab 50"});
    EXPECT_EQ(model->search(), BrowserSearchPhase::loaded(results));
    // The log line carries only the query's length (2 for "ab"), and the check below confirms the
    // text itself is never logged.
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.LibraryBrowser: search, 2 characters"));
    EXPECT_FALSE(log.contains("ab"));
}

TEST_F(LibraryBrowserSearchTest, BlanksSearchNothingAndSubmittingSearchesAtOnce)
{
    make();
    connectModel();
    // Text made only of spaces, tabs and newlines counts as blank: no searching flag, no phase
    // change and no request even after a full second.
    model->setSearchText(" \t\n ");
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(model->search(), BrowserSearchPhase::idle());
    clock.advance(1s);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::search), 0);

    const SearchResults results = resultsFor("x");
    // Surrounding whitespace is trimmed before sending, so "  x " goes out as "x"; trimmed
    // non-blank text sets the searching flag.
    model->setSearchText("  x ");
    EXPECT_TRUE(model->isSearching());
    // searchNow sends at once instead of waiting for the debounce.
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(searchQueries(), QStringList{"x 50"});
    model->searchNow();  // the same text again
    TestSupport::runPending();
    // An explicit submit of identical text still sends a request, so the count is 2.
    EXPECT_EQ(fake->callCount(BrowserOp::search), 2);
    EXPECT_EQ(model->search(), BrowserSearchPhase::loaded(results));
}

TEST_F(LibraryBrowserSearchTest, AnOlderSearchsLateResultsAreDropped)
{
    make();
    connectModel();
    resultsFor("a");
    const SearchResults later = resultsFor("b");
    // Holds only the "a" request; the false flag, as in the connect tests, lets the held step end
    // without checking its cancellation token, so "a" still delivers results after "b" has been
    // sent.
    fake->hold(BrowserOp::search, "a", false);
    model->setSearchText("a");
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(model->search(), BrowserSearchPhase::searching());
    model->setSearchText("b");
    model->searchNow();
    TestSupport::runPending();
    // The released "a" answer arrives after "b" has loaded and must not replace it.
    fake->release(BrowserOp::search, "a");
    TestSupport::runPending();
    EXPECT_EQ(model->search(), BrowserSearchPhase::loaded(later));
}

TEST_F(LibraryBrowserSearchTest, ClosingDuringARequestGoesIdleKeepsTheTextAndAReconnectSearchesAtOnce)
{
    make();
    connectModel();
    // A hold with no key holds every search request.
    fake->hold(BrowserOp::search);
    model->setSearchText("q");
    model->searchNow();
    TestSupport::runPending();
    // Disappearing cancels the request in flight and drops the phase to idle, but the typed text
    // survives.
    model->disappeared();
    TestSupport::runPending();
    EXPECT_EQ(model->search(), BrowserSearchPhase::idle());
    EXPECT_EQ(model->searchText(), QStringLiteral("q"));
    fake->release(BrowserOp::search);
    // The held request is released before the model reappears. Reappearing alone does not repeat
    // the search, so only one call is recorded.
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->search(), BrowserSearchPhase::idle());
    EXPECT_EQ(fake->callCount(BrowserOp::search), 1);

    // retryConnection sends the pending text at once rather than waiting for the debounce.
    model->retryConnection();  // a reconnect searches the pending text at once
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::search), 2);
    EXPECT_EQ(model->search().kind, BrowserSearchPhase::Kind::loaded);
}

TEST_F(LibraryBrowserSearchTest, FailuresAreShownAndReportedByTheRule)
{
    make();
    connectModel();
    // An unauthorized error is shown with a fixed sign-in message and reported once, in the browse
    // phase.
    fake->fail(BrowserOp::search, MusicBackendError::unauthorized());
    model->setSearchText("q");
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(model->search(), BrowserSearchPhase::failed("The music source rejected the sign-in."));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().second, FailurePhase::browse);

    fake->fail(BrowserOp::search, MusicBackendError::notConnected());
    // notConnected is shown with its own text but is not reported, so the report count stays at
    // one. This matches the report rule table in the model tests.
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(model->search(), BrowserSearchPhase::failed("Not connected to the music source."));
    EXPECT_EQ(reports.size(), 1u);
}

// Library changes ---------------------------------------------------------------------------------

TEST_F(LibraryBrowserSearchTest, OneSubscriptionPerAppearanceAndAnEndedStreamWaitsForTheNext)
{
    make();
    connectModel();
    std::vector<LibraryChange> seen;
    model->onLibraryChange = [&seen](const LibraryChange& change) { seen.push_back(change); };
    // After connecting, an extra appeared and a retry still leave a single library-changes
    // subscription.
    model->appeared();
    model->retryConnection();
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::libraryChanges), 1);

    // Each pushed change reaches onLibraryChange, so both changes are seen.
    fake->pushLibraryChange(LibraryChange::played());
    fake->pushLibraryChange(LibraryChange::favoriteChanged(browserID(MediaKind::track, "t1"), true));
    TestSupport::runPending();
    EXPECT_EQ(seen.size(), 2u);

    // Once the stream ends, neither appeared nor retry resubscribes while still connected. Only a
    // disappear/appear cycle opens the second subscription.
    fake->finishLibraryChanges();
    TestSupport::runPending();
    model->appeared();
    model->retryConnection();
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::libraryChanges), 1);
    model->disappeared();
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::libraryChanges), 2);
}

TEST_F(LibraryBrowserSearchTest, PlaylistEventsReloadOnlyALoadedPlaylistsList)
{
    make(BackendCapabilities::playlists);
    connectModel();
    const auto added = LibraryChange::playlistAdded(browserID(MediaKind::playlist, "p9"));
    // The playlists list is idle because it was never loaded, so add and delete events leave it
    // alone and start no request.
    model->apply(added);
    model->apply(LibraryChange::playlistDeleted(browserID(MediaKind::playlist, "p9")));
    TestSupport::runPending();
    EXPECT_EQ(model->playlists()->phase(), ListPhase::idle());
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), 0);

    // Opening the section loads the list once, and the later event reloads it, which makes two
    // calls.
    model->setSection(LibrarySection::playlists);
    TestSupport::runPending();
    model->apply(added);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), 2);
}

TEST_F(LibraryBrowserSearchTest, DeletingTheSelectedPlaylistClearsItAndAnotherOnlyReloadsTheList)
{
    make();
    connectModel();
    model->select(browserPlaylist("p1", "Mix"));
    TestSupport::runPending();
    // Counted after the selection has settled, so only the reload caused by the event is measured.
    const auto listCalls = fake->callCount(BrowserOp::playlists);
    // Deleting a playlist that is not selected keeps the selection and reloads only the list,
    // once.
    model->apply(LibraryChange::playlistDeleted(browserID(MediaKind::playlist, "p2")));
    TestSupport::runPending();
    EXPECT_EQ(model->selectedPlaylist(), browserPlaylist("p1", "Mix"));
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), listCalls + 1);

    // Deleting the selected playlist clears it, resets the tracks to idle and closes the editor.
    model->apply(LibraryChange::playlistDeleted(browserID(MediaKind::playlist, "p1")));
    TestSupport::runPending();
    EXPECT_EQ(model->selectedPlaylist(), std::nullopt);
    EXPECT_EQ(model->tracks(), BrowserTrackState::idle());
    EXPECT_FALSE(model->playlistEditor()->playlist());
}

TEST_F(LibraryBrowserSearchTest, AnUpdateOfTheSelectedPlaylistWithTheEditorClosedReloadsItsTracks)
{
    make();
    connectModel();
    // The failing first track load keeps the editor closed, which is the case under test.
    fake->fail(BrowserOp::tracksOfPlaylist, MusicBackendError::backend("Busy."));
    model->select(browserPlaylist("p1", "Mix"));
    TestSupport::runPending();
    ASSERT_EQ(model->tracks(), BrowserTrackState::failed("Busy."));
    ASSERT_FALSE(model->playlistEditor()->playlist());
    // With the editor closed, an update of the selected playlist reloads its tracks through a
    // second tracksOfPlaylist call. The load succeeds here and opens the editor, as the assertion
    // below requires.
    model->apply(LibraryChange::playlistUpdated(browserID(MediaKind::playlist, "p1")));
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::tracksOfPlaylist), 2);
    EXPECT_EQ(model->tracks().kind, BrowserTrackState::Kind::loaded);

    // With the editor open, the editor re-reads it (one request, not a track load) and the
    // track list follows the editor's rows.
    ASSERT_TRUE(model->playlistEditor()->isOpen(browserID(MediaKind::playlist, "p1")));
    // The fake's contents are changed, so the editor's re-read can be told apart from the old
    // rows.
    const QList<MusicBackendKit::LibraryTrack> updated = {browserTrack("t9", "Nine")};
    fake->library.playlistTracks[browserID(MediaKind::playlist, "p1")] = updated;
    model->apply(LibraryChange::playlistUpdated(browserID(MediaKind::playlist, "p1")));
    // Checked before pending work runs: the track list stays loaded and never passes through
    // loading.
    EXPECT_EQ(model->tracks().kind, BrowserTrackState::Kind::loaded) << "the track list is not reloaded";
    TestSupport::runPending();
    // Exactly one more request is made: the editor's re-read.
    EXPECT_EQ(fake->callCount(BrowserOp::tracksOfPlaylist), 3);
    EXPECT_EQ(model->playlistEditor()->rows(), updated);
    EXPECT_EQ(model->tracks(), BrowserTrackState::loaded(updated));
}

// Radio -------------------------------------------------------------------------------------------

TEST_F(LibraryBrowserSearchTest, AddingARadioChecksTheCapabilityAndTheAddress)
{
    // With only the search capability, addRadio returns the no-radio text without calling the
    // source.
    make(BackendCapabilities::search);
    EXPECT_EQ(TestSupport::runTask(model->addRadio("https://radio.example/live", "R")),
              QStringLiteral("This library has no radio stations."));
    EXPECT_EQ(fake->callCount(BrowserOp::addRadio), 0);

    make();
    // Each address fails validation before any request: a non-http scheme, no scheme, a scheme
    // without a host, and blank text.
    for (const char* address : {"ftp://x", "example.com/live", "https://", "  "}) {
        EXPECT_EQ(TestSupport::runTask(model->addRadio(address, "R")),
                  QStringLiteral("Enter an http or https stream URL."))
            << address;
    }
    EXPECT_EQ(fake->callCount(BrowserOp::addRadio), 0);
}

TEST_F(LibraryBrowserSearchTest, AnAddedRadioTakesTheHostWithoutANameAndReloadsALoadedList)
{
    make();
    // The address is trimmed but its uppercase scheme is kept as typed. The blank name is replaced
    // by the URL's host, "radio.example".
    EXPECT_EQ(TestSupport::runTask(model->addRadio(" HTTP://radio.example/live ", "  ")), std::nullopt);
    ASSERT_EQ(fake->callCount(BrowserOp::addRadio), 1);
    EXPECT_EQ(fake->callsOf(BrowserOp::addRadio).at(0).arguments,
              (QStringList{"HTTP://radio.example/live", "radio.example"}));
    EXPECT_EQ(fake->callCount(BrowserOp::radios), 0);  // the list was never loaded

    connectModel();
    // Opening the radio section loads the list once. The successful add reloads it, making two
    // calls, and the reload shows three stations.
    model->setSection(LibrarySection::radio);
    TestSupport::runPending();
    EXPECT_EQ(TestSupport::runTask(model->addRadio("https://b.example", "B")), std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::radios), 2);
    EXPECT_EQ(model->radios()->count(), 3);
}

TEST_F(LibraryBrowserSearchTest, AFailedRadioAddReturnsItsTextAndIsNotReported)
{
    make();
    // A failed add returns the error's text to the caller and does not report it, even though a
    // forbidden error from a browse load would be reported.
    fake->fail(BrowserOp::addRadio, MusicBackendError::forbidden("Admins only."));
    EXPECT_EQ(TestSupport::runTask(model->addRadio("https://b.example", "B")), QStringLiteral("Admins only."));
    EXPECT_TRUE(reports.empty());
}
