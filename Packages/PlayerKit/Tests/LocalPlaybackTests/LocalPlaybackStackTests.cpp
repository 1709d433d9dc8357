// The standard stack: one player shared by the output and the Sendspin player, nothing
// playing, and a session factory that makes a fresh session per connection.
#include "AudioCore/Output/NullOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Track.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "LocalPlayback/LocalPlaybackStack.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinPlayback/SendspinPlayer.h"

#include "Support/SystemClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LocalPlayback;

// Checks how a default stack is wired. The output and the Sendspin player both hand back the
// stack's own player object. Building the stack starts nothing: no subscriber, an empty queue, no
// graph and a stopped state.
TEST(LocalPlaybackStack, SharesOnePlayerAndStartsNothing)
{
    LocalPlaybackStack stack = LocalPlaybackStack::standard();

    ASSERT_TRUE(stack.player && stack.output && stack.sendspin);
    EXPECT_EQ(&stack.output->player(), stack.player.get());
    EXPECT_EQ(&stack.sendspin->player(), stack.player.get());
    EXPECT_EQ(stack.output->subscriberCount(), 0);
    EXPECT_EQ(stack.player->state(), AudioCore::PlaybackState::stopped);
    EXPECT_TRUE(stack.player->queue().tracks().isEmpty());
    EXPECT_EQ(stack.player->graph(), nullptr);
    // standard() gives the Sendspin player a debounce of 150 ms.
    EXPECT_EQ(stack.sendspin->debounce(), std::chrono::milliseconds(150));

    // A second call to standard() gives a different player, so each stack gets its own objects.
    LocalPlaybackStack other = LocalPlaybackStack::standard();
    EXPECT_NE(other.player.get(), stack.player.get());
}

TEST(LocalPlaybackStack, EachConnectionGetsAFreshSessionWithTheStandardPolicy)
{
    LocalPlaybackStack stack = LocalPlaybackStack::standard();
    SendspinKit::SendspinConnectionConfiguration configuration;
    configuration.baseURL = QUrl(QStringLiteral("http://192.168.1.2:8095"));
    configuration.token = QStringLiteral("token");

    // makeSession() returns a factory. Calling that factory twice with the same configuration must
    // build two distinct sessions.
    auto first = stack.sendspin->makeSession()(configuration);
    auto second = stack.sendspin->makeSession()(configuration);

    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    for (const auto* made : {first.get(), second.get()}) {
        // Each product is checked as a concrete SendspinSession. If the cast gives null, the
        // assertion fails for that session.
        const auto* session = dynamic_cast<const SendspinKit::SendspinSession*>(made);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->reconnect(), SendspinKit::SendspinReconnectPolicy::standard());
        EXPECT_EQ(session->configuration(), configuration);
        // A fresh session starts at volume 100, is not muted and reports itself unavailable.
        EXPECT_EQ(session->volume(), 100);
        EXPECT_FALSE(session->isMuted());
        EXPECT_FALSE(session->isAvailable());
    }
    // The standard reconnect policy is pinned here as well. A change to it then shows up both in
    // the sessions above and in these values.
    const auto& policy = SendspinKit::SendspinReconnectPolicy::standard();
    using namespace std::chrono_literals;
    EXPECT_EQ(policy.steps, (QList<std::chrono::milliseconds>{1s, 2s, 5s, 10s}));
    EXPECT_EQ(policy.cap, 30s);
    EXPECT_EQ(policy.jitter, 0.2);
}

// The factory given to standard() must not run while the stack is built, since made stays 0. It
// runs exactly once, when play() needs a graph.
TEST(LocalPlaybackStack, RendersThroughTheGivenOutputFactory)
{
    // A headless start hands a null output in; the player builds its graph over it on play.
    QTemporaryDir folder;
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 44100;
    const QString path = AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("tone.wav"), format);
    // made counts calls to the factory. output keeps a raw pointer to the NullOutput the factory
    // built, so the test can watch it after ownership moves into the player.
    int made = 0;
    AudioCore::NullOutput* output = nullptr;
    LocalPlaybackStack stack = LocalPlaybackStack::standard([&made, &output] {
        ++made;
        auto null = std::make_unique<AudioCore::NullOutput>(Support::SystemClock::shared(),
                                                             Support::SystemClock::shared());
        output = null.get();
        return std::unique_ptr<AudioCore::OutputBackend>(std::move(null));
    });
    EXPECT_EQ(made, 0);

    stack.player->enqueue({AudioCore::Track::file(path)});
    stack.player->play();
    // Rendering happens as the event loop turns. The test pumps events in 20 ms slices until the
    // null output reports a rendered block, or until 10 s have passed.
    const QDeadlineTimer bound(std::chrono::seconds(10));
    while ((output == nullptr || output->renderedBlocks() == 0) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_EQ(made, 1);
    ASSERT_NE(output, nullptr);
    EXPECT_GT(output->renderedBlocks(), 0);
    // Playback is stopped before the test returns and the stack goes out of scope.
    stack.player->stop();
}
