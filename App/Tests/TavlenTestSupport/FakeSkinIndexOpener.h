// The skin library controller's index opener for tests: counts its calls, can hold every call at
// a latch until released, can fail the calls made from now on with a given error, and otherwise opens the
// real store at the path (off the main thread). Copies of function() share the fake's state.
#pragma once

#include "Controllers/SkinLibraryModel.h"

#include "Support/Completion.h"

#include <QList>

#include <exception>
#include <memory>

namespace TavlenTestSupport {

class FakeSkinIndexOpener {
public:
    FakeSkinIndexOpener();

    Tavlen::SkinLibraryModel::StoreOpener function() const;

    int calls() const;
    // Calls waiting at the latch.
    qsizetype held() const;
    // Every later call waits until release().
    void hold();
    // Lets the waiting calls go on and stops holding.
    void release();
    // Every later call throws `error` (once past the latch); null: later calls open again.
    void fail(std::exception_ptr error);

private:
    struct State {
        int calls = 0;
        bool holding = false;
        std::exception_ptr failure;
        QList<Support::Completion<void>> latch;
    };
    static QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> open(std::shared_ptr<State> state, QString path);

    std::shared_ptr<State> state_;
};

} // namespace TavlenTestSupport
