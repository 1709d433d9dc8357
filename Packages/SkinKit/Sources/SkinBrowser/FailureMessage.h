// The text a grid shows for a caught failure: a UserFacingError's description (every
// SkinLibraryError, TrashError and SkinsFolderError), another standard exception's what() as
// UTF-8, or "An unknown error occurred."; nothing for a cancellation, which is never shown.
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace SkinBrowser {

std::optional<QString> failureMessage(const std::exception_ptr& error);

} // namespace SkinBrowser
