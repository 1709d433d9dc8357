// The outcome of a museum download: the skin was saved as a new file (`added`), or a copy of the
// same content was already on disk (`alreadyHad`). Either way it names an absolute file path.
#pragma once

#include "Support/HashCombine.h"

#include <QString>

namespace SkinMuseum {

class MuseumDownloadResult {
public:
    enum class Kind { added, alreadyHad };

    static MuseumDownloadResult added(QString path) { return MuseumDownloadResult(Kind::added, std::move(path)); }
    static MuseumDownloadResult alreadyHad(QString path)
    {
        return MuseumDownloadResult(Kind::alreadyHad, std::move(path));
    }

    Kind kind() const { return kind_; }
    // The file of either case.
    const QString& path() const { return path_; }

    friend bool operator==(const MuseumDownloadResult&, const MuseumDownloadResult&) = default;
    friend size_t qHash(const MuseumDownloadResult& result, size_t seed = 0)
    {
        return Support::hashFields(seed, int(result.kind_), result.path_);
    }

private:
    MuseumDownloadResult(Kind kind, QString path) : kind_(kind), path_(std::move(path)) {}

    Kind kind_;
    QString path_;
};

} // namespace SkinMuseum
