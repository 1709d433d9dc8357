// The index provider of a grid model under test: answers `reader` (null: no skins folder), or
// throws `error` when set; its gate holds the answer. function() is what the model is given.
//
// Threads: the test's thread.
#pragma once

#include "SkinBrowserTestSupport/FakeGate.h"

#include "SkinBrowser/SkinBrowserModel.h"

#include <exception>
#include <memory>

namespace SkinBrowserTestSupport {

class FakeIndexProvider : public std::enable_shared_from_this<FakeIndexProvider> {
public:
    std::shared_ptr<SkinBrowser::SkinIndexReading> reader;
    std::exception_ptr error;
    FakeGate gate;

    int calls() const { return calls_; }

    // Holds the provider weakly; a provider gone answers none.
    SkinBrowser::SkinBrowserModel::IndexProvider function();

private:
    static QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>> answer(std::shared_ptr<FakeIndexProvider> self);

    int calls_ = 0;
};

} // namespace SkinBrowserTestSupport
