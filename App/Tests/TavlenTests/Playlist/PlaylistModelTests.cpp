// The playlist window model: rows and texts, scrolling, the window size, the shown list (local or
// remote), selection, playing a row and when it notifies.
#include "PlaylistTestRig.h"

#include "AudioCore/Player/Player.h"
#include "MusicBackendKit/MediaID.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using AudioCore::Track;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::RemoteQueueItem;
using SkinKit::PlaylistLayout;
using TavlenTests::PlaylistRig;

// A no-break space pads row numbers so that they line up: with 120 rows, "1. " gets two and "120.
// " none.
const QString nbsp(QChar(0x00A0));

TEST(PlaylistModelTest, AnEmptyListShowsNothingAndDoesNotScroll)
{
    PlaylistRig r;
    EXPECT_TRUE(r.model->rows().isEmpty());
    EXPECT_EQ(r.model->visibleRange(), std::make_pair(0, 0));
    EXPECT_EQ(r.model->handleValue(), 0);
    // The running-time text is padded with nine trailing spaces.
    EXPECT_EQ(r.model->runningTimeText(), QStringLiteral("0:00/0:00") + QString(9, QLatin1Char(' ')));
    EXPECT_EQ(r.model->fileInfoTrack(), std::nullopt);
    EXPECT_EQ(r.model->shadeTrackName(), std::nullopt);

    r.model->setScrollPosition(40);
    r.model->wheel(13);
    // An empty list ignores the wheel but a scroll button sets the position to 0.
    EXPECT_EQ(r.model->scrollPosition(), 40);
    r.model->scroll(1);
    EXPECT_EQ(r.model->scrollPosition(), 0);
}

TEST(PlaylistModelTest, TheRowsThatFitAndHowWheelAndButtonsScroll)
{
    PlaylistRig r;
    // The default window size fits four rows, so four tracks scroll neither way.
    EXPECT_EQ(r.model->visibleRows(), 4);
    r.enqueue(4);
    EXPECT_TRUE(r.model->allTracksAreVisible());
    r.model->wheel(13);
    EXPECT_EQ(r.model->scrollPosition(), 0);

    r.enqueue(1);
    EXPECT_FALSE(r.model->allTracksAreVisible());
    // Five rows, four fit: the wheel measures against the whole list (5 × 13 pixels), so the
    // first visible row changes only at 60 percent.
    const struct {
        double position;
        int firstRow;
        double handle;
    } steps[] = {{20, 0, 0}, {40, 0, 0}, {60, 1, 1}};
    for (const auto& step : steps) {
        r.model->wheel(13);
        EXPECT_DOUBLE_EQ(r.model->scrollPosition(), step.position);
        EXPECT_EQ(r.model->visibleRange(), std::make_pair(step.firstRow, step.firstRow + 4)) << step.position;
        EXPECT_EQ(r.model->rows().first().index, step.firstRow);
        EXPECT_EQ(r.model->handleValue(), step.handle);
    }
    r.model->setScrollPosition(0);
    r.model->scroll(1);
    // With one row hidden, one scroll step covers the whole 0–100 range, and both the wheel and
    // the buttons clamp to that range.
    EXPECT_EQ(r.model->scrollPosition(), 100);
    r.model->wheel(1e12);
    EXPECT_EQ(r.model->scrollPosition(), 100);
    r.model->wheel(-1e12);
    EXPECT_EQ(r.model->scrollPosition(), 0);
    r.model->scroll(-1000);
    EXPECT_EQ(r.model->scrollPosition(), 0);

    // One wheel notch (13 pixels) on a 100-row list is one percent.
    r.enqueue(95);
    r.model->wheel(13);
    EXPECT_DOUBLE_EQ(r.model->scrollPosition(), 1);

    // Taller windows show more rows.
    r.model->setSteps(PlaylistLayout::Steps(0, 2));
    EXPECT_EQ(r.model->visibleRows(), 8);
}

