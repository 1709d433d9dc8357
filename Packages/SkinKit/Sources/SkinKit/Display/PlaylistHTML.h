// The playlist exported as a small self-contained HTML page: a dark blue page with a title, the
// number of tracks, their average and total length, and the numbered list of names with their
// times. No scripts, no external resources, no links; line feeds only. Its Content-Security-Policy
// allows nothing but its own inline style, so even a name that got through unescaped could not
// run or fetch anything.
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

    // The text with every & < > " ' written as an entity, whatever marks stand beside it.
    static QString escape(const QString& text);
};

} // namespace SkinKit
