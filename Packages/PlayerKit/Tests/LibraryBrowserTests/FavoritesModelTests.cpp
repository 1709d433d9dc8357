/*
 * Tests FavoritesModel against FakeMusicBackend. hold and release keep backend calls pending, fail
 * injects errors, and TaskProbe watches the result of a request still running. A favourite's shown
 * value is layered: a pending request's override wins over a confirmed value, which wins over the
 * value stored on the item, and an unknown stored value reads as false. The same model also loads
 * per-kind counts and lists when the section appears. A confirmed change reloads only what has
 * been shown. onConfirmed reports each confirmation to the fixture in order.
 */
#include "LibraryBrowser/FavoriteKind.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using LibraryBrowser::FavoriteKind;
using LibraryBrowser::FavoritesModel;
using LibraryBrowser::ListPhase;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::TaskProbe;
using FavoritesOp = FakeMusicBackend::Operation;

namespace {

// isFavorite is left as std::nullopt unless given, meaning the item does not say.
LibraryTrack favoritesTrack(const QString& raw, std::optional<bool> isFavorite = std::nullopt)
{
    LibraryTrack track;
    track.id = MediaID(MediaKind::track, raw);
    track.title = raw;
    track.isFavorite = isFavorite;
    return track;
}

class FavoritesModelTests : public testing::Test {
protected:
    std::shared_ptr<FakeMusicBackend> fake;
    std::shared_ptr<FavoritesModel> model;
    // Every (id, value) passed to onConfirmed, in order.
    QList<std::pair<MediaID, bool>> confirmations;

