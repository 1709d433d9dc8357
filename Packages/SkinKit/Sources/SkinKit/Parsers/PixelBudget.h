// The pixels one skin may decode in all, sheets and cursor frames together. Each item is charged
// from its declared size before it is decoded; an item that does not fit is skipped and takes its
// fallback, so a small archive of bitmaps that each declare the largest size allowed cannot make
// the parse decode hundreds of megabytes.
#pragma once

#include <cstdint>

namespace SkinKit {

class PixelBudget {
public:
    // 12 Mpx: one sheet of the largest size allowed (2^23 px) and room for the rest, some fifty
    // times the quarter megapixel a real skin needs. Every decoded pixel is fresh memory the
    // process must touch (4 bytes each, 48 MiB at most here), which is what a hostile skin costs:
    // so it stays well within 1 s of CPU and 200 MB.
    static constexpr std::int64_t skinPixels = 12LL * 1024 * 1024;
    // The part of it that cursor frames may spend: 4 Mpx, 64 frames of the largest size (256 ×
    // 256) or 4,096 of the usual 32 × 32, against the few hundred frames of real animated cursors.
    static constexpr std::int64_t cursorPixels = 4LL * 1024 * 1024;

    explicit PixelBudget(std::int64_t pixels = skinPixels) : remaining_(pixels) {}

    // Charges the pixels when they fit what is left; false (and nothing charged) when not.
    bool take(std::int64_t pixels)
    {
        if (pixels < 0 || pixels > remaining_)
            return false;
        remaining_ -= pixels;
        return true;
    }

    std::int64_t remaining() const { return remaining_; }

private:
    std::int64_t remaining_;
};

} // namespace SkinKit
