// The outputs the transport controls address: a leader and the members grouped with it, in order.
#pragma once

#include "MusicBackendKit/OutputDevice.h"

#include <QList>

namespace LibraryBrowser {

struct OutputSelection {
    MusicBackendKit::OutputDevice::ID leader;
    QList<MusicBackendKit::OutputDevice::ID> members;

    // This Mac alone.
    static OutputSelection thisMac() { return {MusicBackendKit::OutputDevice::thisMacID(), {}}; }

    friend bool operator==(const OutputSelection&, const OutputSelection&) = default;
};

} // namespace LibraryBrowser
