// The playlist exported as a small self-contained HTML page: a dark blue page with a title, the
// number of tracks, their average and total length, and the numbered list of names with their
// times. No scripts, no external resources, no links; line feeds only.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace SkinKit {

class PlaylistHTML {
public:
    struct Entry {
        QString name;                    // the text shown for the track
        std::optional<double> duration;  // seconds; absent, negative or not finite: unknown

        bool operator==(const Entry&) const = default;
    };

    static QString document(const QList<Entry>& entries);

    // The text with & < > " ' written as entities, compared per user-perceived character: a
    // character that carries a combining mark is copied unchanged.
    static QString escape(const QString& text);
};

} // namespace SkinKit
