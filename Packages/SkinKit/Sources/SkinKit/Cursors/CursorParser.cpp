/*
 * Sends one cursor member to AniParser or CursorBitmap, chosen by whether it begins with "RIFF".
 * The one-argument form runs against a fresh default PixelBudget. For ICO/CUR, a full 256 × 256
 * frame's worth must remain before decoding starts. Only the decoded frame's real pixel count is
 * then taken, so a 32 × 32 cursor spends 1024.
 */
#include "SkinKit/Cursors/CursorParser.h"

#include "SkinKit/Cursors/AniParser.h"
#include "SkinKit/Cursors/CursorBitmap.h"

namespace SkinKit {

std::optional<SkinCursor> CursorParser::parse(QByteArrayView bytes)
{
    PixelBudget budget;
    return parse(bytes, budget);
}

std::optional<SkinCursor> CursorParser::parse(QByteArrayView bytes, PixelBudget& budget)
{
    if (bytes.size() > maxBytes)
        return std::nullopt;
    if (bytes.startsWith("RIFF"))
        return AniParser::parse(bytes, budget);
    if (budget.remaining() < CursorBitmap::maxFramePixels)
        return std::nullopt;
    std::optional<SkinCursor::Frame> frame = CursorBitmap::decode(bytes);
    if (!frame)
        return std::nullopt;
    budget.take(std::int64_t(frame->image.width()) * frame->image.height());
    return SkinCursor{{std::move(*frame)}, {SkinCursor::Step{0, 0}}};
}

} // namespace SkinKit
