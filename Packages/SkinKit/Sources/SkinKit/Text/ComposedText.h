// Text in the skin's bitmap font is measured in UTF-16 code units of its canonical composition
// (NFC): one unit, one 5-pixel cell. Text whose units are all below U+0300 is already composed,
// so the common ASCII and Latin-1 titles skip the normalizer.
#pragma once

#include <QString>

namespace SkinKit::ComposedText {

// The NFC form of `text`.
QString composed(const QString& text);
// The number of cells `text` takes: the UTF-16 length of its NFC form.
qsizetype cellCount(const QString& text);

} // namespace SkinKit::ComposedText
