#include "SendspinPlayback/SendspinPlayer.h"

#include "AudioCore/Player/Player.h"

#include <QPointer>

namespace SendspinPlayback {

SendspinPlayer::SendspinPlayer(AudioCore::Player& player, std::chrono::milliseconds debounce,
                               MakeSession makeSession, QObject* parent)
    : QObject(parent), player_(player), debounce_(debounce), makeSession_(std::move(makeSession))
{
    observer_ = player_.addEventObserver(
        [self = QPointer<SendspinPlayer>(this)](const AudioCore::PlayerEvent& event) {
            if (self)
                self->playerEvent(event);
        });
}

void SendspinPlayer::playerEvent(const AudioCore::PlayerEvent&)
{
    // No stream runs yet, so no event concerns it.
}

} // namespace SendspinPlayback
