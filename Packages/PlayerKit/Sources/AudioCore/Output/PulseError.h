// A failure reported by the PulseAudio server or client library, worded as libpulse words it.
#pragma once

#include "Support/UserFacingError.h"

namespace AudioCore {

class PulseError : public Support::UserFacingError {
public:
    enum class Kind { connection, request };

    PulseError(Kind kind, QString text) : kind(kind), text_(std::move(text)) {}
    // pa_strerror's text for an error code.
    static PulseError fromCode(Kind kind, int code);

    QString description() const override { return text_; }

    Kind kind;

private:
    QString text_;
};

} // namespace AudioCore
