/*
 * Configures the pool as one worker thread that never expires. On teardown it drops queued calls
 * before waiting for the running one.
 */
#include "MusicAssistantKit/Settings/KeychainQueue.h"

namespace MusicAssistantKit {

KeychainQueue::KeychainQueue()
{
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);
}

KeychainQueue::~KeychainQueue()
{
    pool_.clear();
    pool_.waitForDone();
}

KeychainQueue& KeychainQueue::shared()
{
    static KeychainQueue queue;
    return queue;
}

} // namespace MusicAssistantKit
