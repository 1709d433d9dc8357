// The texts and paths the Skins window and the grid models derive from counts, durations and
// file locations. Paths are absolute local paths; a skin file's place in the skins folder is its
// relative path, components joined by "/", as the index stores it.
//
// Stateless; any thread (relativePath reads the file system to resolve links).
#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace SkinBrowser {

class SkinBrowserFormat {
public:
    SkinBrowserFormat() = delete;

    // The status bar's count: "No skins" when either count is 0; filtered, "<matching> of
    // <total> skins" or "" while one is unknown; otherwise "<total> skins" (the matching count
    // when the total is unknown) or "" when both are. Numbers grouped the en_US way ("1,234");
    // no singular form ("1 skins").
    static QString countLabel(std::optional<qint64> matching, std::optional<qint64> total, bool isFiltered);

    // "<milliseconds> ms", rounded half away from zero; nothing for nothing.
    static std::optional<QString> elapsedLabel(std::optional<std::chrono::nanoseconds> duration);

    // The path of `file` relative to `folder`, or nothing when it lies outside the folder or is
    // the folder itself. Both are cleaned lexically ("." and ".." components), then symbolic links
    // are resolved along the longest prefix of each that exists, so a file that is missing (or a
    // dangling link) still has its place, and a file reached through a link has its target's.
    static std::optional<QString> relativePath(const QString& file, const QString& folder);

    // `folder` with `path` appended as a file ("/" between them); nothing is cleaned or resolved.
    static QString fileURL(const QString& folder, const QString& path);
};

} // namespace SkinBrowser
