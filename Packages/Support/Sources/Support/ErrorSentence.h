// The sentence a user reads for a caught failure: a UserFacingError's description, a standard
// exception's what() as UTF-8, or nothing for anything else (and for no error at all). Callers
// choose the words for "nothing".
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace Support {

std::optional<QString> errorSentence(const std::exception_ptr& error);

// The sentence, or "An unknown error occurred.".
QString errorSentenceOrUnknown(const std::exception_ptr& error);

} // namespace Support