TEST(PlaylistModelTest, RowTexts)
{
    PlaylistRig r;
    QList<Track> tracks;
    // 120 tracks make the numbers three digits wide. Steps(0, 560) makes the window tall enough
    // for rows() to return all of them.
    for (int i = 0; i < 120; ++i)
        tracks.append(PlaylistRig::track(QStringLiteral("T%1").arg(i), {}, 60));
    tracks[0] = PlaylistRig::track(QStringLiteral("Long"), {}, 3725);
    tracks[1] = PlaylistRig::track(QStringLiteral("Zero"), {}, 0);
    tracks[2] = PlaylistRig::track(QStringLiteral("Negative"), {}, -1);
    tracks[3] = PlaylistRig::track({}, QStringLiteral("Artist Only"), 1, QStringLiteral("/music/x/file name.mp3"));
    tracks[4] = PlaylistRig::track(QStringLiteral("Title Only"), {}, 1);
    tracks[5] = PlaylistRig::track(QStringLiteral("Song"), QStringLiteral("Band"), 1);
    r.player().enqueue(tracks);
    r.model->setSteps(PlaylistLayout::Steps(0, 560));

    const struct {
        int index;
        QString number;
        QString name;
        QString duration;
    } cases[] = {
        {0, nbsp + nbsp + "1. ", "Long", "62:05"},
        {1, nbsp + nbsp + "2. ", "Zero", ""},
        {2, nbsp + nbsp + "3. ", "Negative", ""},
        {3, nbsp + nbsp + "4. ", "file name.mp3", "0:01"},
        {4, nbsp + nbsp + "5. ", "Title Only", "0:01"},
        {5, nbsp + nbsp + "6. ", "Band - Song", "0:01"},
        {6, nbsp + nbsp + "7. ", "T6", "1:00"},
        {119, "120. ", "T119", "1:00"},
    };
    const QList<Tavlen::PlaylistModel::Row> rows = r.model->rows();
    ASSERT_EQ(rows.size(), 120);
    for (const auto& expected : cases) {
        const Tavlen::PlaylistModel::Row& row = rows.at(expected.index);
        EXPECT_EQ(row.index, expected.index);
        EXPECT_EQ(row.position, expected.index);
        EXPECT_EQ(row.id, tracks.at(expected.index).id);
        EXPECT_EQ(row.number, expected.number) << expected.index;
        EXPECT_EQ(row.name, expected.name) << expected.index;
        EXPECT_EQ(row.duration, expected.duration) << expected.index;
    }
    // 3725 + 114 × 60 + 3 × 1, the zero and negative lengths counting 0.
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("0:00/176:08"));
    r.model->click(0);
    r.model->commandClick(2);
    // Selecting rows 0 and 2 sums 3725 + 0, because the negative length counts as zero.
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("62:05/176:08"));
    const QList<SkinKit::PlaylistHTML::Entry> entries = r.model->htmlEntries();
    ASSERT_EQ(entries.size(), 120);
    EXPECT_EQ(entries.at(0), (SkinKit::PlaylistHTML::Entry{QStringLiteral("Long"), 3725}));
    // An HTML entry uses the row name, and a negative length gives no length at all.
    EXPECT_EQ(entries.at(2), (SkinKit::PlaylistHTML::Entry{QStringLiteral("Negative"), std::nullopt}));
    EXPECT_EQ(entries.at(5), (SkinKit::PlaylistHTML::Entry{QStringLiteral("Band - Song"), 1}));
}

TEST(PlaylistModelTest, RowsAreOnlyTheVisibleOnesCountedFromTheTop)
{
    PlaylistRig r;
    const QList<Track> tracks = r.enqueue(10);
    r.model->setScrollPosition(100);
    const QList<Tavlen::PlaylistModel::Row> rows = r.model->rows();
    ASSERT_EQ(rows.size(), 4);
    for (int p = 0; p < 4; ++p) {
        // Scrolled fully down, ten tracks show rows 6–9. The index is the queue position, while
        // the position counts from the top of the visible rows.
        EXPECT_EQ(rows.at(p).index, 6 + p);
        EXPECT_EQ(rows.at(p).position, p);
    }
}

TEST(PlaylistModelTest, StoredWindowSize)
{
    const struct {
        const char* name;
        QVariant stored;
        qint64 width;
        qint64 height;
    } cases[] = {
        {"absent", QVariant(), 0, 0},
        {"plain", QVariantList{qint64(2), qint64(3)}, 2, 3},
        {"negative", QVariantList{qint64(-3), qint64(2)}, 0, 2},
        {"three", QVariantList{qint64(1), qint64(2), qint64(3)}, 0, 0},
        {"one", QVariantList{qint64(1)}, 0, 0},
        {"double", QVariantList{1.5, qint64(2)}, 0, 0},
        {"whole double", QVariantList{2.0, qint64(2)}, 0, 0},
        {"string", QStringLiteral("x"), 0, 0},
        {"string in list", QVariantList{QStringLiteral("1"), qint64(2)}, 0, 0},
        {"nested", QVariantList{QVariantList{qint64(1)}, qint64(2)}, 0, 0},
        {"huge", QVariantList{qint64(100000), qint64(3)}, 560, 3},
        {"largest", QVariantList{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}, 560, 0},
    };
    for (const auto& c : cases) {
        QVariantMap stored;
        if (c.stored.isValid())
            stored.insert(QStringLiteral("playlistWindowSize"), c.stored);
        PlaylistRig r(stored);
        EXPECT_EQ(r.model->steps(), PlaylistLayout::Steps(c.width, c.height)) << c.name;
    }
}

