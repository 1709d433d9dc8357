// The hand-written replies of Fixtures/, a generator of N-row replies for paging, and small
// builders of skins and responses shared by the museum tests.
#pragma once

#include "SkinMuseum/MuseumResponse.h"
#include "SkinMuseum/MuseumSkin.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace MuseumFixtures {

inline QByteArray file(const QString& name)
{
    QFile f(QStringLiteral(SKIN_MUSEUM_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString md5Of(int i)
{
    return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
}

inline SkinMuseum::MuseumSkin skin(int i, std::optional<bool> nsfw = false)
{
    const QString md5 = md5Of(i);
    SkinMuseum::MuseumSkin made;
    made.md5 = md5;
    made.filename = QStringLiteral("Skin_%1_[S%2].wsz").arg(i).arg(1000 + i);
    made.screenshotURL = QUrl(QStringLiteral("https://museum.test/shots/%1.png").arg(md5));
    made.downloadURL = QUrl(QStringLiteral("https://museum.test/skins/%1.wsz").arg(md5));
    made.museumURL = QUrl(QStringLiteral("https://museum.test/skin/%1").arg(md5));
    made.nsfw = nsfw;
    return made;
}

inline QJsonObject row(int i)
{
    QJsonObject object = skin(i).toJson();
    object.insert(QStringLiteral("__typename"), QStringLiteral("ClassicSkin"));
    return object;
}

// A browse reply of `rows` acceptable rows; "count" left out when `count` is nothing.
inline QByteArray browseReply(int rows, std::optional<qint64> count)
{
    QJsonArray nodes;
    for (int i = 0; i < rows; ++i)
        nodes.append(row(i));
    QJsonObject connection{{QStringLiteral("nodes"), nodes}};
    if (count)
        connection.insert(QStringLiteral("count"), double(*count));
    const QJsonObject data{{QStringLiteral("skins"), connection}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// A search reply of `rows` rows, the first `acceptable` of them acceptable, the rest with an
// upper-case MD5.
inline QByteArray searchReply(int rows, int acceptable)
{
    QJsonArray list;
    for (int i = 0; i < rows; ++i) {
        QJsonObject object = row(i);
        if (i >= acceptable)
            object.insert(QStringLiteral("md5"), md5Of(i).toUpper().replace(QLatin1Char('0'), QLatin1Char('A')));
        list.append(object);
    }
    const QJsonObject data{{QStringLiteral("search_classic_skins"), list}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

inline SkinMuseum::MuseumResponse response(int status, QByteArray body = {},
                                           QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    SkinMuseum::MuseumResponse made;
    made.status = status;
    made.body = std::move(body);
    made.headers = std::move(headers);
    return made;
}

} // namespace MuseumFixtures
