// The load-playlist picker over a real library browser model on a fake source: the filter, the
// overlay, the Load button and keys, the double click, the groups, the single decision, and
// loading more as the last rows show.
#include "Playlist/PlaylistPickerListModel.h"
#include "Playlist/PlaylistPickerSheet.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using MusicBackendKit::LibraryPlaylist;
using PickerOp = MusicBackendKitTestSupport::FakeMusicBackend::Operation;

// Builds a playlist whose MediaID has the playlist kind and the given raw id. By default the
// source is the user and the playlist is editable.
LibraryPlaylist pickerPlaylist(const QString& raw, const QString& name,
                               MusicBackendKit::PlaylistSource source = MusicBackendKit::PlaylistSource::user(),
                               bool editable = true)
{
    LibraryPlaylist playlist;
    playlist.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::playlist, raw);
    playlist.name = name;
    playlist.source = std::move(source);
    playlist.isEditable = editable;
    return playlist;
}

// Builds a fake backend, a real library browser model over it and a picker sheet over that model.
// finishes records every decided emission in order, and nullopt stands for a cancel.
struct PlaylistPickerRig {
    Support::ManualClock clock;
    Support::InMemoryDefaults defaults;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> fake;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library;
    QList<std::optional<LibraryPlaylist>> finishes;
    std::unique_ptr<Tavlen::PlaylistPickerSheet> sheet;

    // Each playlist is served by the fake in pages of pageSize. With load false the constructor
    // skips the first playlist load, so a test can start or fail that load itself.
    explicit PlaylistPickerRig(QList<LibraryPlaylist> playlists, qint64 pageSize = 100, bool load = true)
    {
        using MusicBackendKit::BackendCapabilities;
        fake = std::make_shared<MusicBackendKitTestSupport::FakeMusicBackend>(
            "fake", "Fake", BackendCapabilities::playlists | BackendCapabilities::search);
        fake->library.playlists = std::move(playlists);
        library = LibraryBrowser::LibraryBrowserModel::create(fake, pageSize, std::chrono::milliseconds(300), 50,
                                                              defaults, clock);
        // appeared and runPending must come before loadPlaylistsIfNeeded; the pending tasks run
        // after each step, so the first page is in the model before the sheet is built.
        library->appeared();
        TestSupport::runPending();
        if (load) {
            library->loadPlaylistsIfNeeded();
            TestSupport::runPending();
        }
        sheet = std::make_unique<Tavlen::PlaylistPickerSheet>(library);
        // The lambda captures this, which is why the destructor resets the sheet before anything
        // else.
        QObject::connect(sheet.get(), &Tavlen::PlaylistPickerSheet::decided,
                         [this](const std::optional<LibraryPlaylist>& chosen) { finishes.append(chosen); });
    }
    // Teardown order: drop the sheet and its connection first, then let the library disappear and
    // finish its tasks, release it, and flush deferred deletions and any tasks they post.
    ~PlaylistPickerRig()
    {
        sheet.reset();
        library->disappeared();
        TestSupport::runPending();
        library.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestSupport::runPending();
    }

    // Reads sheet->matching(), the filtered list in list order, not the grouped tree model.
    QStringList shownNames() const
    {
        QStringList names;
        for (const LibraryPlaylist& playlist : sheet->matching())
            names << playlist.name;
        return names;
    }
    // The sheet reacts to its search field's text, so this types as a user would.
    void search(const QString& text) { sheet->searchField()->setText(text); }
    // ASSERT_TRUE here only returns from this helper on failure. ClearAndSelect sets the current
    // row the way a click on it would.
    void select(const QString& raw)
    {
        const QModelIndex index =
            sheet->listModel()->indexOf(MusicBackendKit::MediaID(MusicBackendKit::MediaKind::playlist, raw));
        ASSERT_TRUE(index.isValid());
        sheet->list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
};

} // namespace

