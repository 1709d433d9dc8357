/*
 * Supplies the standard back-off as a function-local static, built once on the first call and
 * shared after that.
 */
#include "SendspinKit/SendspinReconnectPolicy.h"

namespace SendspinKit {

using namespace std::chrono_literals;

const SendspinReconnectPolicy& SendspinReconnectPolicy::standard()
{
    static const SendspinReconnectPolicy policy{{1s, 2s, 5s, 10s}, 30s, 0.2};
    return policy;
}

} // namespace SendspinKit
