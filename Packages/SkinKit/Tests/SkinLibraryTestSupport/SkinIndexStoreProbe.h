// Reaches the store's private helpers from tests.
#pragma once

#include "SkinLibrary/SkinIndexStore.h"

namespace SkinLibrary {

class SkinIndexStoreProbe {
public:
    static std::optional<qint64> scalar(SkinIndexStore& store, const QString& sql) { return store.scalar(sql); }
    static bool isBroad(SkinIndexStore& store, const QString& expression) { return store.isBroad(expression); }
};

} // namespace SkinLibrary
