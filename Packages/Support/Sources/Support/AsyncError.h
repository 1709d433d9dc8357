// The error the async toolkit ends a wait with when it is used in a way it cannot honour: a
// programming error, not a failure of the work. It derives from std::logic_error (not from
// UserFacingError), so error mapping does not dress it up as a user-facing failure. A result
// that nobody will ever deliver (every resolving copy gone) ends its wait with it too, instead
// of leaving the waiter hung.
#pragma once

#include <QString>

#include <stdexcept>

namespace Support {

class AsyncError : public std::logic_error {
public:
    enum class Kind {
        abandoned,       // every copy that could resolve a Completion went without resolving it
        waitedTwice,     // a one-waiter result was awaited again after a wait had taken it
        concurrentWaits, // a second wait started while the one wait allowed was still waiting
        noEventLoop,     // a coroutine suspended on a thread with no event dispatcher
    };

    explicit AsyncError(Kind kind);

    Kind kind() const { return kind_; }
    QString description() const;

private:
    Kind kind_;
};

} // namespace Support
