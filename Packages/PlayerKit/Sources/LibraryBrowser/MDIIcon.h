// Maps the Material Design Icons names that a Music Assistant server sends with its
// recommendation rows ("mdi-motion-play") to the names of the symbols the library window draws,
// with one fallback symbol for every name it does not know. Pure; any thread.
#pragma once

#include <QString>

#include <optional>

namespace LibraryBrowser::MDIIcon {

// "sparkles".
QString fallback();

// The symbol of an icon name: trimmed of spaces and tabs (not line breaks), lower-cased,
// "mdi-" put in front when missing, then looked up; the fallback for an absent, blank or unknown
// name. Never empty.
QString symbol(const std::optional<QString>& name);

} // namespace LibraryBrowser::MDIIcon
