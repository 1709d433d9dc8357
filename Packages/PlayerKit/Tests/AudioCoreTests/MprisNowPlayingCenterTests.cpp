// The MPRIS adapter on a private bus: the adapter on one connection, a real client on another.
#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "DBusTestSupport/PrivateSessionBus.h"
#include "MprisProbe.h"
#include "NowPlayingTestImages.h"
#include "Support/AppPaths.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using namespace AudioCore;
using namespace std::chrono_literals;

namespace {

// Root MPRIS interface: used for the identity properties and for Raise, while player properties go
// through probe->playerProperty.
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
// Sentinel trackid the adapter reports while nothing is published: before any publication and
// again after std::nullopt is published.
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// Every item has artist "Band" and, unless given, a 200 s duration; for example info("Song", 10,
// 1) is 10 s in at normal speed, which the adapter reports as mpris:length 200'000'000 µs and
// Position 10'000'000.
NowPlayingInfo info(const QString& title, double elapsed, double rate, double duration = 200)
{
    NowPlayingInfo info;
    info.title = title;
    info.artist = QStringLiteral("Band");
    info.playbackDuration = duration;
    info.elapsedPlaybackTime = elapsed;
    info.playbackRate = rate;
    return info;
}

// Folder where the adapter writes artwork files; the tests read it directly to see which files
// exist.
QString artworkFolder()
{
    return Support::AppPaths::cacheFolder() + QStringLiteral("/now-playing");
}

QStringList artworkFiles()
{
    // Hidden is included so dotfiles count too, and NoDotAndDotDot drops "." and "..", so an empty
    // list means the folder holds no files at all.
    return QDir(artworkFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each test gets a fresh adapter and client on the process-wide private bus; the adapter is given
// a ManualClock, so its position moves only when a test calls clock.advance.
class MprisNowPlayingCenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before any connection is made when the daemon is not running.
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        // The adapter and the client connect under different names, so calls from the probe leave
        // one connection and arrive on the other as on a real desktop.
        center = std::make_unique<MprisNowPlayingCenter>(bus.connect(QStringLiteral("adapter")),
                                                         clock);
        client = bus.connect(QStringLiteral("client"));
        probe = std::make_unique<MprisProbe>(client);
    }

    // Info is set before the state; the signals test relies on this order, seeing Metadata in the
    // first PropertiesChanged and PlaybackStatus in the second.
    void publish(const std::optional<NowPlayingInfo>& info, NowPlayingPlaybackState state)
    {
        center->setNowPlayingInfo(info);
        center->setPlaybackState(state);
    }

    // Enables every command the bridge enables and records what reaches the handlers.
    void handleCommands()
    {
        // The seven commands whose methods and Can* flags the tests exercise.
        for (RemoteCommand command :
             {RemoteCommand::play, RemoteCommand::pause, RemoteCommand::togglePlayPause,
              RemoteCommand::stop, RemoteCommand::nextTrack, RemoteCommand::previousTrack,
              RemoteCommand::changePlaybackPosition}) {
            center->setEnabled(command, true);
            // Each handler records the command it was registered for with the event's position
            // (set in these tests only for changePlaybackPosition) and reports success.
            center->addTarget(command, [this, command](const RemoteCommandEvent& event) {
                received.append({command, event.positionTime});
                return RemoteCommandStatus::success;
            });
        }
    }

    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    // Declared before center, so it is built first and destroyed after it.
    Support::ManualClock clock;
    std::unique_ptr<MprisNowPlayingCenter> center;
    // QDBusConnection is built from a connection name; this empty-named value is replaced in
    // SetUp.
    QDBusConnection client{QString()};
    std::unique_ptr<MprisProbe> probe;
    // Handler calls in the order they arrived, with the position in seconds or nullopt.
    QList<std::pair<RemoteCommand, std::optional<double>>> received;
};

// Before anything is published the adapter already owns its service name and reports Stopped with
// the no-track trackid.
TEST_F(MprisNowPlayingCenterTest, OwnsTheNameAndDescribesThePlayer)
{
    EXPECT_TRUE(client.interface()->isServiceRegistered(MprisNowPlayingCenter::serviceName()));
    EXPECT_EQ(probe->property(kRoot, QStringLiteral("Identity")), QStringLiteral("Tavlen"));
    // The installed desktop file's name, without ".desktop".
    EXPECT_EQ(probe->property(kRoot, QStringLiteral("DesktopEntry")),
              QStringLiteral("co.quorbel.tavlen"));
    // Clients may raise the player but not quit it, and no track list is offered.
    EXPECT_EQ(probe->property(kRoot, QStringLiteral("CanQuit")), false);
    EXPECT_EQ(probe->property(kRoot, QStringLiteral("CanRaise")), true);
    EXPECT_EQ(probe->property(kRoot, QStringLiteral("HasTrackList")), false);
    EXPECT_EQ(probe->property(kRoot, QStringLiteral("SupportedUriSchemes")), QStringList());
    EXPECT_EQ(probe->playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    EXPECT_EQ(probe->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              kNoTrack);
    // Rate, MinimumRate and MaximumRate are all 1.0, so clients are offered no speed range.
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Rate")), 1.0);
    EXPECT_EQ(probe->playerProperty(QStringLiteral("MinimumRate")), 1.0);
    EXPECT_EQ(probe->playerProperty(QStringLiteral("MaximumRate")), 1.0);
}

TEST_F(MprisNowPlayingCenterTest, ClientsReadThePublicationAndAPositionThatRunsOnlyWhilePlaying)
{
    NowPlayingInfo playing = info(QStringLiteral("Song"), 10, 1);
    const QByteArray png = NowPlayingTestImages::png(QSize(16, 16));
    playing.artwork = NowPlayingArtwork::make(png);
    publish(playing, NowPlayingPlaybackState::playing);

    EXPECT_EQ(probe->playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    const QVariantMap metadata = probe->metadata();
    // The first item this fresh adapter publishes is numbered 1; the signals test sees the next
    // distinct item get 2.
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/co/quorbel/tavlen/item/1"));
    // Length in microseconds: 200 s × 1'000'000.
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 200'000'000);
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")), QStringLiteral("Song"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")), QStringList{QStringLiteral("Band")});
    // With no album title set, the key is left out entirely rather than sent empty.
    EXPECT_FALSE(metadata.contains(QStringLiteral("xesam:album")));

    // The art URL is a local file directly inside the artwork folder, holding exactly the PNG
    // bytes that were published.
    const QUrl artUrl(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(artUrl.isLocalFile());
    const QFileInfo artFile(artUrl.toLocalFile());
    EXPECT_EQ(artFile.absolutePath(), QFileInfo(artworkFolder()).absoluteFilePath());
    QFile art(artFile.filePath());
    ASSERT_TRUE(art.open(QIODevice::ReadOnly));
    EXPECT_EQ(art.readAll(), png);
    struct stat folderStat {};
    ASSERT_EQ(::stat(QFile::encodeName(artworkFolder()).constData(), &folderStat), 0);
    // Only the permission bits are compared: the folder must be readable, writable and searchable
    // by its owner alone.
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);

    EXPECT_EQ(probe->playerProperty(QStringLiteral("Position")).toLongLong(), 10'000'000);
    clock.advance(2500ms);
    // Position runs from the publication time at the published rate: 10 s + 2.5 s × 1 = 12.5 s =
    // 12'500'000 µs.
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Position")).toLongLong(), 12'500'000);

    // Rate 0 with paused state: five seconds later Position still reads 12.5 s.
    publish(info(QStringLiteral("Song"), 12.5, 0), NowPlayingPlaybackState::paused);
    clock.advance(5s);
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Position")).toLongLong(), 12'500'000);
    EXPECT_EQ(probe->playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Paused"));

    // A length that falls short of what plays (a header's estimate) never holds the position.
    publish(info(QStringLiteral("Song"), 199, 1), NowPlayingPlaybackState::playing);
    clock.advance(10s);
    // 199 s + 10 s × 1 = 209 s, past the 200 s length, and Position is not clamped to it.
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Position")).toLongLong(), 209'000'000);
}

