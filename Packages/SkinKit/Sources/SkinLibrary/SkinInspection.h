// What the skin engine made of one archive: its readme, a status and the warnings behind it.
#pragma once

#include "SkinLibrary/SkinStatus.h"

#include "Support/HashCombine.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace SkinLibrary {

struct SkinInspection {
    std::optional<QString> readme; // none when the archive has no readme candidate
    SkinStatus status = SkinStatus::failed;
    QStringList warnings; // never empty with `failed`

    friend bool operator==(const SkinInspection&, const SkinInspection&) = default;
    friend size_t qHash(const SkinInspection& i, size_t seed = 0)
    {
        return Support::hashFields(seed, i.readme, i.status, i.warnings);
    }
};

} // namespace SkinLibrary
