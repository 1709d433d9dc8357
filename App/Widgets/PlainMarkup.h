// Outside text (server messages, paths, names from a server or a feed) for places that render
// markup: a tool tip, and a message box's informative text, are read as rich text when they look
// like markup, and the document behind them loads a local <img src> with no bound. The text goes
// in its plain-text form, which such a place shows exactly as written.
#pragma once

#include <QString>

namespace Tavlen {

struct PlainMarkup {
    // "<b>x</b>" → "<p>&lt;b&gt;x&lt;/b&gt;</p>"; an empty text stays empty, so no tip shows.
    static QString from(const QString& text);
};

} // namespace Tavlen
