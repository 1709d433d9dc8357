// A file-system failure of a museum download: the staging folder, the staging file or the final
// move. The system's reason is kept in the sentence.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

namespace SkinMuseum {

class MuseumFileError : public Support::UserFacingError {
public:
    enum class Kind { folderNotCreated, notWritten, notMoved };

    MuseumFileError(Kind kind, QString path, QString reason)
        : kind_(kind), path_(std::move(path)), reason_(std::move(reason))
    {
    }

    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }
    QString description() const override;

private:
    Kind kind_;
    QString path_;
    QString reason_;
};

} // namespace SkinMuseum
