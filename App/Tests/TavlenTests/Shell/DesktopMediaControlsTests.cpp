// The desktop's media controls over a private bus, as a shell's volume control and its "bring the
// player back" reach them: MPRIS Volume follows the player model's volume, a client's write sets
// it like a volume hotkey (no slider focus, no marquee text, the player follows), and Raise runs
// the owner's raise.
#include "Shell/DesktopMediaControls.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "DBusTestSupport/PrivateSessionBus.h"
#include "PlayerModel/PlayerModel.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <gtest/gtest.h>

using AudioCore::MprisNowPlayingCenter;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// A call from the client connection, answered while this thread's event loop runs (the centre
// serves on this same thread).
QDBusMessage desktopControlsCall(QDBusConnection& client, const QString& interface, const QString& method,
                                 const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(MprisNowPlayingCenter::serviceName(),
                                                          MprisNowPlayingCenter::objectPath(), interface, method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher watcher(client.asyncCall(message));
    PlayerModelFixture::waitUntil([&] { return watcher.isFinished(); });
    return watcher.reply();
}

double desktopControlsVolume(QDBusConnection& client)
{
    const QDBusMessage reply =
        desktopControlsCall(client, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Volume")});
    return reply.arguments().value(0).value<QDBusVariant>().variant().toDouble();
}

TEST(DesktopMediaControls, VolumeFollowsThePlayerModelBothWaysAndRaiseReachesTheOwner)
{
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    PlayerModelFixture f;
    Support::ManualClock clock;
    MprisNowPlayingCenter centre(bus.connect(QStringLiteral("player")), clock);
    QObject owner;
    int raises = 0;
    f.model->setVolume(0.5f);
    f.model->setSliderFocus(std::nullopt);
    f.model->setMarqueeOverride(std::nullopt);
    Tavlen::DesktopMediaControls::connect(centre, *f.model, owner, [&raises] { ++raises; });
    QDBusConnection client = bus.connect(QStringLiteral("shell"));

    // What the model has from the start, then every change of it.
    EXPECT_EQ(desktopControlsVolume(client), 0.5);
    f.model->setVolume(0.25f);
    EXPECT_EQ(desktopControlsVolume(client), 0.25);

    // A shell's write: the model takes it, clamped, and sends it to the selected output; nothing
    // shows on the slider or in the marquee.
    f.model->setSliderFocus(std::nullopt);
    f.model->setMarqueeOverride(std::nullopt);
    const auto sent = [&f] { return PlayerModelFixture::transports(*f.folder).filter(QStringLiteral("setVolume")); };
    const qsizetype sentBefore = sent().size();
    for (const auto& [written, expected] : {std::pair{0.75, 0.75f}, std::pair{1.4, 1.0f}, std::pair{-1.0, 0.0f}}) {
        const QDBusMessage set = desktopControlsCall(
            client, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
            {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Volume"),
             QVariant::fromValue(QDBusVariant(written))});
        EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << written;
        EXPECT_EQ(f.model->volume(), expected) << written;
        EXPECT_EQ(desktopControlsVolume(client), double(expected)) << written;
    }
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return sent().size() == sentBefore + 3; }));
    EXPECT_EQ(sent().mid(sentBefore),
              (QStringList{"this-mac setVolume 0.75", "this-mac setVolume 1", "this-mac setVolume 0"}));
    EXPECT_FALSE(f.model->sliderFocus());
    EXPECT_FALSE(f.model->marqueeOverride());

    EXPECT_EQ(desktopControlsCall(client, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"), {}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(raises, 1);
}

} // namespace
