// The playlist message bar over a real playlists model and the playlist edit bar over a real
// playlist editor, both on a fake backend with gates and scripted failures: shown only with
// something to say (hidden bars take no space), the texts, Dismiss, Retry.
#include "LibraryWindow/PlaylistEditBar.h"
#include "LibraryWindow/PlaylistMessageBar.h"
#include "LibraryBrowser/PagedList.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using LibraryBrowser::PagedList;
using LibraryBrowser::PlaylistEditor;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::PlaylistEditBar;
using Tavlen::PlaylistMessageBar;
using PlaylistBarsOp = FakeMusicBackend::Operation;

namespace {

using namespace std::chrono_literals;

LibraryPlaylist playlistBarsPlaylist(const QString& raw = QStringLiteral("7"))
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = QStringLiteral("Road Trip");
    playlist.editing = PlaylistEditing::of(
        {PlaylistEditing::addRemove, PlaylistEditing::reorder, PlaylistEditing::rename, PlaylistEditing::delete_});
    return playlist;
}

QList<LibraryTrack> playlistBarsTracks(const QStringList& raws)
{
    QList<LibraryTrack> tracks;
    qint64 position = 0;
    for (const QString& raw : raws) {
        LibraryTrack track;
        track.id = MediaID(MediaKind::track, raw);
        track.title = raw;
        track.playlistPosition = ++position;
        tracks.append(track);
    }
    return tracks;
}

// A bar in a host whose layout shows whether the bar takes space.
struct PlaylistBarsHost {
    explicit PlaylistBarsHost(QWidget* bar)
    {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new QWidget(&host), 1);
        layout->addWidget(bar);
        host.resize(400, 300);
        host.show();
    }
    QWidget host;
};

class PlaylistBarsTest : public testing::Test {
protected:
    std::shared_ptr<FakeMusicBackend> fake = std::make_shared<FakeMusicBackend>(
        "fake", "Fake", BackendCapabilities::playlists | BackendCapabilities::playlistEditing);
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    const LibraryPlaylist roadTrip = playlistBarsPlaylist();

    void TearDown() override { TavlenTestSupport::settleViews(); }
};

} // namespace

