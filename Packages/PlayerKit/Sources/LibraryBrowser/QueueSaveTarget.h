// Where saving and loading the queue goes for the selected output: a playlist file through the
// local engine, a server playlist of that output's queue, or nowhere.
#pragma once

#include "LibraryBrowser/ThisMacFeed.h"
#include "MusicBackendKit/BackendCapabilities.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/HashCombine.h"

namespace LibraryBrowser {

struct QueueSaveTarget {
    enum class Kind { file, remote, refused };

    Kind kind = Kind::refused;
    MusicBackendKit::OutputDevice::ID output; // remote

    static QueueSaveTarget file() { return {Kind::file, {}}; }
    static QueueSaveTarget remote(MusicBackendKit::OutputDevice::ID output) { return {Kind::remote, std::move(output)}; }
    static QueueSaveTarget refused() { return {Kind::refused, {}}; }

    static QueueSaveTarget load(const MusicBackendKit::OutputDevice::ID& output, ThisMacFeed feed,
                                MusicBackendKit::BackendCapabilities capabilities);

    friend bool operator==(const QueueSaveTarget&, const QueueSaveTarget&) = default;
    friend size_t qHash(const QueueSaveTarget& t, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(t.kind), t.output);
    }
};

} // namespace LibraryBrowser
