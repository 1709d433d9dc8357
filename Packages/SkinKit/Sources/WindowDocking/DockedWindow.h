// One window that takes part in docking, with its box in desktop space. A list of docked
// windows holds each kind at most once by convention.
#pragma once

#include "WindowDocking/Box.h"
#include "WindowDocking/WindowKind.h"

namespace WindowDocking {

struct DockedWindow {
    WindowKind kind = WindowKind::main;
    Box box;

    friend bool operator==(const DockedWindow&, const DockedWindow&) = default;
};

} // namespace WindowDocking
