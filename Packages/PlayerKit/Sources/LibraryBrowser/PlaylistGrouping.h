// Playlists arranged by origin for display: the user's own, the server's built-in ones, and one
// group per outside provider (in order of first appearance), each keeping the input order; plus
// the short texts shown beside a playlist (its track count and its detail line). Pure functions
// of the playlists passed in.
//
// Used by the library window's playlist list (rows), the playlist window's playlist picker
// (groups) and the library window's track list (detailLine).
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace LibraryBrowser {

struct PlaylistGrouping {
    // Where a group's playlists come from. Cases in order: provider (with its name), mine,
    // builtIn.
    struct Kind {
        enum class Case { provider, mine, builtIn };
        Case kind = Case::mine;
        QString providerName; // provider only; empty otherwise

        static Kind provider(QString name) { return {Case::provider, std::move(name)}; }
        static Kind mine() { return {Case::mine, {}}; }
        static Kind builtIn() { return {Case::builtIn, {}}; }

        friend bool operator==(const Kind&, const Kind&) = default;
        friend size_t qHash(const Kind& kind, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, static_cast<int>(kind.kind), kind.providerName);
        }
    };

    struct Group {
        Kind kind;
        QList<MusicBackendKit::LibraryPlaylist> playlists; // in input order

        const Kind& id() const { return kind; }
        // "My Playlists", "Built-in", or the provider's name with " · read-only" when no
        // playlist of the group is editable.
        QString title() const;
        // A provider group none of whose playlists is editable; never mine or builtIn.
        bool isReadOnly() const;

        friend bool operator==(const Group&, const Group&) = default;
        friend size_t qHash(const Group& group, size_t seed = 0)
        {
            return qHashMulti(seed, group.kind, group.playlists);
        }
    };

    // One row of the flattened list: a group's header or one playlist.
    struct Row {
        enum class Case { header, playlist };
        Case kind = Case::header;
        Group group;                               // header only
        MusicBackendKit::LibraryPlaylist record; // playlist only

        static Row header(Group group) { return {Case::header, std::move(group), {}}; }
        static Row playlist(MusicBackendKit::LibraryPlaylist p) { return {Case::playlist, {}, std::move(p)}; }

        // A playlist's media id text ("playlist:7"); a header's "header:mine",
        // "header:builtIn" or "header:provider(<name as a JSON string literal>)", so quotes,
        // backslashes and control characters in a name come out escaped and no two providers
        // share an id.
        QString id() const;

        friend bool operator==(const Row&, const Row&) = default;
        friend size_t qHash(const Row& row, size_t seed = 0)
        {
            return qHashMulti(seed, static_cast<int>(row.kind), row.group, row.record);
        }
    };

    static Kind kind(const MusicBackendKit::LibraryPlaylist& playlist);
    // mine (when any), builtIn (when any), then one group per provider name (compared exactly)
    // in order of first appearance; never an empty group.
    static QList<Group> groups(const QList<MusicBackendKit::LibraryPlaylist>& playlists);
    // Each group's header followed by its playlists.
    static QList<Row> rows(const QList<MusicBackendKit::LibraryPlaylist>& playlists);
    // "∞" for a dynamic playlist, none without a track count, else the count in decimal.
    static std::optional<QString> countText(const MusicBackendKit::LibraryPlaylist& playlist);
    // Origin, owner (unless absent, empty or exactly "Music Assistant"), "Read-only",
    // "Dynamic", joined with " · ".
    static QString detailLine(const MusicBackendKit::LibraryPlaylist& playlist);
};

} // namespace LibraryBrowser
