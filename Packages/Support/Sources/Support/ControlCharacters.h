// Text from outside (file names, tags, names a server sends) where it goes on one line: a log
// line or a notice, a row, a field or a title on screen.
//
// In the log its control characters become "?", as FFmpeg's own printer does, so the text can move
// no terminal's cursor, start no escape sequence and break no line; so do the characters with
// which a viewer breaks a line or reorders it.
//
// On screen they become a space where they would break the line, and each field is isolated, so
// the direction controls it carries reorder only the field itself: a right-to-left name shows as
// its owner meant, and the row's number, the next field and the time stay where they belong. Only
// the shown text is changed this way; tags, saved playlists and what other programs are told keep
// their characters.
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

// One field of outside text as a text layout shows it on one line: the control characters and
// separators named above (but not the direction controls) become a space; the field's direction
// controls stay, balanced (an isolate's end without its start is dropped, an isolate left open is
// closed), and the whole field is put between FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL
// ISOLATE (U+2069), so its direction is its own and reaches nothing after it. A field without
// direction controls, right-to-left letters or Arabic digits can reorder nothing and gets no
// isolate: left-to-right text keeps its characters but for the breaks.
QString shownOnOneLine(const QString& text);

// `text` as a font that has no direction or line breaks draws it (a skin's bitmap font): every
// character replacingControlCharacters replaces becomes a space, one for one.
QString spacingControlCharacters(QString text);

} // namespace Support
