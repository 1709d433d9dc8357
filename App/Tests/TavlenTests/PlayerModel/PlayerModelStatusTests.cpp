// The time display, its anchor and clock, the marquee and placeholder texts (a table of the notices
// they show), file information and the HTML playlist.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "PlayerModel/PlaylistModel.h"

#include "AudioCore/Player/Player.h"
#include "SkinWidgets/RemoteClock.h"
#include "SkinKit/Display/PlaylistHTML.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using Tavlen::PlayerModel;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// Builds a now-playing value for the named output by starting from its idle value and overriding
// the state, duration and elapsed time. Title and artist are fixed at "Title" and "Artist", which
// the marquee and file-info expectations below rely on. updatedAt is the moment the elapsed figure
// was measured, and the model extrapolates from it.
NowPlaying statusNowPlaying(const QString& output, NowPlaying::State state, std::optional<double> duration,
                            double elapsed, NowPlaying::Date updatedAt)
{
    NowPlaying value = NowPlaying::idle(OutputDevice::ID(output), updatedAt);
    value.state = state;
    value.title = QStringLiteral("Title");
    value.artist = QStringLiteral("Artist");
    value.duration = duration;
    value.elapsed = elapsed;
    return value;
}

// Plays a 10-second WAV on the rig's player; the track claims 320 kbps, 8 kHz mono, so figures
// taken from the track and from the playing format differ.
AudioCore::Track playStatusTrack(PlayerModelFixture& f)
{
    AudioCore::Track track = f.rig.wav(QStringLiteral("Local"), 441000);
    track.bitrate = 320;
    track.sampleRate = 8000;
    track.channels = 1;
    track.duration = 10;
    // Enqueue, play and settle in that order so that the player has started and currentFormat is
    // set by the time the caller reads it.
    f.player->enqueue({track});
    f.player->play();
    f.rig.settle();
    return track;
}

} // namespace

// A remote output's status runs on from its last report. Elapsed grows with the time since
// updatedAt, is capped at the duration, and stops while paused.
TEST(PlayerModelStatusTest, RemoteElapsedTimeAndAnchor)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    const auto t = f.wallNow();

    f.model->outputs().setNowPlaying(statusNowPlaying("kitchen", NowPlaying::State::playing, 200, 12.3, t));
    ASSERT_TRUE(f.model->remoteClockAnchor());
    // With 12.3 s reported at t, the clock anchor is expected 250 ms before t.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*f.model->remoteClockAnchor() - t), -250ms);
    // 750 ms after the report, elapsed is 12.3 + 0.75 = 13.05.
    EXPECT_NEAR(f.model->mainWindowStatus(t + 750ms).elapsed, 13.05, 1e-6);
    EXPECT_EQ(f.model->mainWindowStatus(t).transport, SkinKit::Transport::playing);
    // updatedAt after the date: the gap counts as 0.
    EXPECT_DOUBLE_EQ(f.model->mainWindowStatus(t - 10s).elapsed, 12.3);

    // 199 s reported 5 s ago would give 204, but elapsed is capped at the 200 s duration.
    f.model->outputs().setNowPlaying(statusNowPlaying("kitchen", NowPlaying::State::playing, 200, 199, t - 5s));
    EXPECT_DOUBLE_EQ(f.model->mainWindowStatus(t).elapsed, 200);

    // A paused report 60 s old keeps its elapsed as reported and leaves no anchor, so the remote
    // clock has nothing to tick on.
    f.model->outputs().setNowPlaying(statusNowPlaying("kitchen", NowPlaying::State::paused, 200, 30, t - 60s));
    EXPECT_DOUBLE_EQ(f.model->mainWindowStatus(t).elapsed, 30);
    EXPECT_EQ(f.model->remoteClockAnchor(), std::nullopt);
    EXPECT_EQ(f.model->mainWindowStatus(t).duration, 200);
    // A remote output gives no bitrate even when it is playing.
    EXPECT_EQ(f.model->mainWindowStatus(t).bitrateKbps, std::nullopt);
}