TEST_F(PlaylistBarsTest, MessageBarShowsTheModelsMessageUntilDismissed)
{
    // The two numbers passed to the paged list are used as they stand; the model is built over
    // that list and the test's in-memory defaults.
    auto list = std::make_shared<PagedList<LibraryPlaylist>>(100, 10);
    auto model = std::make_shared<PlaylistsModel>(fake, list, defaults);
    // The bar is created without a parent; adding it to the host's layout reparents it to the host
    // widget, so the host deletes it at the end of the test.
    auto* bar = new PlaylistMessageBar;
    PlaylistBarsHost host(bar);
    bar->setModel(model);
    // The host is already shown, so a false isVisible here comes from the bar hiding itself while
    // the model has no message, not from an unshown window.
    EXPECT_FALSE(bar->isVisible());

    // The failure text carries markup on purpose: the plain-text format checked below keeps the
    // tags as literal characters instead of rendering them as bold.
    fake->fail(PlaylistBarsOp::renamePlaylist, MusicBackendError::forbidden(QStringLiteral("Not yours <b>at all</b>")));
    // Only the model is asked to rename; the failure the fake returns becomes the model's message,
    // which the bar then shows.
    TestSupport::runTask(model->rename(roadTrip, QStringLiteral("Mix")));
    ASSERT_TRUE(model->message().has_value());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->message(), *model->message());
    auto* text = bar->findChild<QLabel*>(QStringLiteral("library.playlists.message.text"));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->objectName(), QStringLiteral("library.playlists.message"));
    auto* dismiss = bar->findChild<QToolButton*>(QStringLiteral("library.playlists.message.dismiss"));
    ASSERT_NE(dismiss, nullptr);
    EXPECT_EQ(dismiss->accessibleName(), QStringLiteral("Dismiss"));
    EXPECT_EQ(dismiss->property("symbol").toString(), QStringLiteral("xmark"));
    // Dismiss acts on the model: it clears the model's message, and the bar hides because that
    // message is gone.
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_FALSE(model->message().has_value());
    EXPECT_FALSE(bar->isVisible());

    // Another model (a source switch) is followed; the old one no longer reaches the bar.
    auto other = std::make_shared<PlaylistsModel>(fake, std::make_shared<PagedList<LibraryPlaylist>>(100, 10), defaults);
    // After the switch the bar follows only the new model; a later failure on the old model must
    // not bring it back.
    bar->setModel(other);
    fake->fail(PlaylistBarsOp::deletePlaylist, MusicBackendError::backend(QStringLiteral("Server said no")));
    // The delete goes through the first model, not the new one. Playlist "8" only makes this call
    // different from the earlier rename of "7".
    TestSupport::runTask(model->deletePlaylist(playlistBarsPlaylist(QStringLiteral("8"))));
    EXPECT_TRUE(model->message().has_value());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(PlaylistBarsTest, EditBarShowsPendingEditsThenErrorsWithRetryAndDismiss)
{
    // The editor works directly against the fake backend; the manual clock keeps time still unless
    // the test moves it.
    auto editor = std::make_shared<PlaylistEditor>(fake, 2000ms, clock);
    const auto rows = playlistBarsTracks({"a", "b", "c", "d", "e"});
    // The fake's stored tracks for the playlist match the rows the editor opens with, so the
    // backend and the editor start out agreeing.
    fake->library.playlistTracks[roadTrip.id] = rows;
    editor->open(roadTrip, rows);
    auto* bar = new PlaylistEditBar;
    PlaylistBarsHost host(bar);
    bar->setEditor(editor);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->objectName(), QStringLiteral("library.playlist.editBar"));

    struct PlaylistEditBarCase {
        const char* id;
        std::function<bool()> edit;
        QString text;
    };
    // at() reads the editor's current rows on every call, so an index always pairs with whatever
    // id sits at that row at that moment, also after the editor is reopened.
    const auto at = [&](qsizetype index) {
        return PlaylistEditor::IndexedID(index, editor->rows().at(index).id);
    };
    // Each case gives the edit to start and the pending text the bar must show while it runs: the
    // count uses "track" for exactly one and "tracks" otherwise, and a move shows no count.
    const QList<PlaylistEditBarCase> cases = {
        {"three", [&] { return editor->remove(QList<PlaylistEditor::IndexedID>{at(0), at(1), at(2)}); },
         QStringLiteral("Removing 3 tracks\u2026")},
        {"one", [&] { return editor->remove(QList<PlaylistEditor::IndexedID>{at(0)}); },
         QStringLiteral("Removing 1 track\u2026")},
        {"move", [&] { return editor->move(QSet<qsizetype>{0}, 2); }, QStringLiteral("Moving\u2026")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Both the fake's tracks and the editor are reset to the same five rows each time, because
        // the previous case's removal or move changed them.
        fake->library.playlistTracks[roadTrip.id] = playlistBarsTracks({"a", "b", "c", "d", "e"});
        editor->open(roadTrip, playlistBarsTracks({"a", "b", "c", "d", "e"}));
        // Both operations are held so that whichever one the case uses stays in flight while the
        // bar is checked; the other hold is never used.
        fake->hold(PlaylistBarsOp::remove);
        fake->hold(PlaylistBarsOp::movePlaylistTrack);
        ASSERT_TRUE(c.edit());
        TavlenTestSupport::settleViews();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->pendingText(), c.text);
        EXPECT_EQ(bar->errorText(), QString());
        // Releasing lets the held call finish; after settling, the editor has nothing pending and
        // the bar hides again.
        fake->release(PlaylistBarsOp::remove);
        fake->release(PlaylistBarsOp::movePlaylistTrack);
        TavlenTestSupport::settleViews();
        EXPECT_FALSE(editor->pending().has_value());
        EXPECT_FALSE(bar->isVisible());
    }

    // A refused removal: the error with Retry (repeats at the backend) and Dismiss (does not).
    editor->open(roadTrip, playlistBarsTracks({"a", "b", "c"}));
    // Times::always makes every removal fail, so the Retry below fails as well and the error
    // stays. Because at() reads the reopened rows, at(1) is track "b" of the three.
    fake->fail(PlaylistBarsOp::remove, MusicBackendError::backend(QStringLiteral("Nope")), FakeMusicBackend::Times::always);
    ASSERT_TRUE(editor->remove(QList<PlaylistEditor::IndexedID>{at(1)}));
    TavlenTestSupport::settleViews();
    ASSERT_TRUE(editor->error().has_value());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pendingText(), QString());
    EXPECT_EQ(bar->errorText(), *editor->error());
    // The count is taken before Retry so the test can show that Retry adds exactly one backend
    // call and Dismiss adds none.
    const qsizetype before = fake->callCount(PlaylistBarsOp::remove);
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("library.playlist.editBar.retry")), Qt::LeftButton);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(fake->callCount(PlaylistBarsOp::remove), before + 1);
    ASSERT_TRUE(editor->error().has_value());
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("library.playlist.editBar.dismiss")), Qt::LeftButton);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(fake->callCount(PlaylistBarsOp::remove), before + 1);
    EXPECT_FALSE(editor->error().has_value());
    EXPECT_FALSE(bar->isVisible());
}
