// The three skinned windows that take part in docking. The raw values are the member names of
// the stored layout record; allWindowKinds is the order in which several docking rules walk the
// kinds.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace WindowDocking {

enum class WindowKind { main, equalizer, playlist };

enum class WindowGroupRole { primary, auxiliary };

inline constexpr std::array<WindowKind, 3> allWindowKinds{WindowKind::main, WindowKind::equalizer,
                                                          WindowKind::playlist};

// "main", "equalizer" or "playlist".
QString rawValue(WindowKind kind);
// The kind whose raw value is exactly `raw` (case-sensitive), else none.
std::optional<WindowKind> windowKindFromRawValue(QStringView raw);

// main is the primary window; the equalizer and the playlist are auxiliary.
constexpr WindowGroupRole groupRole(WindowKind kind)
{
    return kind == WindowKind::main ? WindowGroupRole::primary : WindowGroupRole::auxiliary;
}

// The window an auxiliary window belongs to: main for the equalizer and the playlist.
constexpr std::optional<WindowKind> parentWindow(WindowKind kind)
{
    if (kind == WindowKind::main)
        return std::nullopt;
    return WindowKind::main;
}

// The position of `kind` in allWindowKinds.
constexpr std::size_t windowKindIndex(WindowKind kind)
{
    return static_cast<std::size_t>(kind);
}

} // namespace WindowDocking
