/*
 * Sends each transport call through sendRemotely first, which decides at that moment whether the
 * model should get it. Only when that declines does the call reach the local player. So each
 * command goes to exactly one place: the model's command stream or the player.
 */
#include "NowPlayingRouting.h"

#include "AudioCore/Player/Player.h"
#include "Controllers/OutputsController.h"
#include "PlayerModel.h"

#include <cmath>

namespace Tavlen {

using MusicBackendKit::TransportCommand;

NowPlayingRouting::NowPlayingRouting(AudioCore::Player& player, PlayerModel* model, QObject* parent)
    : QObject(parent), player_(player), model_(model)
{
}

bool NowPlayingRouting::routesRemotely() const
{
    // model_ is a QPointer, so it reads as null once the model is destroyed, and every command
    // then falls back to the local player.
    return model_ && !model_->outputs().playsOwnQueue();
}

bool NowPlayingRouting::sendRemotely(const TransportCommand& command)
{
    if (!routesRemotely())
        return false;
    // send pairs the command with the output selected right now and pushes it onto the model's
    // command stream, so delivery happens later and asynchronously.
    model_->send(command);
    return true;
}

void NowPlayingRouting::play()
{
    if (!sendRemotely(TransportCommand::play()))
        player_.play();
}

void NowPlayingRouting::pause()
{
    if (!sendRemotely(TransportCommand::pause()))
        player_.pause();
}

void NowPlayingRouting::togglePlayPause()
{
    if (!sendRemotely(TransportCommand::togglePlayPause()))
        player_.togglePlayPause();
}

void NowPlayingRouting::stop()
{
    if (!sendRemotely(TransportCommand::stop()))
        player_.stop();
}

void NowPlayingRouting::next()
{
    if (!sendRemotely(TransportCommand::next()))
        player_.next();
}

void NowPlayingRouting::previous()
{
    if (!sendRemotely(TransportCommand::previous()))
        player_.previous();
}

void NowPlayingRouting::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    if (!sendRemotely(TransportCommand::seek(seconds)))
        player_.seek(seconds);
}

} // namespace Tavlen
