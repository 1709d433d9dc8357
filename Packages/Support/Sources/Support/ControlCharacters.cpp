#include "Support/ControlCharacters.h"

namespace Support {

namespace {

bool isReplaced(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) // C0, DEL, C1
           || unit == 0x2028 || unit == 0x2029             // line and paragraph separators
           || (unit >= 0x202A && unit <= 0x202E)           // embeddings, overrides, their end
           || (unit >= 0x2066 && unit <= 0x2069);          // isolates, their end
}

} // namespace

// None of these is a surrogate, so a pair is never split.
QString replacingControlCharacters(QString text)
{
    for (QChar& character : text) {
        if (isReplaced(character.unicode()))
            character = u'?';
    }
    return text;
}

} // namespace Support
