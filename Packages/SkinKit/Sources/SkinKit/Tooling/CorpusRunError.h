// Why a corpus run could not start: the output folder, the results file or the listing could
// not be prepared. Problems of single archives are never errors of the run; they become records.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

namespace SkinKit {

class CorpusRunError : public Support::UserFacingError {
public:
    enum class Kind {
        outputFolderNotCreated, // the output folder could not be created
        resultsNotWritable,     // "results.jsonl" could not be emptied, created, opened or repaired
        listingNotWritten,      // "listing.json" could not be written
        alreadyRun,             // run() was called a second time on one runner
    };

    CorpusRunError(Kind kind, QString path, QString reason);
    QString description() const override;

    Kind kind;
    QString path;
    QString reason; // the system's message, or the lower error's description
};

} // namespace SkinKit
