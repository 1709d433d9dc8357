// A user-defaults store that keeps its values in memory only, for tests.
#pragma once

#include "Support/Defaults.h"

namespace Support {

class InMemoryDefaults final : public Defaults {
    Q_OBJECT

public:
    explicit InMemoryDefaults(QVariantMap initial = {}, QObject* parent = nullptr)
        : Defaults(std::move(initial), parent)
    {
    }

protected:
    // Defaults
    void keep(const QVariantMap&) override {}
};

} // namespace Support