// Where the format figures come from depends on the source. The local queue uses the track and the
// player's format, a stream uses only the player's format, and a remote output gives neither.
TEST(PlayerModelStatusTest, FormatFiguresPerOutputAndFeed)
{
    PlayerModelFixture f;
    playStatusTrack(f);
    ASSERT_TRUE(f.player->currentFormat());

    // This Mac's own queue: the track's bitrate, the playing format's rate and channels.
    SkinKit::MainWindowStatus own = f.model->mainWindowStatus(f.wallNow());
    EXPECT_EQ(own.bitrateKbps, 320);
    EXPECT_EQ(own.sampleRate, f.player->currentFormat()->sampleRate);
    // The track claims one channel, but the playing format's two channels are what the status
    // shows.
    EXPECT_EQ(own.channels, 2);
    EXPECT_EQ(own.duration, 10);
    EXPECT_EQ(f.model->remoteClockAnchor(), std::nullopt);

    // A Sendspin stream: no track, so no bitrate; the format is still the player's.
    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
    // On the Music Assistant feed the "this-mac" now-playing value drives the status: its 100 s
    // duration replaces the track's 10, and playing gives an anchor.
    f.model->outputs().setNowPlaying(statusNowPlaying("this-mac", NowPlaying::State::playing, 100, 3.5, f.wallNow()));
    const SkinKit::MainWindowStatus stream = f.model->mainWindowStatus(f.wallNow());
    EXPECT_EQ(stream.bitrateKbps, std::nullopt);
    EXPECT_EQ(stream.sampleRate, f.player->currentFormat()->sampleRate);
    EXPECT_EQ(stream.channels, 2);
    EXPECT_EQ(stream.duration, 100);
    EXPECT_TRUE(f.model->remoteClockAnchor());

    // A remote output: neither.
    f.select(QStringLiteral("kitchen"));
    const SkinKit::MainWindowStatus remote = f.model->mainWindowStatus(f.wallNow());
    EXPECT_EQ(remote.sampleRate, std::nullopt);
    EXPECT_EQ(remote.channels, std::nullopt);

    // Stops playback and lets the rig settle before the fixture is torn down.
    f.player->stop();
    f.rig.settle();
}

// The remote clock reads dates from wallNow and is driven by the fixture's clock. It ticks at once
// when given an anchor and then on every whole second after the anchor.
TEST(PlayerModelStatusTest, RemoteClockTicksOnTheAnchorsSeconds)
{
    PlayerModelFixture f;
    const auto t = f.wallNow();
    Tavlen::RemoteClock clock(f.clock(), [&f] { return f.wallNow(); });
    QList<NowPlaying::Date> ticks;
    QObject::connect(&clock, &Tavlen::RemoteClock::tick, [&](NowPlaying::Date date) { ticks << date; });

    clock.setAnchor(t - 250ms);
    // The anchor is t - 250 ms, so the first whole second after it is t + 750 ms. Advancing 750 ms
    // and then 1 s yields t + 750 ms and t + 1750 ms.
    EXPECT_EQ(ticks, (QList<NowPlaying::Date>{t - 250ms}));
    f.clock().advance(750ms);
    f.clock().advance(1s);
    EXPECT_EQ(ticks, (QList<NowPlaying::Date>{t - 250ms, t + 750ms, t + 1750ms}));

    // A new anchor restarts the clock; one ahead of now ticks with itself first.
    ticks.clear();
    // Now is t + 1750 ms, so the anchor is t + 2050 ms. It ticks with itself first, and advancing
    // 1300 ms reaches one second past it, t + 3050 ms.
    clock.setAnchor(f.wallNow() + 300ms);
    f.clock().advance(1300ms);
    EXPECT_EQ(ticks, (QList<NowPlaying::Date>{t + 2050ms, t + 3050ms}));

    // Without an anchor: once, with now.
    ticks.clear();
    clock.setAnchor(std::nullopt);
    f.clock().advance(5s);
    EXPECT_EQ(ticks, (QList<NowPlaying::Date>{t + 3050ms}));
}

// Only the local queue prefixes the marquee with a one-based position. Restoring five tracks at
// index 4 gives "5.", and 185 s shows as "3:05".
TEST(PlayerModelStatusTest, MarqueeNumbersOnlyThisMacsOwnQueue)
{
    PlayerModelFixture f;
    QList<AudioCore::Track> tracks;
    for (int i = 0; i < 5; ++i)
        tracks << f.rig.wav(QStringLiteral("t%1").arg(i), 4410);
    ASSERT_TRUE(f.player->restoreQueue(tracks, 4, AudioCore::RepeatMode::off, false));
    f.model->outputs().setNowPlaying(statusNowPlaying("this-mac", NowPlaying::State::playing, 185, 0, f.wallNow()));

    EXPECT_EQ(f.model->marqueeText(), QStringLiteral("5. Artist - Title (3:05)"));
    f.select(QStringLiteral("kitchen"));
    // Selecting restarts the following with the idle value; the speaker's first value arrives.
    f.model->outputs().setNowPlaying(statusNowPlaying("kitchen", NowPlaying::State::playing, 185, 0, f.wallNow()));
    EXPECT_EQ(f.model->marqueeText(), QStringLiteral("Artist - Title (3:05)"));

    // An override replaces the track line, and a posted notice replaces the override.
    f.model->setMarqueeOverride(QStringLiteral("Volume: 50%"));
    EXPECT_EQ(f.model->marqueeText(), QStringLiteral("Volume: 50%"));
    // A notice is posted as text, an optional detail and the time it was posted.
    f.model->post({QStringLiteral("Could not play"), std::nullopt, f.clock().now()});
    EXPECT_EQ(f.model->marqueeText(), QStringLiteral("Could not play"));
}

