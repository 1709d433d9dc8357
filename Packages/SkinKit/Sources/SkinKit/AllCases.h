// allCases<E>: every case of a case-iterable enumeration, in declaration order.
// Each such enumeration specialises the variable next to its own declaration, for example
//   template <> inline constexpr std::array<Menu, 5> allCases<Menu>{...};
#pragma once

#include <array>

namespace SkinKit {

template <typename Enum>
inline constexpr std::array<Enum, 0> allCases{};

} // namespace SkinKit
