// A damaged file of the system's own (the settings file, the saved queue) is set aside instead of
// being overwritten by the next save: renamed to "<path>.corrupt", or "<path>.2.corrupt",
// "<path>.3.corrupt", … when that name is taken, so an older damaged copy stays too.
#pragma once

#include <QString>

#include <optional>

namespace Support {

struct AsideFile {
    // The first free name of the series above.
    static QString freeName(const QString& path);
    // Renames what lies at `path` (a file, a folder, a FIFO) to freeName(path); the new path,
    // none when the rename fails.
    static std::optional<QString> moveAside(const QString& path);
};

} // namespace Support
