// Holds answers until a test lets them go: while closed, each pass() waits; open() (or
// releaseAll()) lets every waiting pass go on, queued (TestSupport::runPending() runs them).
//
// Threads: the test's thread only.
#pragma once

#include "Support/Completion.h"

#include <QCoroTask>
#include <QList>

namespace SkinBrowserTestSupport {

class FakeGate {
public:
    // Later passes wait.
    void close() { closed_ = true; }
    // Lets the waiting passes go and stops holding later ones.
    void open();
    // Lets the waiting passes go; later ones still wait.
    void releaseAll();
    // Lets the oldest waiting pass go; false when none waits.
    bool releaseOne();

    bool isClosed() const { return closed_; }
    int waiting() const { return static_cast<int>(waiting_.size()); }

    // Completes at once while open. A gate destroyed with passes waiting ends them with
    // AsyncError (abandoned).
    QCoro::Task<void> pass();

private:
    bool closed_ = false;
    QList<Support::Completion<void>> waiting_;
};

} // namespace SkinBrowserTestSupport
