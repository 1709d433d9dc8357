// The sentence a user reads for a failure: a UserFacingError's own description (MusicBackendError
// included), a standard exception's what() as UTF-8, and a fixed sentence for anything else.
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace LibraryBrowser {

struct ErrorSentence {
    // The error's own text, or nothing when it has none (not a std::exception).
    static std::optional<QString> own(std::exception_ptr error);
    // The error's own text, or "An unknown error occurred.".
    static QString of(std::exception_ptr error);
};

} // namespace LibraryBrowser
