// Text handling shared by the readers of a skin's text files (viscolor.txt, pledit.txt,
// region.txt): one decoding, one line splitter and the whitespace sets they trim with.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace SkinKit::SkinText {

// UTF-8 with every ill-formed sequence replaced by U+FFFD. A leading byte-order mark is kept
// (it is no whitespace, so a first line behind it is read as written).
QString decode(QByteArrayView bytes);

// The non-empty lines of a text split at CR, LF and CRLF only (not U+2028, U+0085, FF or VT).
QList<QStringView> lines(QStringView text);

// QChar::isSpace without U+2028 and U+2029: space separators, tab, U+000A–U+000D, U+0085.
bool isIniTrimmed(QChar c);
// Space separators (Zs) and tab.
bool isBlank(QChar c);

template <typename Predicate>
QStringView trimmed(QStringView text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text[begin]))
        ++begin;
    while (end > begin && strip(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace SkinKit::SkinText
