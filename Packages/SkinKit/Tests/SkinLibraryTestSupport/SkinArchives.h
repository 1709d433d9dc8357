// Skin archives for the ingester, the index pass and the thumbnail cache: made with SkinFactory
// (all sheets as BMP in a deflated ZIP) and ZipBuilder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace SkinLibraryTestSupport {

struct SkinArchives {
    // Every sheet, viscolor.txt, pledit.txt and region.txt: parses without a warning. `seed`
    // changes one pixel, so each seed gives other bytes.
    static QByteArray ok(int seed = 0);
    // Like ok() with an undecodable volume sheet: parses with warnings.
    static QByteArray partial();
    // skin.xml and a readme.txt.
    static QByteArray modern(const QByteArray& readme = "A modern skin.");
    // Text members only.
    static QByteArray noBitmaps();
    // Bytes that are no ZIP archive.
    static QByteArray notZip();
    // A stored ZIP holding exactly the given text members (name, bytes, name, bytes, …).
    static QByteArray textMembers(const QList<std::pair<QString, QByteArray>>& members);
};

} // namespace SkinLibraryTestSupport
