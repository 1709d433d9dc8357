// SkinQuery's text length in grapheme clusters.
#include "SkinLibrary/SkinQuery.h"

#include <QTextBoundaryFinder>

namespace SkinLibrary {

bool SkinQuery::hasText() const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 clusters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++clusters >= minimumTextLength)
            return true;
    }
    return false;
}

} // namespace SkinLibrary
