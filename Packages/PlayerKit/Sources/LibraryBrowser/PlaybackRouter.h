// Which music source serves an output: the remote (Music Assistant) backend for every output but
// This Mac, and for This Mac while it plays a Sendspin stream; the local (music folder) backend
// for This Mac playing its own queue. Volume and balance of This Mac always belong to the local
// backend, whose output drives the one local player that sounds either way.
//
// Main thread: the feed is read at each call, so the answer follows the feed as it changes.
#pragma once

#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/TransportCommand.h"

#include <memory>

namespace LibraryBrowser {

class ThisMacFeedState;

class PlaybackRouter {
public:
    PlaybackRouter(std::shared_ptr<MusicBackendKit::MusicBackend> local,
                   std::shared_ptr<MusicBackendKit::MusicBackend> remote,
                   std::shared_ptr<ThisMacFeedState> feed);

    // The backend that serves the output.
    std::shared_ptr<MusicBackendKit::MusicBackend> backend(const MusicBackendKit::OutputDevice::ID& output) const;
    // The same, except that setVolume and setBalance for This Mac go to the local backend.
    std::shared_ptr<MusicBackendKit::MusicBackend> backend(const MusicBackendKit::OutputDevice::ID& output,
                                                           const MusicBackendKit::TransportCommand& command) const;

    const std::shared_ptr<MusicBackendKit::MusicBackend>& local() const { return local_; }
    const std::shared_ptr<MusicBackendKit::MusicBackend>& remote() const { return remote_; }
    ThisMacFeedState& feed() const { return *feed_; }

private:
    std::shared_ptr<MusicBackendKit::MusicBackend> local_;
    std::shared_ptr<MusicBackendKit::MusicBackend> remote_;
    std::shared_ptr<ThisMacFeedState> feed_;
};

} // namespace LibraryBrowser
