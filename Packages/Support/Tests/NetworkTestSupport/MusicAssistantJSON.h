// Small builders of Music Assistant server JSON for tests: players, queues and library items
// with the fields the program reads, each taking extra members that replace or add to them.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace NetworkTestSupport::MusicAssistantJSON {

inline QJsonObject merged(QJsonObject base, const QJsonObject& extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

inline QString text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString text(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// An available, enabled player.
inline QJsonObject player(const QString& id, const QJsonObject& extra = {})
{
    return merged({{"player_id", id}, {"name", id}, {"available", true}}, extra);
}

inline QJsonObject sendspinProtocol(const QString& clientID, const QString& domain = QStringLiteral("sendspin"))
{
    return {{"output_protocol_id", clientID}, {"protocol_domain", domain}};
}

inline QJsonObject queue(const QString& id, const QJsonObject& extra = {})
{
    return merged({{"queue_id", id}}, extra);
}

// A library item of the kind ("artist", "album", "track", "playlist") with id, name and uri.
inline QJsonObject item(const QString& kind, const QString& id, const QString& name, const QJsonObject& extra = {})
{
    return merged({{"item_id", id},
                   {"provider", "library"},
                   {"name", name},
                   {"uri", QStringLiteral("library://%1/%2").arg(kind, id)},
                   {"media_type", kind}},
                  extra);
}

inline QJsonObject artist(const QString& id, const QString& name, const QJsonObject& extra = {})
{
    return item(QStringLiteral("artist"), id, name, extra);
}
inline QJsonObject album(const QString& id, const QString& name, const QJsonObject& extra = {})
{
    return item(QStringLiteral("album"), id, name, extra);
}
inline QJsonObject track(const QString& id, const QString& name, const QJsonObject& extra = {})
{
    return item(QStringLiteral("track"), id, name, extra);
}
inline QJsonObject playlist(const QString& id, const QString& name, const QJsonObject& extra = {})
{
    return item(QStringLiteral("playlist"), id, name, extra);
}

// An item mapping (the artists of an album or track, a track's album).
inline QJsonObject mapping(const QString& kind, const QString& id, const QString& name)
{
    return item(kind, id, name);
}

} // namespace NetworkTestSupport::MusicAssistantJSON