TEST(PlaylistModelTest, SetStepsWritesOnlyAChange)
{
    PlaylistRig r({{QStringLiteral("playlistWindowSize"), QVariantList{qint64(1), qint64(2)}}});
    QSignalSpy writes(&r.defaults, &Support::Defaults::changed);
    QSignalSpy changes(r.model.get(), &Tavlen::PlaylistModel::stepsChanged);

    // Setting the stored size again neither writes nor signals; a different size does both once.
    r.model->setSteps(PlaylistLayout::Steps(1, 2));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(changes.count(), 0);

    r.model->setSteps(PlaylistLayout::Steps(3, 4));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(r.defaults.value(QStringLiteral("playlistWindowSize")), (QVariantList{qint64(3), qint64(4)}));

    r.model->setSteps(PlaylistLayout::Steps(100000, 1));
    // The width is capped at 560 before it is stored.
    EXPECT_EQ(r.model->steps(), PlaylistLayout::Steps(560, 1));
    EXPECT_EQ(r.defaults.value(QStringLiteral("playlistWindowSize")), (QVariantList{qint64(560), qint64(1)}));
}

TEST(PlaylistModelTest, ARemoteQueueIsShownWithStableRowIds)
{
    PlaylistRig r;
    r.enqueue(3);
    QSignalSpy shown(r.model.get(), &Tavlen::PlaylistModel::tracksChanged);
    QSignalSpy selections(r.model.get(), &Tavlen::PlaylistModel::selectionChanged);

    r.model->setRemote(PlaylistRig::snapshot(5, 1));
    EXPECT_EQ(shown.count(), 1);
    ASSERT_EQ(r.model->tracks().size(), 5);
    EXPECT_EQ(r.model->currentIndex(), 1);
    EXPECT_EQ(r.model->shadeTrackName(), QStringLiteral("2. Song 1"));
    EXPECT_EQ(r.model->shadeTrackDuration(), 60);
    r.model->click(2);
    r.model->commandClick(4);
    const QList<Tavlen::PlaylistModel::Row> before = r.model->rows();

    // The same items again, as a new snapshot that differs only in its total: the same rows.
    MusicBackendKit::RemoteQueueSnapshot again = PlaylistRig::snapshot(5, 1);
    again.total = 9;
    shown.clear();
    selections.clear();
    r.model->setRemote(again);
    // The rows match the earlier ones, so row ids stay stable across snapshots; with nothing
    // changed, no signal fires and the selection stays.
    EXPECT_EQ(r.model->rows(), before);
    EXPECT_TRUE(r.model->isSelected(2));
    EXPECT_TRUE(r.model->isSelected(4));
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(selections.count(), 0);

    // Item a4 leaves: its row goes, the selection drops it and its anchor.
    r.model->setRemote(PlaylistRig::snapshot(4, 1));
    EXPECT_EQ(shown.count(), 1);
    // Item a4's row is gone, so its selection goes, and so does the anchor the command-click had
    // set on row 4.
    EXPECT_EQ(r.model->selectedIndices(), QSet<int>{2});
    EXPECT_EQ(r.model->selection().anchor, std::nullopt);
    EXPECT_EQ(r.model->rows().at(2).id, before.at(2).id);

    // Back to the local queue; the selection is left as it was.
    r.model->setRemote(std::nullopt);
    EXPECT_EQ(r.model->tracks().size(), 3);
    EXPECT_EQ(shown.count(), 2);
}

