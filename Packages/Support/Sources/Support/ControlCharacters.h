// Text from outside that goes into a log line or a notice (file names and tags in FFmpeg's lines,
// a keyring's error message): its control characters become "?", as FFmpeg's own printer does,
// so the text can move no terminal's cursor, start no escape sequence and break no line; so do
// the characters with which a viewer breaks a line or reorders it.
//
// Pure; any thread.
#pragma once

#include <QString>

namespace Support {

// `text` with each C0 control character, DEL and C1 control character (U+0000–U+001F,
// U+007F–U+009F; some terminals obey the C1 ones too), the line and paragraph separators
// (U+2028, U+2029) and the bidirectional embeddings, overrides and isolates (U+202A–U+202E,
// U+2066–U+2069) replaced by "?". The directional marks (U+200E, U+200F, U+061C) stay: they set
// the direction of the characters beside them only, and right-to-left names need them.
QString replacingControlCharacters(QString text);

} // namespace Support
