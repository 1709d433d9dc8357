// "White space" as the playlist formats and tag rules mean it: the Unicode space separators
// (category Zs) and the tab, without line breaks. (QString::trimmed() also trims line breaks.)
#pragma once

#include <QChar>
#include <QStringView>

namespace AudioCore {

struct WhiteSpace {
    static bool contains(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

    static QStringView trimmed(QStringView text)
    {
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && contains(text[begin]))
            ++begin;
        while (end > begin && contains(text[end - 1]))
            --end;
        return text.mid(begin, end - begin);
    }
};

} // namespace AudioCore
