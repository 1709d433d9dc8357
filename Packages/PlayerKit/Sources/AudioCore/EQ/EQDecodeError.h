// A stored equalizer value (state or preset JSON) that cannot be read: a key holds a value of the
// wrong type, or a required key is missing.
#pragma once

#include "Support/UserFacingError.h"

namespace AudioCore {

class EQDecodeError : public Support::UserFacingError {
public:
    enum class Kind { wrongType, missingKey };

    EQDecodeError(Kind kind, QString key) : kind(kind), key(std::move(key)) {}
    QString description() const override;

    Kind kind;
    QString key;
};

} // namespace AudioCore
