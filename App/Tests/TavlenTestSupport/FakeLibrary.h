// A library port whose favourite changes a test scripts: refusals per item, and a gate that holds
// every call until released. Records each call as "<item> true|false".
#pragma once

#include "Ports/LibraryPort.h"
#include "Support/Completion.h"

#include <QHash>
#include <QStringList>

namespace TavlenTestSupport {

class FakeLibrary final : public Tavlen::LibraryPort {
public:
    QStringList calls;
    // The error text answered for an item.
    QHash<MusicBackendKit::MediaID, QString> refusals;

    // Calls wait until release().
    void hold() { holding_ = true; }
    void release();

    QCoro::Task<std::optional<QString>> setFavorite(MusicBackendKit::MediaID item, bool favorite) override;

private:
    bool holding_ = false;
    QList<Support::Completion<void>> held_;
};

} // namespace TavlenTestSupport