TEST(PlaylistModelTest, RemoteItemsFromAServerAsTheyCome)
{
    PlaylistRig r;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<RemoteQueueItem> items{
        RemoteQueueItem("x", 0, "", "Artist", std::nullopt, -5, MediaID(MediaKind::track, "file:///music/a/b%20c.flac"), true),
        RemoteQueueItem("x", 1, "Again", std::nullopt, std::nullopt, nan, std::nullopt, true),
        RemoteQueueItem("y", 2, "", std::nullopt, std::nullopt, inf, MediaID(MediaKind::track, "library://track/42"), true),
        RemoteQueueItem("z", 3, "", std::nullopt, std::nullopt, 30, MediaID(MediaKind::track, "not a url"), true),
        RemoteQueueItem("w", 4, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true),
    };
    r.model->setRemote(MusicBackendKit::RemoteQueueSnapshot(MusicBackendKit::OutputDevice::ID("kitchen"), items, 7,
                                                            std::nullopt, true));
    const QList<Tavlen::PlaylistModel::Row> rows = r.model->rows();
    ASSERT_EQ(r.model->tracks().size(), 5);
    // An empty name falls back to the file name decoded from a file URL, to the last part of
    // another URL, or to "blank". Negative, NaN and infinite durations show blank, and only the 30
    // seconds count towards the total.
    const QStringList names{"b c.flac", "Again", "42", "blank", "blank"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows.at(i).name, names.at(i)) << i;
        EXPECT_FALSE(rows.at(i).isCurrent);
    }
    EXPECT_EQ(r.model->tracks().at(0).source.filePath, QStringLiteral("/music/a/b c.flac"));
    EXPECT_EQ(rows.at(0).duration, QString());
    EXPECT_EQ(rows.at(1).duration, QString());
    EXPECT_EQ(rows.at(2).duration, QString());
    // Repeated item ids: a row per item, one id for both.
    EXPECT_EQ(rows.at(0).id, rows.at(1).id);
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("0:00/0:30"));
    EXPECT_EQ(r.model->currentIndex(), std::nullopt);
    EXPECT_EQ(r.model->shadeTrackName(), std::nullopt);
    EXPECT_EQ(r.model->shadeTrackDuration(), std::nullopt);
}

TEST(PlaylistModelTest, PlayingARow)
{
    PlaylistRig r;
    const Track played = r.rig.wav(QStringLiteral("played"), 44100);
    r.enqueue(2);
    r.player().enqueue({played});

    r.model->playRow(7);
    // Rows outside the list are ignored.
    r.model->playRow(-1);
    EXPECT_EQ(r.playLocalCalls, 0);
    r.model->playRow(2);
    r.rig.settle();
    EXPECT_EQ(r.playLocalCalls, 1);
    EXPECT_EQ(r.player().queue().currentIndex(), 2);
    EXPECT_EQ(r.player().state(), AudioCore::PlaybackState::playing);
    EXPECT_EQ(r.model->currentIndex(), 2);

    // A remote row plays by the server's index of its item, not by the row.
    r.model->setRemote(PlaylistRig::snapshot(3, std::nullopt));
    r.model->playRow(1);
    r.model->playRow(3);
    // Only row 1 is played, with the server index that the rig's snapshot gives its item; row 3 is
    // outside the three-item list and is ignored.
    EXPECT_EQ(r.playedRemote, QList<int>{11});
    EXPECT_EQ(r.playLocalCalls, 1);

    // Neither remote nor local: nothing.
    r.model->setRemote(std::nullopt);
    r.isLocal = false;
    r.model->playRow(0);
    EXPECT_EQ(r.playLocalCalls, 1);
}

TEST(PlaylistModelTest, TheLocalQueueOfAnotherFeedShowsNoCurrentRow)
{
    PlaylistRig r;
    QList<Track> tracks{PlaylistRig::track("A", {}, 10), PlaylistRig::track("B", {}, 20)};
    ASSERT_TRUE(r.player().restoreQueue(tracks, 1, AudioCore::RepeatMode::off, false));
    EXPECT_EQ(r.model->currentIndex(), 1);
    EXPECT_EQ(r.model->shadeTrackName(), QStringLiteral("2. B"));
    EXPECT_EQ(r.model->fileInfoTrack(), tracks.at(1));

    // While the player is not playing the local queue, the list is still shown but without a
    // current row, shade name or file-info track.
    r.isPlayingLocalQueue = false;
    r.model->outputChanged();
    EXPECT_EQ(r.model->tracks().size(), 2);
    EXPECT_EQ(r.model->currentIndex(), std::nullopt);
    EXPECT_FALSE(r.model->rows().at(1).isCurrent);
    EXPECT_EQ(r.model->shadeTrackName(), std::nullopt);
    EXPECT_EQ(r.model->fileInfoTrack(), std::nullopt);

    // Another output selected: no list at all.
    r.isLocal = false;
    QSignalSpy shown(r.model.get(), &Tavlen::PlaylistModel::tracksChanged);
    r.model->outputChanged();
    // With another output selected, the list empties and tracksChanged fires once.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(r.model->tracks().isEmpty());
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("0:00/0:00"));
}

