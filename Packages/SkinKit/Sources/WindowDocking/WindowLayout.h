// The stored positions of the skinned windows: the top-left of every window that has been
// positioned, in desktop space. Sizes are not stored; they follow from the skin and the settings.
#pragma once

#include "WindowDocking/WindowKindMap.h"

namespace WindowDocking {

struct WindowLayout {
    static constexpr int currentVersion = 1;

    struct Entry {
        double left = 0;  // the window box's x
        double top = 0;   // the window box's y

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    WindowLayout() = default;
    explicit WindowLayout(WindowKindMap<Entry> windows) : windows(std::move(windows)) {}

    int version = currentVersion;
    // Kinds never positioned are absent.
    WindowKindMap<Entry> windows;

    friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

} // namespace WindowDocking
