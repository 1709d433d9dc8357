// Reads the [Text] section of a skin's pledit.txt into a PlaylistStyle, with one fallback text
// for every colour value that is present but unusable. Never fails.
#pragma once

#include "SkinKit/Parsers/PlaylistStyle.h"

#include <QByteArrayView>
#include <QStringList>

namespace SkinKit {

class PlaylistStyleParser {
public:
    PlaylistStyleParser() = delete;

    struct Result {
        PlaylistStyle style;
        // In key order: normal, current, normalbg, selectedbg.
        QStringList fallbacks;
    };

    // The file's bytes, decoded as UTF-8 with replacement.
    static Result parse(QByteArrayView bytes);
    static Result parseText(const QString& text);
};

} // namespace SkinKit
