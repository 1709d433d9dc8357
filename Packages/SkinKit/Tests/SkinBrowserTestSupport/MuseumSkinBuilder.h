// Museum skins for the museum grid's tests: skin(i) has the valid MD5 of i (32 lower-case hex
// digits, zero-padded), the file name "Skin_<i>_[S<1000+i>].wsz" and https addresses; page(...)
// makes a page of such skins.
#pragma once

#include "SkinMuseum/MuseumPage.h"
#include "SkinMuseum/MuseumSkin.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace SkinBrowserTestSupport {

inline QString museumMD5(qint64 i)
{
    return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
}

inline SkinMuseum::MuseumSkin museumSkin(qint64 i)
{
    const QString md5 = museumMD5(i);
    SkinMuseum::MuseumSkin made;
    made.md5 = md5;
    made.filename = QStringLiteral("Skin_%1_[S%2].wsz").arg(i).arg(1000 + i);
    made.screenshotURL = QUrl(QStringLiteral("https://museum.test/shots/%1.png").arg(md5));
    made.downloadURL = QUrl(QStringLiteral("https://museum.test/skins/%1.wsz").arg(md5));
    made.museumURL = QUrl(QStringLiteral("https://museum.test/skin/%1").arg(md5));
    made.nsfw = false;
    return made;
}

// The skins numbered `numbers`, in that order.
inline QList<SkinMuseum::MuseumSkin> museumSkins(const QList<qint64>& numbers)
{
    QList<SkinMuseum::MuseumSkin> skins;
    skins.reserve(numbers.size());
    for (qint64 i : numbers)
        skins.append(museumSkin(i));
    return skins;
}

// The skins numbered first, first + 1, …, first + count - 1.
inline QList<SkinMuseum::MuseumSkin> museumSkinRange(qint64 first, qint64 count)
{
    QList<SkinMuseum::MuseumSkin> skins;
    skins.reserve(count);
    for (qint64 i = first; i < first + count; ++i)
        skins.append(museumSkin(i));
    return skins;
}

inline SkinMuseum::MuseumPage museumPage(QList<SkinMuseum::MuseumSkin> skins, bool hasMore,
                                         std::optional<qint64> total = std::nullopt)
{
    return SkinMuseum::MuseumPage{std::move(skins), total, hasMore};
}

} // namespace SkinBrowserTestSupport
