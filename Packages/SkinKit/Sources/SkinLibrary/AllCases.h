// allCases<E>: every case of a case-iterable skin library enumeration, in declaration order.
// Each such enumeration specialises the variable next to its own declaration.
#pragma once

#include <array>

namespace SkinLibrary {

template <typename Enum>
inline constexpr std::array<Enum, 0> allCases{};

} // namespace SkinLibrary
