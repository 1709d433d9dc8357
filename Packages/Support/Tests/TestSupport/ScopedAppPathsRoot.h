// Points the application's folders below another root while it lives (AppPaths::overrideRoot);
// the root before it, the test main's temporary one, comes back after, so no later test of the
// process reads or writes the real folders of the user running the tests.
#pragma once

#include "Support/AppPaths.h"

#include <QString>

namespace TestSupport {

class ScopedAppPathsRoot {
public:
    explicit ScopedAppPathsRoot(const QString& root) : previous_(Support::AppPaths::overrideRoot(root)) {}
    ~ScopedAppPathsRoot() { Support::AppPaths::overrideRoot(previous_); }
    ScopedAppPathsRoot(const ScopedAppPathsRoot&) = delete;
    ScopedAppPathsRoot& operator=(const ScopedAppPathsRoot&) = delete;

private:
    QString previous_;
};

} // namespace TestSupport
