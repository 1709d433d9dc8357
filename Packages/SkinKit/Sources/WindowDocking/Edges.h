// The links of one window in a window graph: the window it hangs directly below, and the window
// it sits directly right of.
#pragma once

#include "WindowDocking/WindowKind.h"

#include <optional>

namespace WindowDocking {

struct Edges {
    // The window whose lower edge this window's top edge touches.
    std::optional<WindowKind> below;
    // The window whose right edge this window's left edge touches.
    std::optional<WindowKind> right;

    friend bool operator==(const Edges&, const Edges&) = default;
};

} // namespace WindowDocking
