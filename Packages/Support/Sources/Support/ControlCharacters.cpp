#include "Support/ControlCharacters.h"

namespace Support {

QString replacingControlCharacters(QString text)
{
    for (QChar& character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            character = u'?';
    }
    return text;
}

} // namespace Support
