// The "typical skin" of the QuickLook benchmarks: every classic sheet as a BMP, pledit.txt,
// viscolor.txt, region.txt and readme.txt, written as a deflated .wsz (no sheet is generated).
#pragma once

#include <QString>

namespace TypicalSkin {

// Writes the skin to `path`; false when the file cannot be written.
bool write(const QString& path);

} // namespace TypicalSkin
