/*
 * Gives the parse error's sentence by letting QJsonParseError describe its stored kind.
 */
#include "MusicAssistantKit/MAJSONParseError.h"

namespace MusicAssistantKit {

QString MAJSONParseError::description() const
{
    QJsonParseError error;
    error.error = kind_;
    return error.errorString();
}

} // namespace MusicAssistantKit
