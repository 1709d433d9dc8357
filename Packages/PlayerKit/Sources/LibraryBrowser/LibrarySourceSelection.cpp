/*
 * Looks up each candidate id by a linear scan of the available sources, trying the stored id, then
 * the fallback, then the first entry.
 */
#include "LibraryBrowser/LibrarySourceSelection.h"

#include <algorithm>

namespace LibraryBrowser {

QString LibrarySourceSelection::resolve(const std::optional<QString>& stored, const QList<LibrarySource>& available,
                                        const QString& fallback)
{
    const auto has = [&available](const QString& id) {
        return std::any_of(available.begin(), available.end(),
                           [&id](const LibrarySource& source) { return source.id == id; });
    };
    if (stored && has(*stored))
        return *stored;
    if (has(fallback))
        return fallback;
    // For example, stored "x" and fallback "b" with sources "a" and "c" both miss, so the answer
    // is "a".
    return available.first().id;
}

} // namespace LibraryBrowser
