/*
 * Loads a skin's cursors from fixed member names, parsing each through CursorParser. A private
 * allowance caps spending at the smaller of the caller's remaining budget and
 * PixelBudget::cursorPixels. Only the pixels actually used are charged back to the caller. Each
 * present member ends in exactly one of byName, unreadable or overBudget.
 */
#include "SkinKit/Cursors/SkinCursors.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Cursors/CursorBitmap.h"
#include "SkinKit/Cursors/CursorParser.h"

#include <algorithm>

namespace SkinKit {

const QStringList& SkinCursors::names()
{
    static const QStringList list = {
        QStringLiteral("CLOSE"),    QStringLiteral("EQCLOSE"),  QStringLiteral("EQNORMAL"),
        QStringLiteral("EQSLID"),   QStringLiteral("EQTITLE"),  QStringLiteral("MAINMENU"),
        QStringLiteral("MMENU"),    QStringLiteral("MIN"),      QStringLiteral("NORMAL"),
        QStringLiteral("PCLOSE"),   QStringLiteral("PNORMAL"),  QStringLiteral("POSBAR"),
        QStringLiteral("PSIZE"),    QStringLiteral("PTBAR"),    QStringLiteral("PVSCROLL"),
        QStringLiteral("PWINBUT"),  QStringLiteral("PWSNORM"),  QStringLiteral("PWSSIZE"),
        QStringLiteral("SONGNAME"), QStringLiteral("TITLEBAR"), QStringLiteral("VOLBAL"),
        QStringLiteral("WINBUT"),   QStringLiteral("WSNORMAL"), QStringLiteral("WSPOSBAR"),
    };
    return list;
}

SkinCursors SkinCursors::load(const SkinArchive& archive)
{
    PixelBudget budget;
    return load(archive, budget);
}

SkinCursors SkinCursors::load(const SkinArchive& archive, PixelBudget& budget)
{
    // If the allowance starts at 200000 and cursors decode 70000 pixels, the caller's budget loses
    // 70000, not 200000.
    PixelBudget allowance(std::min(budget.remaining(), PixelBudget::cursorPixels));
    const std::int64_t granted = allowance.remaining();
    SkinCursors cursors;
    for (const QString& name : names()) {
        const std::optional<QByteArray> bytes = archive.file(name, {QStringLiteral("cur")});
        if (!bytes)
            continue;
        // Checked before parsing, so a member skipped for budget lands in overBudget rather than
        // unreadable; missing members are skipped before this.
        if (allowance.remaining() < CursorBitmap::maxFramePixels) {
            cursors.overBudget.append(name.toLower() + QStringLiteral(".cur"));
            continue;
        }
        if (std::optional<SkinCursor> cursor = CursorParser::parse(*bytes, allowance))
            cursors.byName.insert(name, std::move(*cursor));
        else
            cursors.unreadable.append(name.toLower() + QStringLiteral(".cur"));
    }
    budget.take(granted - allowance.remaining());
    // Only unreadable is sorted; overBudget keeps the order of names().
    cursors.unreadable.sort();
    return cursors;
}

const SkinCursors& SkinCursors::empty()
{
    static const SkinCursors cursors;
    return cursors;
}

std::optional<SkinCursor> SkinCursors::cursor(const QString& name) const
{
    // Keys are stored upper case, so the lookup upper-cases the name.
    const auto it = byName.constFind(name.toUpper());
    if (it == byName.cend())
        return std::nullopt;
    return *it;
}

} // namespace SkinKit
