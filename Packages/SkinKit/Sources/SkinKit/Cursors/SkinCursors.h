// The cursors of a skin, read from its 24 named .cur members. Members that are present but give
// no cursor are listed by name; missing ones are not an error.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"
#include "SkinKit/Parsers/PixelBudget.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace SkinKit {

class SkinArchive;

class SkinCursors {
public:
    // The 24 cursor names in upper case, "CLOSE" … "WSPOSBAR"; each is read from the member of
    // its lower-cased name with ".cur".
    static const QStringList& names();

    // Never fails: a member over 8 MiB or that decodes to nothing ends in unreadable.
    static SkinCursors load(const SkinArchive& archive);
    // The same, every frame charged to the skin's budget, of which cursors spend at most
    // PixelBudget::cursorPixels; members reached once less than a frame's worth is left are not
    // decoded and end in overBudget.
    static SkinCursors load(const SkinArchive& archive, PixelBudget& budget);

    static const SkinCursors& empty();

    // Upper-case cursor name → cursor.
    QHash<QString, SkinCursor> byName;
    // Member names ("close.cur") present but unreadable, in ascending order.
    QStringList unreadable;
    // Member names ("close.cur") left undecoded because the skin's pixel budget was spent.
    QStringList overBudget;

    // True when no cursor is stored; unreadable members do not count.
    bool isEmpty() const { return byName.isEmpty(); }

    // The cursor stored under the name in upper case (so "normal" finds "NORMAL").
    std::optional<SkinCursor> cursor(const QString& name) const;
};

} // namespace SkinKit
