// GoogleTest printers for the docking values, so that a failed comparison shows the numbers.
#pragma once

#include "WindowDocking/Box.h"
#include "WindowDocking/DockedWindow.h"
#include "WindowDocking/Edges.h"
#include "WindowDocking/LayoutRules.h"
#include "WindowDocking/Offset.h"
#include "WindowDocking/SnapResult.h"
#include "WindowDocking/WindowKind.h"
#include "WindowDocking/WindowKindMap.h"
#include "WindowDocking/WindowKindSet.h"
#include "WindowDocking/WindowLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace WindowDocking {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// WindowDocking namespace. A kind prints as its raw value string.
inline void PrintTo(WindowKind kind, std::ostream* os)
{
    *os << rawValue(kind).toStdString();
}

inline void PrintTo(const Box& box, std::ostream* os)
{
    *os << "Box(" << box.x << ", " << box.y << ", " << box.width << ", " << box.height << ")";
}

inline void PrintTo(const Offset& offset, std::ostream* os)
{
    *os << "Offset(" << offset.x << ", " << offset.y << ")";
}

// An empty axis prints as "none", for example SnapResult(12, none).
inline void printOptional(const std::optional<double>& value, std::ostream* os)
{
    if (value)
        *os << *value;
    else
        *os << "none";
}

inline void PrintTo(const SnapResult& result, std::ostream* os)
{
    *os << "SnapResult(";
    printOptional(result.x, os);
    *os << ", ";
    printOptional(result.y, os);
    *os << ")";
}

// A window prints as its kind, a space, then its box.
inline void PrintTo(const DockedWindow& window, std::ostream* os)
{
    PrintTo(window.kind, os);
    *os << " ";
    PrintTo(window.box, os);
}

inline void PrintTo(const Edges& edges, std::ostream* os)
{
    *os << "Edges(below " << (edges.below ? rawValue(*edges.below).toStdString() : "none")
        << ", right " << (edges.right ? rawValue(*edges.right).toStdString() : "none") << ")";
}

// Any kind other than reset prints as "shift" followed by the offset, for example "shift Offset(3,
// -2)".
inline void PrintTo(const LayoutRules::Recovery& recovery, std::ostream* os)
{
    if (recovery.kind == LayoutRules::Recovery::Kind::reset) {
        *os << "reset";
        return;
    }
    *os << "shift ";
    PrintTo(recovery.offset, os);
}

inline void PrintTo(const WindowLayout::Entry& entry, std::ostream* os)
{
    *os << "Entry(" << entry.left << ", " << entry.top << ")";
}

// Each kind is followed by a space, so the output ends in a space before the closing brace.
inline void PrintTo(const WindowKindSet& set, std::ostream* os)
{
    *os << "{";
    set.forEach([&](WindowKind kind) {
        PrintTo(kind, os);
        *os << " ";
    });
    *os << "}";
}

// Values go through testing::PrintToString, which in turn finds the overloads above. A
// WindowKindMap<Offset> therefore prints as kind: Offset(x, y); pairs.
template <typename T>
void PrintTo(const WindowKindMap<T>& map, std::ostream* os)
{
    *os << "{";
    map.forEach([&](WindowKind kind, const T& value) {
        PrintTo(kind, os);
        *os << ": " << testing::PrintToString(value);
        *os << "; ";
    });
    *os << "}";
}

// The windows map is printed through the WindowKindMap overload, so its element type needs a
// printer of its own.
inline void PrintTo(const WindowLayout& layout, std::ostream* os)
{
    *os << "WindowLayout(version " << layout.version << ", ";
    PrintTo(layout.windows, os);
    *os << ")";
}

} // namespace WindowDocking
