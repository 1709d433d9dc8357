/*
 * Builds the user-facing text of a run error from its kind, path and reason. For alreadyRun it
 * drops the reason and names only the output folder passed as the path.
 */
#include "SkinKit/Tooling/CorpusRunError.h"

namespace SkinKit {

CorpusRunError::CorpusRunError(Kind kind, QString path, QString reason)
    : kind(kind), path(std::move(path)), reason(std::move(reason))
{
}

QString CorpusRunError::description() const
{
    switch (kind) {
    case Kind::outputFolderNotCreated:
        return QStringLiteral("The output folder “%1” could not be created: %2").arg(path, reason);
    case Kind::resultsNotWritable:
        return QStringLiteral("The results file “%1” could not be prepared: %2").arg(path, reason);
    case Kind::listingNotWritten:
        return QStringLiteral("The listing “%1” could not be written: %2").arg(path, reason);
    case Kind::alreadyRun:
        return QStringLiteral("The corpus run into “%1” has already been started: a runner serves one run.")
            .arg(path);
    }
    // Reached only when kind holds a value outside the four enumerators, and gives an empty text.
    return {};
}

} // namespace SkinKit
