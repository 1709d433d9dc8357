// The one serial worker for every token-store call of the application: a pool of one thread,
// so calls run in the order they were made (a save then a delete of one account ends deleted)
// and nothing reaches the Secret Service from the GUI thread.
//
//   auto loading = KeychainQueue::shared().run([store] { return store->load(); });
//   std::optional<MusicAssistantToken> token = co_await std::move(loading);
//
// The caller resumes on its own thread, queued, with the value or the rethrown exception; a call
// dropped when the queue goes away ends with Support::CancelledError. Make the task first and
// await it in a second statement (GCC 12, see Support/ThreadHop.h).
#pragma once

#include "Support/ThreadHop.h"

#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace MusicAssistantKit {

class KeychainQueue {
public:
    KeychainQueue();
    // Drops calls not started yet and waits for the running one.
    ~KeychainQueue();
    KeychainQueue(const KeychainQueue&) = delete;
    KeychainQueue& operator=(const KeychainQueue&) = delete;

    // Runs `fn()` on the queue's thread after every call made before.
    template <typename Fn>
    QCoro::Task<std::invoke_result_t<Fn&>> run(Fn fn)
    {
        return Support::runOnWorker(std::move(fn), &pool_);
    }

    // The process's queue.
    static KeychainQueue& shared();

private:
    QThreadPool pool_;
};

} // namespace MusicAssistantKit