namespace {

// A notice as the model comes to show it, and its two texts; "%1" stands for the model's
// temporary folder.
struct NoticeWordsCase {
    // Names the generated test case.
    const char* id;
    // Drives the model until it posts a notice; the folder is there for writing input files.
    std::function<void(PlayerModelFixture&, const TestSupport::TemporaryFolder&)> act;
    // Expected marquee: text and detail joined by " - ".
    const char* marquee;
    // Expected placeholder: text and detail joined by an em dash.
    const char* placeholder;
};

class NoticeWordsTest : public testing::TestWithParam<NoticeWordsCase> {};

} // namespace

// The marquee shows a notice's detail after its text, as the placeholder does: what failed, and why.
TEST_P(NoticeWordsTest, TheMarqueeAndThePlaceholderSayWhy)
{
    const NoticeWordsCase& c = GetParam();
    TestSupport::TemporaryFolder folder;
    PlayerModelFixture f;
    c.act(f, folder);
    // The notice may come from background work, so the test waits for it and then drains the
    // thread pool and pending events before it reads either text.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.model->notice().has_value(); }));
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();

    // "%1" is replaced with the fixture's temporary folder, the one the HTML playlist is written
    // to, not with the case's own folder.
    const auto expected = [&](const char* text) {
        return QString::fromUtf8(text).replace(QStringLiteral("%1"), f.temporaryFolder.path());
    };
    EXPECT_EQ(f.model->marqueeText(), expected(c.marquee));
    EXPECT_EQ(f.model->placeholderText(), expected(c.placeholder));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeWordsTest,
    testing::Values(
        NoticeWordsCase{"plain",
                        [](PlayerModelFixture& f, const TestSupport::TemporaryFolder&) {
                            f.model->postNow(QStringLiteral("Added to favorites"));
                        },
                        "Added to favorites", "Added to favorites"},
        NoticeWordsCase{"withDetail",
                        [](PlayerModelFixture& f, const TestSupport::TemporaryFolder&) {
                            f.model->postNow(QStringLiteral("Could not play"), QStringLiteral("Server down."));
                        },
                        "Could not play - Server down.", "Could not play \u2014 Server down."},
        NoticeWordsCase{"brokenSkin",
                        [](PlayerModelFixture& f, const TestSupport::TemporaryFolder& folder) {
                            // A file that is not a zip archive: the notice names the skin by its
                            // base name, "bad", and the detail carries the archive error.
                            f.model->loadSkin(folder.write(QStringLiteral("bad.wsz"), "no zip at all"));
                        },
                        "Could not load bad - Unreadable archive: Not a zip archive",
                        "Could not load bad \u2014 Unreadable archive: Not a zip archive"},
        NoticeWordsCase{"skippedFiles",
                        [](PlayerModelFixture& f, const TestSupport::TemporaryFolder& folder) {
                            const AudioCore::Track track = f.rig.wav(QStringLiteral("a"), 4410);
                            // Of three paths, one real WAV, one text file and one missing file,
                            // two are skipped and each skipped file is named with its reason.
                            f.model->importLocalFiles({track.source.filePath,
                                                       folder.write(QStringLiteral("notes.txt"), "not audio"),
                                                       folder.filePath(QStringLiteral("gone.wav"))},
                                                      false);
                        },
                        "Skipped 2 of 3 files - notes.txt: not an audio file, gone.wav: file not found",
                        "Skipped 2 of 3 files \u2014 notes.txt: not an audio file, gone.wav: file not found"},
        NoticeWordsCase{"htmlPlaylistWithoutABrowser",
                        [](PlayerModelFixture& f, const TestSupport::TemporaryFolder&) {
                            // The workspace records one failure callback for the open. Calling it
                            // with a launcher error stands for a browser that did not start, and
                            // the notice then gives the file's path rather than that error.
                            f.model->generateHTMLPlaylist();
                            ASSERT_EQ(f.workspace->openFailures.size(), 1);
                            f.workspace->openFailures.constFirst()(QStringLiteral("xdg-open ended with status 3"));
                        },
                        "No browser opened the HTML playlist - %1/Tavlen Playlist.html",
                        "No browser opened the HTML playlist \u2014 %1/Tavlen Playlist.html"}),
    [](const testing::TestParamInfo<NoticeWordsCase>& info) { return std::string(info.param.id); });