TEST_F(MprisNowPlayingCenterTest, AnAlbumShowsAndABadDurationGivesNoLength)
{
    NowPlayingInfo withAlbum = info(QStringLiteral("Song"), 0, 1);
    withAlbum.albumTitle = QStringLiteral("Live");
    publish(withAlbum, NowPlayingPlaybackState::playing);
    EXPECT_EQ(probe->metadata().value(QStringLiteral("xesam:album")), QStringLiteral("Live"));

    // NaN, infinity and a negative duration each leave mpris:length out, while Position still
    // reads the elapsed 0.
    for (double duration : {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -1.0}) {
        publish(info(QStringLiteral("Song"), 0, 1, duration), NowPlayingPlaybackState::playing);
        EXPECT_FALSE(probe->metadata().contains(QStringLiteral("mpris:length"))) << duration;
        EXPECT_EQ(probe->playerProperty(QStringLiteral("Position")).toLongLong(), 0);
    }
}

TEST_F(MprisNowPlayingCenterTest, MethodsReachTheHandlers)
{
    handleCommands();
    publish(info(QStringLiteral("Song"), 10, 1), NowPlayingPlaybackState::playing);
    const QString trackID =
        probe->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");

    // Each Player method gets a normal reply and, through handleCommands, reaches its handler in
    // call order.
    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
        EXPECT_EQ(probe->call(player, QString::fromLatin1(method)).type(),
                  QDBusMessage::ReplyMessage)
            << method;
    // SetPosition takes microseconds for the current trackid; 42'000'000 µs reaches the handler as
    // 42.0 seconds.
    probe->call(player, QStringLiteral("SetPosition"),
                {QVariant::fromValue(QDBusObjectPath(trackID)), qlonglong(42'000'000)});

    const QList<std::pair<RemoteCommand, std::optional<double>>> expected{
        {RemoteCommand::play, std::nullopt},
        {RemoteCommand::pause, std::nullopt},
        {RemoteCommand::togglePlayPause, std::nullopt},
        {RemoteCommand::stop, std::nullopt},
        {RemoteCommand::nextTrack, std::nullopt},
        {RemoteCommand::previousTrack, std::nullopt},
        {RemoteCommand::changePlaybackPosition, 42.0},
    };
    EXPECT_EQ(received, expected);
    // Enabling the commands is what turns these capability flags on; CanControl is true along with
    // them.
    for (const char* flag : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek",
                             "CanControl"})
        EXPECT_EQ(probe->playerProperty(QString::fromLatin1(flag)), true) << flag;
}

