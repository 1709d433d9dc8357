/*
 * Sorts playlists into mine, built-in and provider groups, and derives the short texts shown
 * beside one playlist. groups does a single pass that keeps each group's input order and the
 * first-appearance order of provider names. rows flattens those groups behind headers, and Row::id
 * gives every row a string that quotes provider names through JSON, so two names never share an
 * id.
 */
#include "LibraryBrowser/PlaylistGrouping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::PlaylistSource;

namespace LibraryBrowser {

namespace {

const QString groupingSeparator = QStringLiteral(" \u00B7 ");

// The name as a JSON string literal, quotes included: "A \"B\"" for A "B".
QString groupingQuotedName(const QString& name)
{
    // Compact output of a one-element array has no spaces, so dropping its first and last byte
    // leaves only the escaped literal. For the name A"B the array text is ["A\"B"] and the result
    // is "A\"B".
    const QByteArray array = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    // "[" + literal + "]"
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString PlaylistGrouping::Group::title() const
{
    switch (kind.kind) {
    case Kind::Case::mine:
        return QStringLiteral("My Playlists");
    case Kind::Case::builtIn:
        return QStringLiteral("Built-in");
    case Kind::Case::provider:
        break;
    }
    // A provider title is its name, with the read-only suffix when isReadOnly holds.
    return isReadOnly() ? kind.providerName + QStringLiteral(" \u00B7 read-only") : kind.providerName;
}

bool PlaylistGrouping::Group::isReadOnly() const
{
    if (kind.kind != Kind::Case::provider)
        return false;
    // Every playlist must be non-editable. An empty group would count as read-only, though groups
    // never builds one.
    return std::none_of(playlists.cbegin(), playlists.cend(),
                        [](const LibraryPlaylist& p) { return p.isEditable; });
}

QString PlaylistGrouping::Row::id() const
{
    // A playlist row's id comes from its record; the header cases below use the group kind
    // instead.
    if (kind == Case::playlist)
        return record.id.description();
    switch (group.kind.kind) {
    case Kind::Case::mine:
        return QStringLiteral("header:mine");
    case Kind::Case::builtIn:
        return QStringLiteral("header:builtIn");
    case Kind::Case::provider:
        break;
    }
    return QStringLiteral("header:provider(") + groupingQuotedName(group.kind.providerName)
           + QLatin1Char(')');
}

PlaylistGrouping::Kind PlaylistGrouping::kind(const LibraryPlaylist& playlist)
{
    switch (playlist.source.kind) {
    case PlaylistSource::Kind::user:
        return Kind::mine();
    case PlaylistSource::Kind::builtIn:
        return Kind::builtIn();
    case PlaylistSource::Kind::provider:
        break;
    }
    return Kind::provider(playlist.source.name);
}

QList<PlaylistGrouping::Group> PlaylistGrouping::groups(const QList<LibraryPlaylist>& playlists)
{
    QList<LibraryPlaylist> mine;
    QList<LibraryPlaylist> builtIn;
    QStringList providerNames;
    QHash<QString, QList<LibraryPlaylist>> byProvider;
    for (const LibraryPlaylist& playlist : playlists) {
        const Kind k = kind(playlist);
        switch (k.kind) {
        case Kind::Case::mine:
            mine.append(playlist);
            break;
        case Kind::Case::builtIn:
            builtIn.append(playlist);
            break;
        case Kind::Case::provider: {
            // QHash keeps no order, so providerNames records each name the first time it is met.
            // Names are compared exactly, so a difference in case alone makes two groups.
            auto found = byProvider.find(k.providerName);
            if (found == byProvider.end()) {
                providerNames.append(k.providerName);
                found = byProvider.insert(k.providerName, {});
            }
            found->append(playlist);
            break;
        }
        }
    }
    QList<Group> result;
    if (!mine.isEmpty())
        result.append({Kind::mine(), std::move(mine)});
    if (!builtIn.isEmpty())
        result.append({Kind::builtIn(), std::move(builtIn)});
    for (const QString& name : std::as_const(providerNames))
        result.append({Kind::provider(name), byProvider.take(name)});
    return result;
}

QList<PlaylistGrouping::Row> PlaylistGrouping::rows(const QList<LibraryPlaylist>& playlists)
{
    QList<Row> result;
    result.reserve(playlists.size() + 3);
    for (const Group& group : groups(playlists)) {
        result.append(Row::header(group));
        for (const LibraryPlaylist& playlist : group.playlists)
            result.append(Row::playlist(playlist));
    }
    return result;
}

std::optional<QString> PlaylistGrouping::countText(const LibraryPlaylist& playlist)
{
    // A dynamic playlist shows ∞ even with a known count. A count of 0 gives "0"; only an absent
    // count gives none.
    if (playlist.isDynamic)
        return QStringLiteral("\u221E");
    if (!playlist.trackCount)
        return std::nullopt;
    return QString::number(*playlist.trackCount);
}

QString PlaylistGrouping::detailLine(const LibraryPlaylist& playlist)
{
    QStringList parts;
    switch (playlist.source.kind) {
    case PlaylistSource::Kind::user:
        parts.append(QStringLiteral("Music Assistant"));
        break;
    case PlaylistSource::Kind::builtIn:
        parts.append(QStringLiteral("Built-in"));
        break;
    case PlaylistSource::Kind::provider:
        parts.append(playlist.source.name);
        break;
    }
    // The owner is added only when present, non-empty and different from the label used for the
    // user's own origin, so that label never appears twice. An editable, non-dynamic provider
    // playlist with owner o reads "<provider> · o".
    if (playlist.owner && !playlist.owner->isEmpty() && *playlist.owner != QStringLiteral("Music Assistant"))
        parts.append(*playlist.owner);
    if (!playlist.isEditable)
        parts.append(QStringLiteral("Read-only"));
    if (playlist.isDynamic)
        parts.append(QStringLiteral("Dynamic"));
    return parts.join(groupingSeparator);
}

} // namespace LibraryBrowser
