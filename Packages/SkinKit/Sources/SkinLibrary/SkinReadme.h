// Picks and decodes the readme member of a skin archive.
//
// Candidates: members ending ".txt" or ".nfo" that are not in ignored(). The first keyword of
// "readme", "read me", "read_me" that some candidate names wins, and among those the smallest
// name; without a keyword match, the largest candidate (the smallest name on ties). Its bytes are
// decoded (decode), NULs removed, CR LF and lone CR made LF, white space trimmed at both ends
// (Unicode White_Space), and the text cut to 65,536 grapheme clusters, so a surrogate pair or a
// combined character is never split and the text stays valid UTF-8. An empty result stays "",
// not none.
//
// Stateless; any thread.
#pragma once

#include "SkinKit/Archive/SkinArchive.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace SkinLibrary {

class SkinReadme {
public:
    SkinReadme() = delete;

    // The longest readme kept, in grapheme clusters.
    static constexpr qsizetype maxCharacters = 65536;

    static std::optional<QString> extract(const SkinKit::SkinArchive& archive);

    // Strict UTF-8; else Windows-1252; else UTF-8 with U+FFFD for each invalid sequence.
    static QString decode(const QByteArray& bytes);

    // The member names never taken as a readme: pledit.txt, viscolor.txt, region.txt,
    // winampmb.txt, pledit_example.txt, mb.ini.
    static const QSet<QString>& ignored();
};

} // namespace SkinLibrary
