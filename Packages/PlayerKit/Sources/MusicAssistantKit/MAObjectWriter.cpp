/*
 * Streams one JSON object into the caller's string: the constructor opens the brace, each key
 * after the first gets a leading comma, and finish must close it.
 */
#include "MusicAssistantKit/MAObjectWriter.h"

namespace MusicAssistantKit {

MAObjectWriter::MAObjectWriter(QString& out) : out_(out)
{
    out_.append(u'{');
}

void MAObjectWriter::writeKey(QStringView key)
{
    if (!first_)
        out_.append(u',');
    first_ = false;
    MAJSON::writeString(key, out_);
    out_.append(u':');
}

void MAObjectWriter::writeValue(bool flag)
{
    out_.append(flag ? QLatin1StringView("true") : QLatin1StringView("false"));
}

void MAObjectWriter::finish()
{
    out_.append(u'}');
}

} // namespace MusicAssistantKit
