#include "PlainMarkup.h"

#include <QTextDocument>

namespace Tavlen {

QString PlainMarkup::from(const QString& text)
{
    // convertFromPlainText escapes markup and wraps the text in a paragraph.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace Tavlen
