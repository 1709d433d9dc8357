// A library playlist of the Music Assistant server.
#pragma once

#include "MusicAssistantKit/Models/MAMediaItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAPlaylist : MAMediaItem {
    std::optional<QString> owner;
    std::optional<bool> isEditable;
    std::optional<bool> isDynamic;
    std::optional<QList<QString>> supportedMediatypes;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAPlaylist fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAPlaylist&, const MAPlaylist&) = default;
};

size_t qHash(const MAPlaylist& value, size_t seed = 0);

} // namespace MusicAssistantKit
