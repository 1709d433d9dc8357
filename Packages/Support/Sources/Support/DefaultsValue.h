// The value model of the user-defaults store, shared by the store and its file format. A value
// is a QVariant holding one of: bool, qint64 (integer), double, QString, QByteArray (data),
// QVariantList (list) or QVariantMap (dictionary), lists and dictionaries nesting the same.
#pragma once

#include <QVariant>

#include <optional>

namespace Support::DefaultsValue {

// The same value in the model's types (int and other integers → qint64, float → double,
// QStringList → list, QVariantHash → dictionary); empty for anything the model cannot hold.
std::optional<QVariant> normalized(const QVariant& value);

// Equal in type and value, all the way down: an integer 1 and a double 1.0 differ.
bool same(const QVariant& a, const QVariant& b);

} // namespace Support::DefaultsValue
