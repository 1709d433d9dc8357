// One radio station of the Music Assistant server, as the backend reads it from radio lists and
// from the reply to adding a station. Read leniently, field by field, because one malformed
// station must not cost a whole page: only "item_id", "name" and "uri" can make a record fail;
// "provider", "metadata" and "favorite" of a wrong type or shape are simply absent.
#pragma once

#include "MusicAssistantKit/Models/MAMetadata.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MARadio {
    QString itemID;
    std::optional<QString> provider;
    QString name;
    QString uri;
    std::optional<MAMetadata> metadata;
    std::optional<bool> favorite;

    // Throws MADecodeError when the value is no object, or for "item_id" (a string, or a number
    // whose value is a qint64 integer, written in decimal), "name" and "uri" (strings).
    static MARadio fromJSON(const MAJSON& json, const MADecodePath& path);
    // All six keys, the optional ones only when present.
    void write(QString& out) const;

    // The stations of a list reply in order, skipping the elements that do not read; a reply that
    // is no array gives none.
    static QList<MARadio> lenientList(const MAJSON& reply);

    friend bool operator==(const MARadio&, const MARadio&) = default;
};

size_t qHash(const MARadio& value, size_t seed = 0);

} // namespace MusicAssistantKit
