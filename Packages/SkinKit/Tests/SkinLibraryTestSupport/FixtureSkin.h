// One row of a compact fixture table: a skin as an index pass would have read it, with the
// paths of its files. A skin without md5 keeps SQL NULL in the index.
#pragma once

#include "SkinLibrary/SkinStatus.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace SkinLibraryTestSupport {

struct FixtureSkin {
    QString name;
    SkinLibrary::SkinStatus status = SkinLibrary::SkinStatus::ok;
    QStringList warnings;
    std::optional<QString> readme;
    QStringList paths;
    std::optional<QString> md5;
};

} // namespace SkinLibraryTestSupport