    // Can be called again within a test, which replaces both the fake and the model. The library
    // holds two favourite tracks and one favourite album.
    void make(BackendCapabilities capabilities = BackendCapabilities::favorites)
    {
        fake = std::make_shared<FakeMusicBackend>("fake", "Fake", capabilities);
        fake->library.favoriteTracks = {favoritesTrack("t1", true), favoritesTrack("t2", true)};
        fake->library.favoriteAlbums = {LibraryAlbum(MediaID(MediaKind::album, "b1"), "Album", std::nullopt,
                                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
        model = std::make_shared<FavoritesModel>(fake, 50);
        // Captures this, so confirmations land in this fixture's list.
        model->onConfirmed = [this](const MediaID& id, bool value) { confirmations.append({id, value}); };
    }

    // Cancels the list loads and runs what is pending so held work ends before the fixture goes
    // away.
    void TearDown() override
    {
        if (model)
            model->cancelLists();
        TestSupport::runPending();
    }
};

} // namespace

// Each kind maps to its plural lowercase raw value and its MediaKind, and back. allCases lists the
// kinds in the order of the table. A singular ("track") or capitalised ("Tracks") raw value gives
// nullopt.
TEST(FavoriteKindTests, MapsToAndFromEveryMediaKind)
{
    struct FavoriteKindCase {
        FavoriteKind kind;
        const char* word;
        MediaKind mediaKind;
    };
    const FavoriteKindCase cases[] = {{FavoriteKind::tracks, "tracks", MediaKind::track},
                                      {FavoriteKind::albums, "albums", MediaKind::album},
                                      {FavoriteKind::artists, "artists", MediaKind::artist},
                                      {FavoriteKind::playlists, "playlists", MediaKind::playlist},
                                      {FavoriteKind::radios, "radios", MediaKind::radio}};
    qsizetype index = 0;
    for (const FavoriteKindCase& c : cases) {
        EXPECT_EQ(FavoriteKind::allCases()[index++], c.kind) << c.word;
        EXPECT_EQ(c.kind.rawValue(), QString::fromLatin1(c.word));
        EXPECT_EQ(FavoriteKind::fromRawValue(QString::fromLatin1(c.word)), c.kind);
        EXPECT_EQ(c.kind.mediaKind(), c.mediaKind) << c.word;
        EXPECT_EQ(FavoriteKind(c.mediaKind), c.kind) << c.word;
    }
    EXPECT_EQ(FavoriteKind::fromRawValue("track"), std::nullopt);
    EXPECT_EQ(FavoriteKind::fromRawValue("Tracks"), std::nullopt);
}

// Shows the layering of the shown value: an unknown stored value reads false, a confirmed false
// beats a stored true, and a pending override beats the confirmed value.
TEST_F(FavoritesModelTests, EffectiveStateAndTarget)
{
    make();
    const MediaID id(MediaKind::track, "t9");
    EXPECT_FALSE(model->isFavorite(id, std::nullopt));
    EXPECT_TRUE(model->isFavorite(id, true));
    model->applyFavorite(false, id);
    EXPECT_FALSE(model->isFavorite(id, true)) << "confirmed over stored";
    // Keeps the request pending, so its override stays visible for the next check.
    fake->hold(FavoritesOp::setFavorite);
    TaskProbe<std::optional<QString>> request(model->set(id, true));
    EXPECT_TRUE(model->isFavorite(id, false)) << "override over confirmed";
    fake->release(FavoritesOp::setFavorite);
    TestSupport::runPending();

    // target returns false only when every value is already true, counting an empty list as all
    // true: {} and {true, true} give false, {true, false} gives true.
    EXPECT_FALSE(FavoritesModel::target({}));
    EXPECT_FALSE(FavoritesModel::target({true, true}));
    EXPECT_TRUE(FavoritesModel::target({true, false}));
}

// Two requests for one item. The older one settles first and is stale: it returns no error,
// confirms nothing and leaves the override at the latest value. The newer one fails, returns the
// error text, and removes the override so the stored value shows again. toggle from a shown true
// then confirms false exactly once.
TEST_F(FavoritesModelTests, OnlyTheLatestRequestForAnItemConfirmsOrRollsBack)
{
    make();
    const MediaID id(MediaKind::track, "t1");
    // Holds are keyed by the value argument, so each request can be released on its own.
    fake->hold(FavoritesOp::setFavorite, "true");
    fake->hold(FavoritesOp::setFavorite, "false");
    TaskProbe<std::optional<QString>> first(model->set(id, true));
    TaskProbe<std::optional<QString>> second(model->set(id, false));
    EXPECT_EQ(model->overrides().value(id), false);

    fake->release(FavoritesOp::setFavorite, "true");
    TestSupport::runPending();
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(first.value(), std::nullopt);
    EXPECT_TRUE(model->confirmed().isEmpty());
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_EQ(model->overrides().value(id), false);

    // Fails only the "false" request, once.
    fake->fail(FavoritesOp::setFavorite, MusicBackendError::unreachable("Server down"), FakeMusicBackend::Times::once,
               "false");
    fake->release(FavoritesOp::setFavorite, "false");
    TestSupport::runPending();
    ASSERT_TRUE(second.isDone());
    EXPECT_EQ(second.value(), QStringLiteral("Server down"));
    EXPECT_FALSE(model->overrides().contains(id));
    EXPECT_TRUE(model->isFavorite(id, true)) << "the stored value shows again";

    const auto succeeded = TestSupport::runTask(model->toggle(id, true));
    EXPECT_EQ(succeeded, std::nullopt);
    EXPECT_EQ(model->confirmed().value(id, true), false);
    EXPECT_EQ(confirmations, (QList<std::pair<MediaID, bool>>{{id, false}}));
}

// Without the favourites capability the model reports unavailable. set returns the contract text
// without calling the backend, and leaves no override behind.
TEST_F(FavoritesModelTests, ARequestToASourceWithoutFavouritesFailsWithTheContractText)
{
    make(BackendCapabilities::search);
    const MediaID id(MediaKind::album, "b1");
    EXPECT_FALSE(model->isAvailable());
    EXPECT_EQ(TestSupport::runTask(model->set(id, true)), QStringLiteral("This music source does not support that."));
    EXPECT_TRUE(model->overrides().isEmpty());
}

// Reported changes go through the confirmation path. A change equal to a pending override removes
// it. A different value is confirmed but leaves the override in place. An unknown value is
// confirmed as false. Each of the three calls onConfirmed.
TEST_F(FavoritesModelTests, ReportedChangesGoThroughTheConfirmationPath)
{
    make();
    const MediaID pending(MediaKind::track, "t1");
    const MediaID other(MediaKind::track, "t2");
    fake->hold(FavoritesOp::setFavorite);
    TaskProbe<std::optional<QString>> a(model->set(pending, true));
    TaskProbe<std::optional<QString>> b(model->set(other, true));

    model->applyFavorite(true, pending);
    EXPECT_FALSE(model->overrides().contains(pending)) << "a change equal to the override removes it";
    model->applyFavorite(false, other);
    EXPECT_EQ(model->overrides().value(other), true) << "the other value keeps the override";
    EXPECT_EQ(model->confirmed().value(other), false);
    model->applyFavorite(std::nullopt, MediaID(MediaKind::album, "b1"));
    EXPECT_EQ(model->confirmed().value(MediaID(MediaKind::album, "b1"), true), false);
    EXPECT_EQ(confirmations.size(), 3);
    EXPECT_EQ(confirmations[2], std::make_pair(MediaID(MediaKind::album, "b1"), false));

    // Ends the held requests so they settle inside the test.
    fake->release(FavoritesOp::setFavorite);
    TestSupport::runPending();
}

// Asks for all five kinds at once, so five calls wait together. Artists are uncounted and the
// album count fails, so both are absent from the counts. Tracks count 2 from the library, and
// playlists and radios count 0.
TEST_F(FavoritesModelTests, CountRequestsRunTogetherAndEachKindFailsAlone)
{
    make();
    fake->library.uncountedFavoriteKinds = {MediaKind::artist};
    fake->fail(FavoritesOp::favoriteCount, MusicBackendError::backend("No"), FakeMusicBackend::Times::once, "album");
    fake->hold(FavoritesOp::favoriteCount);
    model->sectionAppeared(false);
    TestSupport::runPending();
    EXPECT_EQ(fake->waiting(FavoritesOp::favoriteCount), 5);
    fake->release(FavoritesOp::favoriteCount);
    TestSupport::runPending();
    const QHash<FavoriteKind, qint64> expected = {
        {FavoriteKind::tracks, 2}, {FavoriteKind::playlists, 0}, {FavoriteKind::radios, 0}};
    EXPECT_EQ(model->counts(), expected);
}

// Only the album count is held. Cancelling ends that one call, while the four counts that already
// came back stay applied.
TEST_F(FavoritesModelTests, CancelledCountsStillApplyWhatCameBack)
{
    make();
    fake->hold(FavoritesOp::favoriteCount, "album");
    model->sectionAppeared(false);
    TestSupport::runPending();
    EXPECT_TRUE(model->counts().isEmpty());
    model->cancelLists();
    TestSupport::runPending();
    EXPECT_EQ(fake->cancellations(FavoritesOp::favoriteCount), 1);
    EXPECT_EQ(model->counts().size(), 4);
    EXPECT_FALSE(model->counts().contains(FavoriteKind::albums));
}

// The first appearance loads the five counts and the selected tracks list. A second appearance
// without reload loads nothing, and with reload loads both again. Switching to albums loads them
// once, and switching back does not reload tracks. A model without the capability calls nothing.
TEST_F(FavoritesModelTests, SectionAppearedLoadsWhatIsMissingAndReloadsOnRequest)
{
    make();
    model->sectionAppeared(false);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteCount), 5);
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteTracks), 1);
    EXPECT_EQ(model->tracks()->items().size(), 2);

    model->sectionAppeared(false);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteCount), 5) << "counts are loaded";
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteTracks), 1) << "the list is loaded";

    model->sectionAppeared(true);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteCount), 10);
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteTracks), 2);

    model->setSelectedKind(FavoriteKind::tracks);
    model->setSelectedKind(FavoriteKind::albums);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteAlbums), 1);
    model->setSelectedKind(FavoriteKind::tracks);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteTracks), 2) << "a loaded kind is not reloaded";

    make(BackendCapabilities::search);
    model->sectionAppeared(true);
    model->setSelectedKind(FavoriteKind::albums);
    TestSupport::runPending();
    EXPECT_TRUE(fake->calls().isEmpty());
}

