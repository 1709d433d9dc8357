// Where a box would snap to, per axis; none on an axis where it does not snap.
#pragma once

#include <optional>

namespace WindowDocking {

struct SnapResult {
    std::optional<double> x;
    std::optional<double> y;

    friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

} // namespace WindowDocking
