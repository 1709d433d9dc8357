#include "SkinKit/Cursors/SkinCursors.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Cursors/CursorBitmap.h"
#include "SkinKit/Cursors/CursorParser.h"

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
    SkinCursors cursors;
    for (const QString& name : names()) {
        const std::optional<QByteArray> bytes = archive.file(name, {QStringLiteral("cur")});
        if (!bytes)
            continue;
        if (budget.remaining() < CursorBitmap::maxFramePixels) {
            cursors.overBudget.append(name.toLower() + QStringLiteral(".cur"));
            continue;
        }
        if (std::optional<SkinCursor> cursor = CursorParser::parse(*bytes, budget))
            cursors.byName.insert(name, std::move(*cursor));
        else
            cursors.unreadable.append(name.toLower() + QStringLiteral(".cur"));
    }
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
    const auto it = byName.constFind(name.toUpper());
    if (it == byName.cend())
        return std::nullopt;
    return *it;
}

} // namespace SkinKit
