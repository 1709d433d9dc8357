// Which source to start on: the stored id when a source has it, else the fallback id when a
// source has it, else the first source.
#pragma once

#include "LibraryBrowser/LibrarySource.h"

#include <QList>
#include <QString>

#include <optional>

namespace LibraryBrowser {

struct LibrarySourceSelection {
    // `available` holds at least one source.
    static QString resolve(const std::optional<QString>& stored, const QList<LibrarySource>& available,
                           const QString& fallback);
};

} // namespace LibraryBrowser
