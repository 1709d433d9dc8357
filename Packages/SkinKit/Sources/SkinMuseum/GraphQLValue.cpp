/*
 * Maps each alternative of the variable variant to a JSON value and to a hash by switching on the
 * variant index, in the declared order: string, integer, bool, enum.
 */
#include "SkinMuseum/GraphQLValue.h"

namespace SkinMuseum {

QJsonValue graphQLValueToJson(const GraphQLValue& value)
{
    switch (value.index()) {
    case 0:
        return std::get<0>(value);
    case 1:
        // QJsonValue keeps numbers as double, so the integer is converted explicitly.
        return double(std::get<1>(value));
    case 2:
        return std::get<2>(value);
    default:
        return std::get<3>(value).name;
    }
}

size_t graphQLValueHash(const GraphQLValue& value, size_t seed)
{
    // The index is mixed in first, so an enum named "x" and the string "x" hash differently even
    // though both go out as the same JSON string.
    seed = Support::hashCombine(seed, value.index());
    switch (value.index()) {
    case 0:
        return Support::hashFields(seed, std::get<0>(value));
    case 1:
        return Support::hashFields(seed, std::get<1>(value));
    case 2:
        return Support::hashFields(seed, std::get<2>(value));
    default:
        return Support::hashFields(seed, std::get<3>(value).name);
    }
}

} // namespace SkinMuseum
