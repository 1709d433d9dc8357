// Why a local audio file could not be opened. The sentences are shown to the user (for example
// as the reason a file was skipped at import).
#pragma once

#include "Support/UserFacingError.h"

namespace AudioCore {

class AudioFileError : public Support::UserFacingError {
public:
    enum class Kind { notFound, unreadable, notAudio, unsupportedFormat };

    explicit AudioFileError(Kind kind) : kind(kind) {}
    QString description() const override;

    Kind kind;
};

} // namespace AudioCore
