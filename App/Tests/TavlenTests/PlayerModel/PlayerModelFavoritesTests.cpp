// Favourite marks through the active library, and the current track through the active backend.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "MusicBackendKit/MusicBackendError.h"

#include <gtest/gtest.h>

using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;

// Three favourite changes go out side by side, and only the one for b is refused. The refusal
// gives a single notice whose wording follows the value passed, not the map's values.
TEST(PlayerModelFavoritesTest, OneRefusalOfThreeGivesOneNotice)
{
    PlayerModelFixture f;
    const MediaID a(MediaKind::track, "a"), b(MediaKind::album, "b"), c(MediaKind::artist, "c");
    // The refusal is matched by b's description, so a and c succeed; it applies every time.
    f.musicAssistant->fail(FakeMusicBackend::Operation::setFavorite,
                           MusicBackendError::backend(QStringLiteral("The server refused.")),
                           FakeMusicBackend::Times::always, b.description());
    // Holding keeps all setFavorite calls unanswered until release, which lets the test count them
    // under way.
    f.musicAssistant->hold(FakeMusicBackend::Operation::setFavorite);

    f.model->setFavorite({{a, true}, {b, true}, {c, std::nullopt}}, false);
    TestSupport::runPending();
    // Side by side: all three are under way before any answers.
    EXPECT_EQ(f.favoriteCalls().size(), 3);
    // Calls are recorded as "kind:id value"; here the value is the second argument, false.
    EXPECT_TRUE(f.favoriteCalls().contains("album:b false"));

    f.musicAssistant->release(FakeMusicBackend::Operation::setFavorite);
    TestSupport::runPending();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Couldn't unfavorite"));
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("The server refused."));

    // Clears the first notice so the next check sees the one from the second call.
    f.model->setNotice(std::nullopt);
    // The same refusal with true reads "Couldn't favorite".
    f.model->setFavorite({{b, false}}, true);
    TestSupport::runPending();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Couldn't favorite"));
}

// An empty map makes no backend call and shows no notice.
TEST(PlayerModelFavoritesTest, AnEmptyMapDoesNothing)
{
    PlayerModelFixture f;
    f.model->setFavorite({}, true);
    TestSupport::runPending();
    EXPECT_TRUE(f.favoriteCalls().isEmpty());
    EXPECT_EQ(f.model->notice(), std::nullopt);
}

// Favoriting the current track is possible only where the active source plays it. It works on the
// Music Assistant feed and on a selected remote output. It does not work for the local queue or a
// library source without favourites.
TEST(PlayerModelFavoritesTest, CanFavoriteTheCurrentTrackOnlyWhereTheSourcePlaysIt)
{
    PlayerModelFixture f;
    EXPECT_FALSE(f.model->canFavoriteCurrentTrack());  // This Mac's own queue
    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
    EXPECT_TRUE(f.model->canFavoriteCurrentTrack());
    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::local);
    f.select(QStringLiteral("kitchen"));
    EXPECT_TRUE(f.model->canFavoriteCurrentTrack());

    f.librarySources->select(QStringLiteral("folder"), false);  // no favourites
    EXPECT_FALSE(f.model->canFavoriteCurrentTrack());
    // When not possible, favoriteCurrentTrack sends no call to the folder backend and shows no
    // notice.
    f.model->favoriteCurrentTrack();
    TestSupport::runPending();
    EXPECT_EQ(f.folder->callCount(FakeMusicBackend::Operation::favoriteCurrentTrack), 0);
    EXPECT_EQ(f.model->notice(), std::nullopt);
}

// Favoriting the current track sends the selected output's id to the backend and reports success
// or the error.
TEST(PlayerModelFavoritesTest, FavoritingTheCurrentTrackReportsEitherWay)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));

    f.model->favoriteCurrentTrack();
    TestSupport::runPending();
    ASSERT_EQ(f.musicAssistant->callsOf(FakeMusicBackend::Operation::favoriteCurrentTrack).size(), 1);
    // The only argument is the selected output's id.
    EXPECT_EQ(f.musicAssistant->callsOf(FakeMusicBackend::Operation::favoriteCurrentTrack)[0].arguments,
              QStringList{"kitchen"});
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Added to favorites"));
    EXPECT_EQ(f.model->notice()->detail, std::nullopt);

    // After the failure is set, the same call shows "Couldn't favorite" with the backend message
    // as detail.
    f.musicAssistant->fail(FakeMusicBackend::Operation::favoriteCurrentTrack, MusicBackendError::notConnected());
    f.model->favoriteCurrentTrack();
    TestSupport::runPending();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Couldn't favorite"));
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("Not connected to the music source."));
}
