// Turns a skin archive into a Skin: decodes the 16 bitmap sheets, fills gaps with generated
// sheets, reads the visualizer colours, region, playlist style and cursors, and records what was
// wrong (warnings) and what was substituted (fallbacks) in a fixed wording and order. Stateless;
// may run on any thread, several at once. Needs a QGuiApplication (generated text sheet).
#pragma once

#include "SkinKit/Archive/SkinArchive.h"

#include <QString>

namespace SkinKit {

class Skin;

class SkinParser {
public:
    SkinParser() = delete;

    // Whether the parse decodes the cursors; a thumbnail draws none, so it skips their work.
    enum class Cursors { load, skip };
    // Which sheets the parse reads, decodes and generates: all 16, or only those the main window
    // draws (no equalizer, playlist or general-window sheet), for a picture of the main window.
    // Sheets left out are neither loaded nor reported missing.
    enum class Sheets { all, mainWindow };

    // Throws SkinError: modernSkin when the archive holds skin.xml, noBitmaps when no sheet decodes.
    // Sheets, then cursors, share one PixelBudget: an item past it is skipped with a warning and
    // takes its fallback (a generated sheet, the system cursor).
    // The archive is taken by value: a caller that hands it over (std::move) has each sheet's
    // bytes freed as soon as the sheet is decoded; a caller that keeps it shares its bytes.
    static Skin parse(SkinArchive archive, Cursors cursors = Cursors::load, Sheets sheets = Sheets::all);

    // Opens the file with the limits and parses it; throws SkinError (unreadableArchive too).
    // Only the members the parse reads are inflated.
    static Skin parse(const QString& path, const SkinArchive::Limits& limits);

    // Whether a parse reads the member of this key (lower-cased file name): the sheets as BMP or
    // PNG, viscolor.txt, region.txt, pledit.txt, skin.xml and, when cursors load, the 24 cursors.
    static bool readsMember(const QString& key, Cursors cursors, Sheets sheets = Sheets::all);

    // The limits, reading only the members a parse reads (SkinArchive::Limits::only).
    static SkinArchive::Limits onlyMembersRead(const SkinArchive::Limits& limits, Cursors cursors,
                                               Sheets sheets = Sheets::all);
};

} // namespace SkinKit
