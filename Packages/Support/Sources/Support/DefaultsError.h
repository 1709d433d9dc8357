// The error of the user-defaults store: a value of a type the store cannot keep.
#pragma once

#include "Support/UserFacingError.h"

namespace Support {

class DefaultsError : public UserFacingError {
public:
    enum class Kind { unsupportedValue };

    DefaultsError(Kind kind, QString key) : kind(kind), key(std::move(key)) {}
    QString description() const override;

    Kind kind;
    QString key;
};

} // namespace Support
