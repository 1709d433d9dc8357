/*
 * Serializes a request into the JSON body the client posts, converting each variable through
 * graphQLValueToJson, and hashes the same three fields so that equal requests hash equally.
 */
#include "SkinMuseum/GraphQLRequest.h"

namespace SkinMuseum {

QJsonObject GraphQLRequest::toJson() const
{
    QJsonObject variableObject;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        variableObject.insert(it.key(), graphQLValueToJson(it.value()));
    QJsonObject object;
    object.insert(QLatin1String("operationName"), operationName);
    object.insert(QLatin1String("query"), query);
    object.insert(QLatin1String("variables"), variableObject);
    return object;
}

size_t qHash(const GraphQLRequest& request, size_t seed)
{
    size_t hash = Support::hashFields(seed, request.operationName, request.query);
    for (auto it = request.variables.cbegin(); it != request.variables.cend(); ++it)
        hash = graphQLValueHash(it.value(), Support::hashFields(hash, it.key()));
    return hash;
}

} // namespace SkinMuseum
