// The failure of moving a file to the Trash (SkinBrowserModel::systemTrash). The library grid
// treats notFound as "the file is already gone" and cleans the index up as for a trashed file.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

namespace SkinBrowser {

class TrashError : public Support::UserFacingError {
public:
    enum class Kind { notFound, failed };

    // Nothing is at `path` (a dangling link counts as something).
    static TrashError notFound(QString path);
    // The move failed; `reason` is the system's sentence.
    static TrashError failed(QString reason);

    // notFound: "The file “<file name>” doesn’t exist."; failed: the reason.
    QString description() const override;

    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

    Kind kind;

private:
    TrashError(Kind kind, QString path, QString reason);

    QString path_;
    QString reason_;
};

} // namespace SkinBrowser
