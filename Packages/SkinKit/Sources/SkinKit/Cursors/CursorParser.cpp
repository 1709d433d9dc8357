#include "SkinKit/Cursors/CursorParser.h"

#include "SkinKit/Cursors/AniParser.h"
#include "SkinKit/Cursors/CursorBitmap.h"

namespace SkinKit {

std::optional<SkinCursor> CursorParser::parse(QByteArrayView bytes)
{
    if (bytes.size() > maxBytes)
        return std::nullopt;
    if (bytes.startsWith("RIFF"))
        return AniParser::parse(bytes);
    std::optional<SkinCursor::Frame> frame = CursorBitmap::decode(bytes);
    if (!frame)
        return std::nullopt;
    return SkinCursor{{std::move(*frame)}, {SkinCursor::Step{0, 0}}};
}

} // namespace SkinKit
