/*
 * Chooses the backend for an output, with This Mac split by its current feed and by whether a
 * command sets levels.
 */
#include "LibraryBrowser/PlaybackRouter.h"

#include "LibraryBrowser/ThisMacFeedState.h"

namespace LibraryBrowser {

using MusicBackendKit::MusicBackend;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::TransportCommand;

PlaybackRouter::PlaybackRouter(std::shared_ptr<MusicBackend> local, std::shared_ptr<MusicBackend> remote,
                               std::shared_ptr<ThisMacFeedState> feed)
    : local_(std::move(local)), remote_(std::move(remote)), feed_(std::move(feed))
{
}

std::shared_ptr<MusicBackend> PlaybackRouter::backend(const OutputDevice::ID& output) const
{
    // Any output but This Mac goes to the remote backend.
    if (output != OutputDevice::thisMacID())
        return remote_;
    // The feed is read at each call, so a switch of This Mac's feed changes the answer for the
    // next call.
    return feed_->feed() == ThisMacFeed::musicAssistant ? remote_ : local_;
}

std::shared_ptr<MusicBackend> PlaybackRouter::backend(const OutputDevice::ID& output,
                                                      const TransportCommand& command) const
{
    // Volume and balance of This Mac go to the local backend under either feed; any other command
    // or output falls back to the plain choice.
    const bool levels = command.kind == TransportCommand::Kind::setVolume
        || command.kind == TransportCommand::Kind::setBalance;
    if (levels && output == OutputDevice::thisMacID())
        return local_;
    return backend(output);
}

} // namespace LibraryBrowser
