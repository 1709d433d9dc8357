/*
 * Gives each file-error case its sentence, quoting the path; notWritten and notMoved add the
 * system's reason in brackets.
 */
#include "SkinMuseum/MuseumFileError.h"

namespace SkinMuseum {

QString MuseumFileError::description() const
{
    switch (kind_) {
    case Kind::folderNotCreated:
        return QStringLiteral("The folder “%1” could not be created.").arg(path_);
    case Kind::notWritten:
        return QStringLiteral("“%1” could not be written (%2).").arg(path_, reason_);
    case Kind::notMoved:
        return QStringLiteral("The download could not be saved as “%1” (%2).").arg(path_, reason_);
    }
    // Only a Kind value outside the three cases gets here; the answer is an empty string.
    return {};
}

} // namespace SkinMuseum
