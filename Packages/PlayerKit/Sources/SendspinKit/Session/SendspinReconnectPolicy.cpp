/*
 * Turns a Sendspin back-off into the Music Assistant client's ReconnectPolicy by copying its
 * steps, cap and jitter, then hands delays and hashing to that policy, so both clients wait by one
 * rule. standard() builds its policy once, as a function-local static.
 */
#include "SendspinKit/Session/SendspinReconnectPolicy.h"

namespace SendspinKit {

using namespace std::chrono_literals;

namespace {

// The same rule as the Music Assistant client's back-off, over these steps, cap and jitter.
MusicAssistantKit::ReconnectPolicy sendspinBackOff(const SendspinReconnectPolicy& policy)
{
    MusicAssistantKit::ReconnectPolicy backOff;
    for (const auto step : policy.steps)
        backOff.steps.append(step);
    backOff.cap = policy.cap;
    backOff.jitter = policy.jitter;
    return backOff;
}

} // namespace

const SendspinReconnectPolicy& SendspinReconnectPolicy::standard()
{
    static const SendspinReconnectPolicy policy{{1s, 2s, 5s, 10s}, 30s, 0.2};
    return policy;
}

std::chrono::nanoseconds SendspinReconnectPolicy::delay(qint64 attempts) const
{
    // A fresh converted policy is built on every call; nothing is cached between attempts.
    return sendspinBackOff(*this).delay(attempts);
}

std::chrono::nanoseconds SendspinReconnectPolicy::delay(
    qint64 attempts, const MusicAssistantKit::ReconnectPolicy::RandomSource& random) const
{
    return sendspinBackOff(*this).delay(attempts, random);
}

size_t qHash(const SendspinReconnectPolicy& policy, size_t seed)
{
    // Hashing the converted policy gives equal Sendspin policies equal hashes, in line with the
    // defaulted operator==.
    return qHash(sendspinBackOff(policy), seed);
}

} // namespace SendspinKit