TEST_F(MprisNowPlayingCenterTest, StaleOrOutOfRangePositionsAreIgnored)
{
    handleCommands();
    publish(info(QStringLiteral("Song"), 10, 1), NowPlayingPlaybackState::playing);
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    const auto current =
        probe->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();

    // A trackid other than the current one (item 0, while item 1 is shown) is ignored.
    probe->call(player, QStringLiteral("SetPosition"),
                {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/co/quorbel/tavlen/item/0"))),
                 qlonglong(5'000'000)});
    // A negative position and one 1 µs past the 200'000'000 µs length are out of range; exactly
    // the length is allowed, as the seek test shows.
    probe->call(player, QStringLiteral("SetPosition"),
                {QVariant::fromValue(current), qlonglong(-1)});
    probe->call(player, QStringLiteral("SetPosition"),
                {QVariant::fromValue(current), qlonglong(200'000'001)});
    // OpenUri maps to no command here, so nothing is recorded.
    probe->call(player, QStringLiteral("OpenUri"), {QStringLiteral("file:///etc/passwd")});

    // None of the four calls reached a handler.
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(MprisNowPlayingCenterTest, SeekMovesByTheOffsetFromThePositionAndGoesNextPastTheEnd)
{
    handleCommands();
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    using Received = std::pair<RemoteCommand, std::optional<double>>;
    const auto seekTo = [](double seconds) {
        return Received{RemoteCommand::changePlaybackPosition, seconds};
    };
    // A seek past the end becomes nextTrack instead of a position.
    const Received next{RemoteCommand::nextTrack, std::nullopt};
    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    // The extreme offsets must not wrap around when added: the least clamps to 0 and the most goes
    // to the next track.
    constexpr qlonglong most = std::numeric_limits<qlonglong>::max();
    constexpr qlonglong least = std::numeric_limits<qlonglong>::min();

    // Each case: the song plays from 10 s of its duration, 2.5 s pass, then Seek(offset µs).
    const struct {
        const char* name;
        double duration;
        qlonglong offset;
        Received expected;
    } cases[] = {
        {"forward", 200, 5'000'000, seekTo(17.5)},
        {"back", 200, -5'000'000, seekTo(7.5)},
        {"back before the start", 200, -20'000'000, seekTo(0)},
        {"the furthest back", 200, least, seekTo(0)},
        {"to the end exactly", 200, 187'500'000, seekTo(200)},
        {"past the end", 200, 187'500'001, next},
        {"the furthest forward", 200, most, next},
        {"no length known", unknown, 1'000'000'000, seekTo(1012.5)},
        {"a length of 0 (a remote stream's)", 0, 1'000'000'000, seekTo(1012.5)},
    };
    // Each seek starts from 12.5 s (10 s published plus 2.5 s at rate 1): +187.5 s lands on 200
    // exactly and seeks; one more µs goes next; −20 s clamps to 0; without a usable length, +1000
    // s gives 1012.5 with no upper bound.
    for (const auto& c : cases) {
        received.clear();
        publish(info(QStringLiteral("Song"), 10, 1, c.duration), NowPlayingPlaybackState::playing);
        clock.advance(2500ms);
        EXPECT_EQ(probe->call(player, QStringLiteral("Seek"), {c.offset}).type(),
                  QDBusMessage::ReplyMessage)
            << c.name;
        EXPECT_EQ(received, QList<Received>{c.expected}) << c.name;
        // Clearing between cases makes the next publish a new item, and each publish restarts the
        // position from its own elapsed time.
        publish(std::nullopt, NowPlayingPlaybackState::stopped);
    }

    // Paused: the position stands where the pause left it.
    received.clear();
    // Paused at 30 s with rate 0: after 60 s the seek still starts from 30, so −10 s lands on 20.
    publish(info(QStringLiteral("Song"), 30, 0), NowPlayingPlaybackState::paused);
    clock.advance(60s);
    probe->call(player, QStringLiteral("Seek"), {qlonglong(-10'000'000)});
    EXPECT_EQ(received, QList<Received>{seekTo(20)});
}

TEST_F(MprisNowPlayingCenterTest, SeekDoesNothingWithoutATrackOrWhileSeekingIsOff)
{
    handleCommands();
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");

    // Nothing shown: no position to move from.
    probe->call(player, QStringLiteral("Seek"), {qlonglong(5'000'000)});
    EXPECT_TRUE(received.isEmpty());

    // CanSeek false: not even a seek past the end goes to the next track.
    publish(info(QStringLiteral("Song"), 10, 1), NowPlayingPlaybackState::playing);
    // Disabling changePlaybackPosition turns CanSeek off, and then no offset, even 500 s past a
    // 200 s end, produces a position or nextTrack.
    center->setEnabled(RemoteCommand::changePlaybackPosition, false);
    EXPECT_EQ(probe->playerProperty(QStringLiteral("CanSeek")), false);
    for (qlonglong offset : {qlonglong(5'000'000), qlonglong(-5'000'000), qlonglong(500'000'000)})
        probe->call(player, QStringLiteral("Seek"), {offset});
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(MprisNowPlayingCenterTest, SignalsFollowChangedPublicationsAndJumps)
{
    publish(info(QStringLiteral("One"), 0, 1), NowPlayingPlaybackState::playing);
    // sync makes sure every signal the publish caused has been recorded before changes is checked.
    probe->sync();
    ASSERT_EQ(probe->changes.size(), 2);
    EXPECT_TRUE(probe->changes[0].contains(QStringLiteral("Metadata")));
    EXPECT_EQ(probe->changes[1].value(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));

    // The same item where its rate put it: nothing changed, nothing sent.
    clock.advance(3s);
    // Three seconds at rate 1 predicts 3 s; 3.1 s is close enough to count as no jump, so neither
    // PropertiesChanged nor Seeked is sent.
    publish(info(QStringLiteral("One"), 3.1, 1), NowPlayingPlaybackState::playing);
    probe->sync();
    EXPECT_EQ(probe->changes.size(), 2);
    EXPECT_TRUE(probe->seeks.isEmpty());

    // A jump of the same item.
    publish(info(QStringLiteral("One"), 60, 1), NowPlayingPlaybackState::playing);
    probe->sync();
    EXPECT_EQ(probe->seeks, (QList<qlonglong>{60'000'000}));

    // Another item: a new trackid.
    publish(info(QStringLiteral("Two"), 0, 1), NowPlayingPlaybackState::playing);
    probe->sync();
    ASSERT_EQ(probe->changes.size(), 3);
    QVariantMap metadata;
    // Inside a signal, Metadata arrives as a QDBusArgument and must be demarshalled before the
    // trackid can be read.
    probe->changes[2].value(QStringLiteral("Metadata")).value<QDBusArgument>() >> metadata;
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/co/quorbel/tavlen/item/2"));

    publish(std::nullopt, NowPlayingPlaybackState::stopped);
    probe->sync();
    // Clearing sends two more changes, Metadata and then PlaybackStatus, bringing the total to 5.
    ASSERT_EQ(probe->changes.size(), 5);
    EXPECT_EQ(probe->changes[4].value(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    EXPECT_EQ(probe->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              kNoTrack);
    // Neither switching items nor stopping sends Seeked; only the jump did.
    EXPECT_EQ(probe->seeks.size(), 1);
}

TEST_F(MprisNowPlayingCenterTest, ArtworkFilesAreReplacedAndClearedWithThePublication)
{
    NowPlayingInfo first = info(QStringLiteral("One"), 0, 1);
    first.artwork = NowPlayingArtwork::make(NowPlayingTestImages::png(QSize(4, 4)));
    publish(first, NowPlayingPlaybackState::playing);
    const QStringList firstFiles = artworkFiles();
    ASSERT_EQ(firstFiles.size(), 1);

    // Publishing the same info with another state leaves the same single file in place.
    publish(first, NowPlayingPlaybackState::paused);
    EXPECT_EQ(artworkFiles(), firstFiles);

    NowPlayingInfo second = info(QStringLiteral("Two"), 0, 1);
    second.artwork = NowPlayingArtwork::make(NowPlayingTestImages::png(QSize(4, 4), qRgb(0, 0, 255)));
    // A different image replaces the file: one file remains, under another name.
    publish(second, NowPlayingPlaybackState::playing);
    const QStringList secondFiles = artworkFiles();
    ASSERT_EQ(secondFiles.size(), 1);
    EXPECT_NE(secondFiles, firstFiles);

    // Publishing nothing removes the artwork file.
    publish(std::nullopt, NowPlayingPlaybackState::stopped);
    EXPECT_TRUE(artworkFiles().isEmpty());
}

TEST_F(MprisNowPlayingCenterTest, ReadOnlyPropertiesAndUnknownMethodsGetStandardErrors)
{
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    // PlaybackStatus is read-only, so a client's Set gets an error reply.
    const QDBusMessage readOnly =
        probe->setProperty(player, QStringLiteral("PlaybackStatus"), QStringLiteral("Playing"));
    EXPECT_EQ(readOnly.type(), QDBusMessage::ErrorMessage);
    const QDBusMessage unknown = probe->call(player, QStringLiteral("Explode"));
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    // An unknown method gets the standard D-Bus UnknownMethod error name.
    EXPECT_EQ(unknown.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
}

TEST_F(MprisNowPlayingCenterTest, RaiseIsHandedToTheOwner)
{
    int raises = 0;
    QObject::connect(center.get(), &MprisNowPlayingCenter::raiseRequested, [&raises] { ++raises; });
    // Raise is answered with a reply and turned into one raiseRequested signal for the owner to
    // act on.
    EXPECT_EQ(probe->call(kRoot, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(raises, 1);
}

TEST_F(MprisNowPlayingCenterTest, VolumeFollowsThePlayerAndAClientsWriteAsksTheOwner)
{
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Volume")), 1.0);

    // The player's volume: read back, and announced once per change.
    center->setVolume(0.25);
    // Setting the same volume twice sends one PropertiesChanged, not two.
    center->setVolume(0.25);
    probe->sync();
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Volume")), 0.25);
    ASSERT_EQ(probe->changes.size(), 1);
    EXPECT_EQ(probe->changes.first().value(QStringLiteral("Volume")), 0.25);

    // A client's writes reach the owner clamped; a value that is no number is dropped. Until the
    // owner answers, Volume keeps the player's value.
    QList<double> requested;
    QObject::connect(center.get(), &MprisNowPlayingCenter::volumeRequested,
                     [&requested](double volume) { requested.append(volume); });
    // Writes are clamped to 0…1 before volumeRequested (1.5 → 1.0, −0.2 → 0.0), and NaN is
    // dropped; every write still gets a normal reply.
    for (double value : {0.6, 1.5, -0.2, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(probe->setProperty(player, QStringLiteral("Volume"), value).type(),
                  QDBusMessage::ReplyMessage)
            << value;
    EXPECT_EQ(requested, (QList<double>{0.6, 1.0, 0.0}));
    // A client's write alone does not change Volume; only the owner calling setVolume does.
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Volume")), 0.25);

    // The owner answering inside the write: the client reads the new volume at once.
    QObject::connect(center.get(), &MprisNowPlayingCenter::volumeRequested, center.get(),
                     &MprisNowPlayingCenter::setVolume);
    probe->setProperty(player, QStringLiteral("Volume"), 0.8);
    EXPECT_EQ(probe->playerProperty(QStringLiteral("Volume")), 0.8);
}

TEST(MprisArtworkFolderLifetime, IsEmptiedWhenTheAdapterIsBuiltAndDestroyed)
{
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    Support::ManualClock clock;
    // The folder is created first so a stray file can be planted before the adapter exists.
    QDir().mkpath(artworkFolder());
    QFile planted(artworkFolder() + QStringLiteral("/planted.png"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();

    {
        // Scoped so the adapter's destructor runs before the last check; building it removes the
        // planted file.
        MprisNowPlayingCenter center(bus.connect(QStringLiteral("adapter")), clock);
        EXPECT_TRUE(artworkFiles().isEmpty());
        NowPlayingInfo shown = info(QStringLiteral("One"), 0, 1);
        shown.artwork = NowPlayingArtwork::make(NowPlayingTestImages::png(QSize(2, 2)));
        center.setNowPlayingInfo(shown);
        EXPECT_EQ(artworkFiles().size(), 1);
    }
    EXPECT_TRUE(artworkFiles().isEmpty());
}

TEST(MprisNowPlayingCenterOffline, LogsOnceAndStaysInertWithoutABus)
{
    Support::ManualClock clock;
    TestSupport::LogCapture log;
    // Connecting to a socket path that does not exist gives a connection that is not connected, so
    // the adapter has no bus to use.
    const QDBusConnection dead =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                      QStringLiteral("dead"));
    {
        // Publishing, setting state and enabling a command all happen without a bus, and none of
        // them may add a second log line.
        MprisNowPlayingCenter center(dead, clock);
        center.setNowPlayingInfo(info(QStringLiteral("Song"), 0, 1));
        center.setPlaybackState(NowPlayingPlaybackState::playing);
        center.setEnabled(RemoteCommand::play, true);
    }
    // Releases the named connection so "dead" is not left registered for later tests.
    QDBusConnection::disconnectFromBus(QStringLiteral("dead"));
    int lines = 0;
    for (const QString& line : log.lines())
        lines += line.startsWith(QStringLiteral("co.quorbel.tavlen.NowPlaying")) ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

} // namespace