// The placeholder text goes from default prompt to error message to notice. The latest notice
// wins, and one without a detail shows its text alone.
TEST(PlayerModelStatusTest, PlaceholderText)
{
    PlayerModelFixture f;
    EXPECT_EQ(f.model->placeholderText(), QStringLiteral("Drop a .wsz file here or choose File \u203A Open Skin\u2026"));
    f.model->setErrorMessage(QStringLiteral("The skin is damaged."));
    EXPECT_EQ(f.model->placeholderText(), QStringLiteral("The skin is damaged."));
    f.model->post({QStringLiteral("Could not play"), QStringLiteral("Server down."), f.clock().now()});
    EXPECT_EQ(f.model->placeholderText(), QStringLiteral("Could not play \u2014 Server down."));
    f.model->post({QStringLiteral("Added to favorites"), std::nullopt, f.clock().now()});
    EXPECT_EQ(f.model->placeholderText(), QStringLiteral("Added to favorites"));
}

// File info uses the player's playing format only for the current track. Other rows get no format,
// and a remote output's info is built from its now-playing value without a sample rate.
TEST(PlayerModelStatusTest, FileInfoOfTheCurrentTrackAndOfOtherRows)
{
    PlayerModelFixture f;
    const AudioCore::Track current = playStatusTrack(f);
    const AudioCore::Track other = f.rig.wav(QStringLiteral("Other"), 4410);
    f.player->enqueue({other});

    f.model->showFileInfo(other);
    f.model->showFileInfo(current);

    // Each showFileInfo call reaches the workspace once, in call order.
    ASSERT_EQ(f.workspace->shownInfos.size(), 2);
    EXPECT_EQ(f.workspace->shownInfos[0], AudioCore::TrackInfo::fromTrack(other, std::nullopt));
    EXPECT_EQ(f.workspace->shownInfos[1], AudioCore::TrackInfo::fromTrack(current, f.player->currentFormat()));
    EXPECT_EQ(f.model->currentTrackInfo(), AudioCore::TrackInfo::fromTrack(current, f.player->currentFormat()));

    f.select(QStringLiteral("kitchen"));
    f.model->outputs().setNowPlaying(statusNowPlaying("kitchen", NowPlaying::State::playing, 185, 0, f.wallNow()));
    const std::optional<AudioCore::TrackInfo> remote = f.model->currentTrackInfo();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->title, QStringLiteral("Title"));
    EXPECT_EQ(remote->artist, QStringLiteral("Artist"));
    EXPECT_EQ(remote->duration, 185);
    EXPECT_EQ(remote->sampleRate, std::nullopt);

    f.player->stop();
    f.rig.settle();
}

// Writing the HTML playlist replaces any existing file with owner-only read/write permissions and
// opens it exactly once.
TEST(PlayerModelStatusTest, HtmlPlaylistIsPrivateAndOpenedOnce)
{
    PlayerModelFixture f;
    // The playlist model's rows: a titled track, and one named by its file alone.
    AudioCore::Track titled;
    titled.id = QUuid::createUuid();
    titled.title = QStringLiteral("A <b>");
    titled.duration = 61;
    titled.source = AudioCore::Track::Source{QStringLiteral("/music/a.flac")};
    AudioCore::Track unnamed;
    unnamed.id = QUuid::createUuid();
    unnamed.source = AudioCore::Track::Source{QStringLiteral("/music/B")};
    f.player->enqueue({titled, unnamed});
    // A track without a title is named by its file path's last part, "B" here. With no duration it
    // has no time.
    const QList<SkinKit::PlaylistHTML::Entry> entries{{QStringLiteral("A <b>"), 61}, {QStringLiteral("B"), std::nullopt}};
    ASSERT_EQ(f.model->playlist().htmlEntries(), entries);
    const QString path = QDir(f.temporaryFolder.path()).filePath(QStringLiteral("Tavlen Playlist.html"));
    {
        // An older file that the group and others can read must lose those permissions when it is
        // written over.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
    }

    f.model->generateHTMLPlaylist();

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), SkinKit::PlaylistHTML::document(entries).toUtf8());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No group or other bit is left on the new file.
    EXPECT_EQ(written.permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(written.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(f.workspace->openedFiles, QStringList{path});
    EXPECT_FALSE(f.model->notice()) << "a browser that starts says nothing";
}

// A failed write is logged and posted as a notice with a non-empty detail, and no file is opened.
TEST(PlayerModelStatusTest, HtmlPlaylistWriteFailureIsReportedAndNothingOpens)
{
    PlayerModelFixture f;
    // A folder in the way of the file: the rename fails whoever runs the test.
    ASSERT_TRUE(QDir(f.temporaryFolder.path()).mkpath(QStringLiteral("Tavlen Playlist.html/inside")));
    TestSupport::LogCapture log;

    f.model->generateHTMLPlaylist();

    EXPECT_TRUE(log.contains(QStringLiteral("HTML playlist write failed: ")));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Couldn't write the HTML playlist"));
    EXPECT_TRUE(f.model->notice()->detail && !f.model->notice()->detail->isEmpty());
    EXPECT_TRUE(f.workspace->openedFiles.isEmpty());
}
