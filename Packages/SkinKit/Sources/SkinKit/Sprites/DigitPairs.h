// The pairing of the two digit sheets: every sprite name n of "NUMBERS" and its twin n + "_EX" of
// "NUMS_EX" both map to (n, n + "_EX"). Internal to sprite lookup (Skin::resolve).
#pragma once

#include <QHash>
#include <QString>

namespace SkinKit {

struct DigitPair {
    QString plain;
    QString ext;
};

// 24 entries, built once on first use.
const QHash<QString, DigitPair>& digitPairs();

} // namespace SkinKit
