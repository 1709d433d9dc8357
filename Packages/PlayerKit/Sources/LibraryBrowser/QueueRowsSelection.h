// Which queue the playlist window shows for the selected output: the local engine's, a server
// output's, or none.
#pragma once

#include "LibraryBrowser/ThisMacFeed.h"
#include "MusicBackendKit/BackendCapabilities.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/HashCombine.h"

namespace LibraryBrowser {

// Which queue rows to show. The local and none factories leave output default, so equal kinds
// compare and hash equal.
struct QueueRowsSource {
    enum class Kind { local, remote, none };

    Kind kind = Kind::none;
    MusicBackendKit::OutputDevice::ID output; // remote

    static QueueRowsSource local() { return {Kind::local, {}}; }
    static QueueRowsSource remote(MusicBackendKit::OutputDevice::ID output) { return {Kind::remote, std::move(output)}; }
    static QueueRowsSource none() { return {Kind::none, {}}; }

    friend bool operator==(const QueueRowsSource&, const QueueRowsSource&) = default;
    // Hashes the same fields the defaulted == compares, so equal sources get equal hashes.
    friend size_t qHash(const QueueRowsSource& s, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(s.kind), s.output);
    }
};

struct QueueRowsSelection {
    // The capabilities are the server's and are checked whatever the output is; This Mac wins only
    // with the local feed.
    static QueueRowsSource choose(const MusicBackendKit::OutputDevice::ID& output, ThisMacFeed feed,
                                  MusicBackendKit::BackendCapabilities remoteCapabilities);
};

} // namespace LibraryBrowser
