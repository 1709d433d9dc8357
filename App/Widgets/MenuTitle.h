// Menu titles that are data (a skin's menu entries, track and playlist names): Qt reads a single
// "&" in a menu title as the mnemonic marker, so such titles double it to show it as written.
#pragma once

#include <QString>

namespace Tavlen {

struct MenuTitle {
    // "Full Bass & Treble" → "Full Bass && Treble".
    static QString escaped(const QString& title);
};

} // namespace Tavlen
