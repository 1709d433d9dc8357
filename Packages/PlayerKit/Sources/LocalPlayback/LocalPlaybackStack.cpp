/*
 * Builds the standard playback stack: the player first, then the This Mac output and the Sendspin
 * player, which both take references to it.
 */
#include "LocalPlayback/LocalPlaybackStack.h"

#include "AudioCore/Output/SystemOutputDeviceProvider.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/TrackResolver.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "SendspinKit/Clock/SystemSendspinClock.h"
#include "SendspinKit/Session/SendspinReconnectPolicy.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinKit/Transport/URLSessionSendspinTransportFactory.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Support/SystemClock.h"

namespace LocalPlayback {

namespace {

using namespace std::chrono_literals;

std::shared_ptr<SendspinKit::SendspinSessionDriving>
makeSession(const SendspinKit::SendspinConnectionConfiguration& configuration,
            const std::shared_ptr<SendspinKit::SendspinTransportFactory>& transports)
{
    // Each connection gets a new session with its own Sendspin clock, while the transport factory
    // is shared across all sessions.
    return std::make_shared<SendspinKit::SendspinSession>(
        configuration, transports, std::make_shared<SendspinKit::SystemSendspinClock>(),
        Support::SystemClock::shared(), SendspinKit::SendspinReconnectPolicy::standard());
}

} // namespace

// These are defaulted here, where the forward-declared member types are complete, as unique_ptr
// needs to destroy them on destruction and move-assignment.
LocalPlaybackStack::LocalPlaybackStack() = default;
LocalPlaybackStack::LocalPlaybackStack(LocalPlaybackStack&&) noexcept = default;
LocalPlaybackStack& LocalPlaybackStack::operator=(LocalPlaybackStack&&) noexcept = default;
LocalPlaybackStack::~LocalPlaybackStack() = default;

LocalPlaybackStack LocalPlaybackStack::standard(AudioCore::Player::OutputFactory outputFactory)
{
    LocalPlaybackStack stack;
    // The player must exist before the two parts below bind to it.
    stack.player = std::make_unique<AudioCore::Player>(
        std::make_shared<AudioCore::FileTrackResolver>(),
        std::make_shared<AudioCore::SystemOutputDeviceProvider>(), std::move(outputFactory));
    stack.output = std::make_unique<LocalPlayerOutput>(*stack.player);
    auto transports =
        std::make_shared<SendspinKit::URLSessionSendspinTransportFactory>();
    stack.sendspin = std::make_unique<SendspinPlayback::SendspinPlayer>(
        *stack.player, 150ms,
        [transports](const SendspinKit::SendspinConnectionConfiguration& configuration) {
            return makeSession(configuration, transports);
        });
    // Moving the stack out moves only the pointers, so the references into *stack.player stay
    // valid after the return.
    return stack;
}

} // namespace LocalPlayback
