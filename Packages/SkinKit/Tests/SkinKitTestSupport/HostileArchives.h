// Small skin archives that cost a naive reader far more than their size: members lying about their
// size, sheets and cursors declaring the largest images allowed, a region of a million points, a
// central directory of a hundred thousand names. Each is a whole .wsz, for the benchmarks that
// bound the engine's work on them and for the fuzz seed corpus (the `small` variants).
//
//   for (const HostileArchives::Case& hostile : HostileArchives::all(HostileArchives::Scale::full))
//       write(hostile.name + ".wsz", hostile.bytes);
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace SkinKitTestSupport::HostileArchives {

enum class Scale {
    full,  // the sizes met in the wild (megabytes of archive at most)
    small, // the same shapes in a few kilobytes, for fuzz seeds
};

struct Case {
    QString name;
    QByteArray bytes;
};

// Sheet members in folders, each a deflated run of zeros (8 MiB; 64 KiB small) that declares one
// byte less, so a reader inflates it whole before it sees the lie: 2,000 names (8 small).
QByteArray lyingMembers(Scale scale);
// Every sheet an RLE bitmap that ends at once but declares 4096 × 2048 px (2^23, the sheet cap).
QByteArray sheetBomb();
// The 24 cursors, each animated with 256 frames (4 small) of a 256 × 256 PNG; and a small MAIN.
QByteArray cursorBomb(Scale scale);
// A region.txt of a million points (1,000 small) in one polygon; and a small MAIN.
QByteArray regionBomb(Scale scale);
// 100,000 one-byte text members (4,097 small: one past the directory cap).
QByteArray manyMembers(Scale scale);
// A sheet that declares 0xFFFFFFFF bytes, the ZIP64 marker, without ZIP64 fields.
QByteArray allOnesSize();

// Every case above, named "lying-members", "sheet-bomb", "cursor-bomb", "region-bomb",
// "many-members" and "all-ones-size".
QList<Case> all(Scale scale);

} // namespace SkinKitTestSupport::HostileArchives
