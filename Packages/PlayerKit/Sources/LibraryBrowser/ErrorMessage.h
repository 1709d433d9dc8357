// The user-facing message of a failure caught by the library browser models: the sentence of a
// MusicBackendError or any other Support::UserFacingError, the what() text of other exceptions,
// and "An unknown error occurred." for anything else.
#pragma once

#include <QString>

#include <exception>

namespace LibraryBrowser {

QString errorMessage(std::exception_ptr error);

} // namespace LibraryBrowser
