// The error a cancelled wait ends with. It is not a failure: it derives from std::exception but
// not from UserFacingError, so error mapping (which wraps UserFacingErrors) lets it through
// unchanged and callers tell it apart with `catch (const CancelledError&)` before their failure
// handling.
#pragma once

#include <exception>

namespace Support {

class CancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

} // namespace Support
