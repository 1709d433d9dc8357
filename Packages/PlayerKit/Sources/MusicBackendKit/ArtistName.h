// The rules for artist names from folder names, tags and servers: how a name is cleaned for
// display and how it is reduced to the key under which artists are merged. Names may be any
// Unicode text (combining marks, lone surrogates, very long); nothing here fails.
#pragma once

#include <QString>

namespace MusicBackendKit::ArtistName {

// "Unknown Artist".
QString unknown();

// Trimmed, trailing semicolons removed, inner white space runs as single spaces; "Unknown
// Artist" when nothing is left. Case, diacritics and punctuation stay.
QString display(const QString& name);

// The cleaned name with "&" and the word "and" (any case) as " & ", single spaces, compatibility
// forms folded (NFKC, so full-width letters become plain ones) and case folded. No locale,
// diacritics kept, a leading "The" kept. Empty when the cleaned name is empty.
QString key(const QString& name);

} // namespace MusicBackendKit::ArtistName