// A whitespace-only search keeps all four playlists. " WORD " is trimmed and matched
// case-insensitively, so "Words" and "wordplay" match and "Evening" does not. "<b>" matches as
// plain text, and a search with no match shows the overlay.
TEST(PlaylistPicker, aBlankSearchListsEveryPlaylistAndAWordMatchesInAnyCase)
{
    PlaylistPickerRig rig({pickerPlaylist("1", "Morning Words"), pickerPlaylist("2", "Evening"),
                           pickerPlaylist("3", "wordplay"), pickerPlaylist("4", "<b>x</b>")});
    EXPECT_EQ(rig.shownNames(), (QStringList{"Morning Words", "Evening", "wordplay", "<b>x</b>"}));
    rig.search(QStringLiteral("   "));
    EXPECT_EQ(rig.shownNames().size(), 4);
    rig.search(QStringLiteral(" WORD "));
    EXPECT_EQ(rig.shownNames(), (QStringList{"Morning Words", "wordplay"}));
    EXPECT_FALSE(rig.sheet->overlay()->isVisibleTo(rig.sheet.get()));
    rig.search(QStringLiteral("<b>"));
    ASSERT_EQ(rig.sheet->listModel()->groups().size(), 1);
    // The row text is the raw name, with the angle brackets kept as typed.
    EXPECT_EQ(rig.sheet->listModel()->data(rig.sheet->listModel()->index(0, 0, rig.sheet->listModel()->index(0, 0))),
              QStringLiteral("<b>x</b>"));
    rig.search(QStringLiteral("nothing like it"));
    EXPECT_TRUE(rig.sheet->overlay()->isVisibleTo(rig.sheet.get()));
    EXPECT_EQ(rig.sheet->overlay()->text(), QStringLiteral("No playlists"));
}

// Two separate rigs. The first holds the playlists call, so the load stays pending and the overlay
// reads "Loading…" until its release returns an empty list. The second never loaded, and a failing
// load must leave "No playlists" and emit no decision.
TEST(PlaylistPicker, theOverlayReadsLoadingWhileTheFirstPageLoadsThenNoPlaylists)
{
    {
        PlaylistPickerRig rig({}, 100, false);
        rig.fake->hold(PickerOp::playlists);
        rig.library->loadPlaylistsIfNeeded();
        TestSupport::runPending();
        EXPECT_TRUE(rig.sheet->overlay()->isVisibleTo(rig.sheet.get()));
        EXPECT_EQ(rig.sheet->overlay()->text(), QStringLiteral("Loading\u2026"));
        rig.fake->release(PickerOp::playlists);
        TestSupport::runPending();
        EXPECT_EQ(rig.sheet->overlay()->text(), QStringLiteral("No playlists"));
    }
    {
        PlaylistPickerRig rig({pickerPlaylist("1", "One")}, 100, false);
        EXPECT_EQ(rig.sheet->overlay()->text(), QStringLiteral("No playlists"));
        rig.fake->fail(PickerOp::playlists, MusicBackendKit::MusicBackendError::unreachable(QStringLiteral("down")));
        rig.library->loadPlaylistsIfNeeded();
        TestSupport::runPending();
        EXPECT_EQ(rig.sheet->overlay()->text(), QStringLiteral("No playlists"));
        EXPECT_TRUE(rig.finishes.isEmpty());
    }
}

// Load is the default button but stays disabled until a selected row is actually shown. Filtering
// "Beta" away disables it and clears chosen(), and clearing the filter brings both back.
TEST(PlaylistPicker, loadIsEnabledOnlyForAShownSelectionAndReturnUsesIt)
{
    PlaylistPickerRig rig({pickerPlaylist("1", "Alpha"), pickerPlaylist("2", "Beta")});
    rig.sheet->show();
    EXPECT_FALSE(rig.sheet->loadButton()->isEnabled());
    EXPECT_TRUE(rig.sheet->loadButton()->isDefault());
    // Return with no selection must not emit a decision.
    QTest::keyClick(rig.sheet->searchField(), Qt::Key_Return);
    EXPECT_TRUE(rig.finishes.isEmpty());

    rig.select(QStringLiteral("2"));
    EXPECT_TRUE(rig.sheet->loadButton()->isEnabled());
    rig.search(QStringLiteral("alp"));
    EXPECT_FALSE(rig.sheet->loadButton()->isEnabled());
    EXPECT_EQ(rig.sheet->chosen(), std::nullopt);
    rig.search(QString());
    EXPECT_TRUE(rig.sheet->loadButton()->isEnabled());
    ASSERT_TRUE(rig.sheet->chosen());
    EXPECT_EQ(rig.sheet->chosen()->name, QStringLiteral("Beta"));

    // Return in the search field triggers the default Load button with the shown selection.
    QTest::keyClick(rig.sheet->searchField(), Qt::Key_Return);
    ASSERT_EQ(rig.finishes.size(), 1);
    ASSERT_TRUE(rig.finishes[0]);
    EXPECT_EQ(rig.finishes[0]->name, QStringLiteral("Beta"));
    // Once only, even when closed afterwards.
    rig.sheet->close();
    // A Load click after the decision adds nothing.
    rig.sheet->loadButton()->click();
    EXPECT_EQ(rig.finishes.size(), 1);
}

