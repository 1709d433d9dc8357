// The pixels one skin may decode in all, sheets and cursor frames together. Each item is charged
// from its declared size before it is decoded; an item that does not fit is skipped and takes its
// fallback, so a small archive of bitmaps that each declare the largest size allowed cannot make
// the parse decode hundreds of megabytes.
#pragma once

#include <cstdint>

namespace SkinKit {

class PixelBudget {
public:
    // 32 Mpx: far above the quarter megapixel a real skin needs and its largest legitimate sheets,
    // and four of the largest sheets allowed; 128 MiB of decoded pixels at most, so a hostile skin
    // keeps the whole process within 200 MB.
    static constexpr std::int64_t skinPixels = 32LL * 1024 * 1024;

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
