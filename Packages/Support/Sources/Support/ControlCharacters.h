// Text from outside that goes into a log line or a notice (file names and tags in FFmpeg's lines,
// a keyring's error message): its control characters become "?", as FFmpeg's own printer does,
// so the text can move no terminal's cursor, start no escape sequence and break no line.
//
// Pure; any thread.
#pragma once

#include <QString>

namespace Support {

// `text` with each C0 control character, DEL and C1 control character (U+0000–U+001F,
// U+007F–U+009F; some terminals obey the C1 ones too) replaced by "?".
QString replacingControlCharacters(QString text);

} // namespace Support
