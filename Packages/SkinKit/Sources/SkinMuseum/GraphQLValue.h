// One variable value of a GraphQL request, sent as one bare JSON value: a string, an integer, a
// bool, or an enum value (its name as a JSON string, read by the service as the enum value of the
// variable's declared type).
#pragma once

#include "Support/HashCombine.h"

#include <QJsonValue>
#include <QString>

#include <variant>

namespace SkinMuseum {

struct GraphQLEnumValue {
    QString name;
    friend bool operator==(const GraphQLEnumValue&, const GraphQLEnumValue&) = default;
};

using GraphQLValue = std::variant<QString, qint64, bool, GraphQLEnumValue>;

QJsonValue graphQLValueToJson(const GraphQLValue& value);
size_t graphQLValueHash(const GraphQLValue& value, size_t seed = 0);

} // namespace SkinMuseum
