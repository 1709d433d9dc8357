// The body the museum client posts: an operation name, the GraphQL document and its variables.
#pragma once

#include "SkinMuseum/GraphQLValue.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace SkinMuseum {

struct GraphQLRequest {
    QString operationName;
    QString query;
    QMap<QString, GraphQLValue> variables;

    // {"operationName", "query", "variables"}.
    QJsonObject toJson() const;

    friend bool operator==(const GraphQLRequest&, const GraphQLRequest&) = default;
};

size_t qHash(const GraphQLRequest& request, size_t seed = 0);

} // namespace SkinMuseum
