// A failure of the engine itself (an output that cannot start, a pump that waited too long for
// decoded audio). Its description is the cause as the sound system words it.
#pragma once

#include "Support/UserFacingError.h"

namespace AudioCore {

class AudioEngineError : public Support::UserFacingError {
public:
    enum class Kind { outputStart, notConnected, renderTimeout, notRunning };

    AudioEngineError(Kind kind, QString cause) : kind(kind), cause_(std::move(cause)) {}

    QString description() const override { return cause_; }

    Kind kind;

private:
    QString cause_;
};

} // namespace AudioCore
