// NFC composition with a fast path for text that cannot change.
#include "SkinKit/Text/ComposedText.h"

#include <algorithm>

namespace SkinKit::ComposedText {

namespace {

// Below U+0300 there are no combining marks and no characters that NFC replaces.
bool isTriviallyComposed(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar unit) { return unit.unicode() < 0x0300; });
}

} // namespace

QString composed(const QString& text)
{
    if (isTriviallyComposed(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

qsizetype cellCount(const QString& text)
{
    return composed(text).size();
}

} // namespace SkinKit::ComposedText
