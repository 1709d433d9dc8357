// Whole-file writes that never leave a partial file: the bytes go to a temporary file in the
// target's folder, are flushed, and the temporary file is renamed over the target. On any
// failure the old file is untouched and the error says why.
#pragma once

#include "Support/UserFacingError.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace Support {

class AtomicFileError : public UserFacingError {
public:
    enum class Kind { folderNotCreated, notWritable, writeFailed };

    AtomicFileError(Kind kind, QString path, QString reason);
    QString description() const override;

    Kind kind;
    QString path;
    QString reason;
};

class AtomicFile {
public:
    // Creates the folder when missing. The file gets `permissions` when given (e.g. owner read
    // and write only for a private file), set before any byte is written; otherwise the
    // permissions a new file gets by default. Throws AtomicFileError.
    static void write(const QString& path, const QByteArray& bytes,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt);
};

} // namespace Support