TEST(PlaylistPicker, escapeCancelAndClosingFinishWithNoneOnce)
{
    // way 0 presses Escape, way 1 clicks Cancel and way 2 closes the sheet. Each path is followed
    // by another close and a Cancel click, and the rig must still record exactly one nullopt even
    // though a row is selected.
    for (const int way : {0, 1, 2}) {
        PlaylistPickerRig rig({pickerPlaylist("1", "Alpha")});
        rig.sheet->show();
        rig.select(QStringLiteral("1"));
        if (way == 0)
            QTest::keyClick(rig.sheet.get(), Qt::Key_Escape);
        else if (way == 1)
            rig.sheet->cancelButton()->click();
        else
            rig.sheet->close();
        rig.sheet->close();
        rig.sheet->cancelButton()->click();
        ASSERT_EQ(rig.finishes.size(), 1) << way;
        EXPECT_EQ(rig.finishes[0], std::nullopt) << way;
    }
}

TEST(PlaylistPicker, aDoubleClickPicksThatPlaylistAtOnce)
{
    PlaylistPickerRig rig({pickerPlaylist("1", "Alpha"), pickerPlaylist("2", "Beta")});
    rig.sheet->show();
    const QModelIndex beta =
        rig.sheet->listModel()->indexOf(MusicBackendKit::MediaID(MusicBackendKit::MediaKind::playlist, "2"));
    // A non-empty rect confirms the row is laid out in the shown view before its double click is
    // emitted.
    const QRect rect = rig.sheet->list()->visualRect(beta);
    ASSERT_FALSE(rect.isEmpty());
    // The view's double click, as a double click on the row emits it.
    Q_EMIT rig.sheet->list()->doubleClicked(beta);
    ASSERT_EQ(rig.finishes.size(), 1);
    ASSERT_TRUE(rig.finishes[0]);
    EXPECT_EQ(rig.finishes[0]->name, QStringLiteral("Beta"));
    // A header row picks nothing.
    const QModelIndex header = rig.sheet->listModel()->index(0, 0);
    // Header rows are not selectable, so they can never become the chosen playlist.
    EXPECT_FALSE(rig.sheet->listModel()->flags(header) & Qt::ItemIsSelectable);
}

TEST(PlaylistPicker, groupsComeInTheGroupingsOrderEachInListOrder)
{
    using MusicBackendKit::PlaylistSource;
    // The user playlists "Mine A" and "Mine B" go under "My Playlists" and the built-in one under
    // "Built-in". Each provider gets its own group, and a non-editable provider's label gains " ·
    // read-only" while editable Tidal keeps its plain name. Within a group, rows keep the input
    // order, e.g. "From Spotify" before "Spotify Two", and every header starts expanded.
    PlaylistPickerRig rig({pickerPlaylist("1", "From Spotify", PlaylistSource::provider("Spotify"), false),
                           pickerPlaylist("2", "Mine A"), pickerPlaylist("3", "Radio Mix", PlaylistSource::builtIn()),
                           pickerPlaylist("4", "From Tidal", PlaylistSource::provider("Tidal"), true),
                           pickerPlaylist("5", "Mine B"),
                           pickerPlaylist("6", "Spotify Two", PlaylistSource::provider("Spotify"), false)});
    QStringList shown;
    Tavlen::PlaylistPickerListModel* model = rig.sheet->listModel();
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex header = model->index(g, 0);
        shown << QStringLiteral("[%1]").arg(model->data(header).toString());
        EXPECT_TRUE(rig.sheet->list()->isExpanded(header));
        for (int r = 0; r < model->rowCount(header); ++r)
            shown << model->data(model->index(r, 0, header)).toString();
    }
    EXPECT_EQ(shown, (QStringList{"[My Playlists]", "Mine A", "Mine B", "[Built-in]", "Radio Mix",
                                  "[Spotify \u00b7 read-only]", "From Spotify", "Spotify Two", "[Tidal]",
                                  "From Tidal"}));
}

TEST(PlaylistPicker, showingTheLastLoadedRowsLoadsTheNextPage)
{
    // Twelve playlists with a page size of 5 leave only the first 5 loaded before the sheet is
    // shown.
    QList<LibraryPlaylist> many;
    for (int i = 0; i < 12; ++i)
        many.append(pickerPlaylist(QString::number(i), QStringLiteral("List %1").arg(i)));
    PlaylistPickerRig rig(many, 5);
    // A 600-pixel-tall sheet shows the last loaded rows, which must request another page. Hence at
    // least two playlist calls and more than 5 items, with no decision made.
    rig.sheet->resize(400, 600);
    rig.sheet->show();
    TestSupport::runPending();
    EXPECT_GE(rig.fake->callCount(PickerOp::playlists), 2);
    EXPECT_GT(rig.library->playlists()->items().size(), 5);
    EXPECT_TRUE(rig.finishes.isEmpty());
}
