/*
 * Maps window kinds to and from their stored names; the reverse lookup tries each kind in
 * allWindowKinds order and compares it with rawValue.
 */
#include "WindowDocking/WindowKind.h"

namespace WindowDocking {

QString rawValue(WindowKind kind)
{
    switch (kind) {
    case WindowKind::main:
        return QStringLiteral("main");
    case WindowKind::equalizer:
        return QStringLiteral("equalizer");
    case WindowKind::playlist:
        return QStringLiteral("playlist");
    }
    // Reached only for a value outside the enumerators, which gives an empty string.
    return {};
}

std::optional<WindowKind> windowKindFromRawValue(QStringView raw)
{
    for (const WindowKind kind : allWindowKinds) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace WindowDocking