TEST(PlaylistModelTest, Selection)
{
    PlaylistRig r;
    const QList<Track> tracks = r.enqueue(6);
    QSignalSpy selections(r.model.get(), &Tavlen::PlaylistModel::selectionChanged);

    const struct {
        const char* step;
        std::function<void(Tavlen::PlaylistModel&)> act;
        QSet<int> selected;
        std::optional<int> anchor;
    } steps[] = {
        {"shift-click without an anchor", [](auto& m) { m.shiftClick(3); }, {}, std::nullopt},
        {"click outside", [](auto& m) { m.click(6); }, {}, std::nullopt},
        {"click", [](auto& m) { m.click(1); }, {1}, 1},
        {"shift-click", [](auto& m) { m.shiftClick(3); }, {1, 2, 3}, 1},
        {"ctrl-click", [](auto& m) { m.commandClick(5); }, {1, 2, 3, 5}, 5},
        {"ctrl-click again", [](auto& m) { m.commandClick(2); }, {1, 3, 5}, 2},
        {"ctrl-click outside", [](auto& m) { m.commandClick(-1); }, {1, 3, 5}, 2},
        {"invert", [](auto& m) { m.invertSelection(); }, {0, 2, 4}, 2},
        {"none", [](auto& m) { m.selectNone(); }, {}, 2},
        {"shift-click from the kept anchor", [](auto& m) { m.shiftClick(4); }, {2, 3, 4}, 2},
        {"all", [](auto& m) { m.selectAll(); }, {0, 1, 2, 3, 4, 5}, 2},
    };
    for (const auto& step : steps) {
        step.act(*r.model);
        EXPECT_EQ(r.model->selectedIndices(), step.selected) << step.step;
        EXPECT_EQ(r.model->selection().anchor, step.anchor) << step.step;
    }
    // One notice per effective change: the two shift-clicks without effect and the two clicks
    // outside were silent.
    EXPECT_EQ(selections.count(), 8);
    EXPECT_FALSE(r.model->isSelected(6));
    EXPECT_FALSE(r.model->isSelected(-1));

    // The file-info track is the lowest selected one.
    r.model->commandClick(0);
    EXPECT_EQ(r.model->fileInfoTrack(), tracks.at(1));
}

TEST(PlaylistModelTest, EqualValuesNotifyNobody)
{
    PlaylistRig r;
    QSignalSpy remote(r.model.get(), &Tavlen::PlaylistModel::remoteChanged);
    QSignalSpy scroll(r.model.get(), &Tavlen::PlaylistModel::scrollPositionChanged);
    QSignalSpy menu(r.model.get(), &Tavlen::PlaylistModel::openMenuChanged);
    QSignalSpy dragging(r.model.get(), &Tavlen::PlaylistModel::isDraggingScrollChanged);

    // Each value is set twice, but only the first change signals.
    for (int i = 0; i < 2; ++i) {
        r.model->setRemote(PlaylistRig::snapshot(2, 0));
        r.model->setScrollPosition(50);
        r.model->setOpenMenu(PlaylistLayout::Menu::misc);
        r.model->setDraggingScroll(true);
    }
    EXPECT_EQ(remote.count(), 1);
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(dragging.count(), 1);
}

TEST(PlaylistModelTest, TheShownListFollowsThePlayer)
{
    PlaylistRig r;
    QSignalSpy shown(r.model.get(), &Tavlen::PlaylistModel::tracksChanged);
    r.enqueue(3);
    EXPECT_GE(shown.count(), 1);
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("0:00/3:00"));
    r.model->selectAll();
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("3:00/3:00"));

    // The cached sums follow a queue change.
    shown.clear();
    // Removing the first of three 60-second tracks shifts the selection {1, 2} to {0, 1} and
    // recomputes both sums to 2:00.
    r.player().removeTracks({0});
    EXPECT_GE(shown.count(), 1);
    EXPECT_EQ(r.model->runningTimeText().trimmed(), QStringLiteral("2:00/2:00"));
    EXPECT_EQ(r.model->selectedIndices(), (QSet<int>{0, 1}));

    // A new current track.
    const Track played = r.rig.wav(QStringLiteral("current"), 44100);
    r.player().enqueue({played});
    shown.clear();
    // Playing row 2, the newly added track, makes it current and notifies the shown list.
    r.model->playRow(2);
    r.rig.settle();
    EXPECT_GE(shown.count(), 1);
    EXPECT_EQ(r.model->currentIndex(), 2);
}

} // namespace
