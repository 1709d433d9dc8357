// The files the end-to-end tests open, made at test time: two skin archives whose sheets have
// distinctive colours (every sprite its own colour, the second skin the first one's colours
// inverted; the first has a region that cuts the main window's top-left corner off), a damaged
// archive, and a music folder of three tagged FLAC files of a tone and one MP3.
#pragma once

#include "SkinKitTestSupport/SkinFactory.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace TavlenEndToEnd {

struct EndToEndFixtures {
    static SkinKitTestSupport::SkinFactory firstSkin();
    static SkinKitTestSupport::SkinFactory secondSkin();
    // The main window's pixels the first skin's region leaves out (window coordinates, scale 1).
    static QPoint cutCorner();
    // A skin whose main sheet is 275 × 87, laid out for another player: the rows below it show
    // only the sprites of other sheets (transport, shuffle and repeat buttons), and no region.
    static SkinKitTestSupport::SkinFactory shortSkin();
    // Pixels of the main window (window coordinates, scale 1) that the short skin leaves uncovered.
    static QList<QPoint> uncoveredByShortSkin();
    // A pixel of the main window's background that no button, indicator or text covers (window
    // coordinates, scale 1): it shows the main sheet's own colour once the skin is drawn.
    static QPoint backgroundProbe();

    // Writes the three FLAC files and the MP3 below the folder (artist/album/NN title.ext) and
    // returns their paths in track order.
    static QStringList writeMusic(const QString& folder);
    static QStringList titles();        // in track order
    static QString albumTitle();
    static QString artistName();
    // A file named like a skin archive whose bytes are no ZIP.
    static QString writeDamagedSkin(const QString& folder);
    // A text file named like a FLAC file.
    static QString writeTextAsFlac(const QString& folder);
};

} // namespace TavlenEndToEnd
