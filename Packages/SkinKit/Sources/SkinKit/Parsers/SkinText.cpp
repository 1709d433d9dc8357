/*
 * Decodes skin text as UTF-8 and splits it into views that point into the decoded string, so that
 * string must outlive the views. The two character tests give the sets the readers trim with.
 */
#include "SkinKit/Parsers/SkinText.h"

#include <QStringDecoder>

namespace SkinKit::SkinText {

QString decode(QByteArrayView bytes)
{
    // The default flags drop a leading byte-order mark; ConvertInitialBom keeps it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QList<QStringView> lines(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // The loop runs one step past the end so that a last line without a break is still kept. At i
    // == size the text[i] checks are skipped.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        if (i > start)
            result.append(text.sliced(start, i - start));
        // A CR right before an LF makes one break. A lone CR or LF each ends a line, and the i >
        // start test drops the empty lines between breaks.
        if (i + 1 < size && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return result;
}

bool isIniTrimmed(QChar c)
{
    return c.isSpace() && c.unicode() != 0x2028 && c.unicode() != 0x2029;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace SkinKit::SkinText
