// A displacement in desktop space, or a top-left position: the same two numbers serve both.
#pragma once

namespace WindowDocking {

struct Offset {
    double x = 0;
    double y = 0;

    static constexpr Offset zero() { return {}; }

    friend bool operator==(const Offset&, const Offset&) = default;
};

} // namespace WindowDocking