// Before anything is shown, a change loads nothing. Once shown, a track change reloads the tracks
// list, showing loading, and the counts. The album list is never loaded because it was never
// shown. A total of 20 is four rounds of five kinds: a change made while a held round runs starts
// no further round.
TEST_F(FavoritesModelTests, ConfirmedChangesPatchAndReloadOnlyWhatWasShown)
{
    make();
    const MediaID track(MediaKind::track, "t1");
    const MediaID album(MediaKind::album, "b1");
    model->favoritesChanged(track, false);
    TestSupport::runPending();
    EXPECT_TRUE(fake->calls().isEmpty()) << "nothing shown, nothing loaded";

    model->sectionAppeared(false);
    TestSupport::runPending();
    fake->hold(FavoritesOp::favoriteTracks);
    model->favoritesChanged(track, false);
    EXPECT_EQ(model->phase(FavoriteKind::tracks), ListPhase::loading());
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteTracks), 2);
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteCount), 10) << "counts reload once loaded";
    model->favoritesChanged(album, true);
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteAlbums), 0) << "albums were never shown";
    fake->release(FavoritesOp::favoriteTracks);
    TestSupport::runPending();

    fake->hold(FavoritesOp::favoriteCount);
    model->favoritesChanged(track, true);
    model->favoritesChanged(track, false);
    EXPECT_EQ(fake->callCount(FavoritesOp::favoriteCount), 20) << "no second counts load while one runs";
    fake->release(FavoritesOp::favoriteCount);
    TestSupport::runPending();

    // After the list is reloaded with one track, a held reload triggered by a change clears the
    // items, showing that it starts again from the first page.
    fake->library.favoriteTracks = {favoritesTrack("t1", true)};
    model->tracks()->reload();
    TestSupport::runPending();
    fake->hold(FavoritesOp::favoriteTracks);
    model->favoritesChanged(track, false);
    EXPECT_TRUE(model->tracks()->items().isEmpty()) << "reloading from the first page";
    fake->release(FavoritesOp::favoriteTracks);
    TestSupport::runPending();
}
