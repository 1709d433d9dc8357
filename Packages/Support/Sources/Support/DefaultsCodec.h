// The file format of the user-defaults store: one JSON object, key → value. Booleans, strings,
// lists and dictionaries are plain JSON; an integer is a plain JSON number; the two types JSON
// cannot carry faithfully use a tagged object with a single "$" member:
//   data         {"$data": "<base64>"}
//   double       {"$double": 0.5}   or {"$double": "nan" | "inf" | "-inf"}
//   dictionary   {"$dictionary": {...}}  only when its own single key starts with "$"
// A plain number with a fraction (a hand edit) reads as a double. A value that is none of these
// (null, a malformed or unknown tag, at any depth) leaves its top-level key out: the other keys
// stay. Only text that is not JSON, or a top level that is not an object, makes the whole file
// unreadable: the store then keeps it aside rather than guess.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace Support {

class DefaultsCodec {
public:
    // `values` hold the store's value types (DefaultsValue.h). Indented, keys sorted.
    static QByteArray encode(const QVariantMap& values);

    // Empty when `bytes` are not a readable defaults file. The keys whose values cannot be read
    // are left out, and added to `unreadableKeys` when it is given.
    static std::optional<QVariantMap> decode(const QByteArray& bytes, QStringList* unreadableKeys = nullptr);
};

} // namespace Support
