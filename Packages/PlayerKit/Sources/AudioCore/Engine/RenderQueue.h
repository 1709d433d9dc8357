// A lock-free, unbounded, intrusive multi-producer single-consumer queue of engine messages
// (after D. Vyukov): push never allocates and never waits, so the render thread can hand
// messages back, and control threads can hand them in, without memory management on the way.
// A push that is still in progress may make pop() answer nothing for a moment; the consumer
// simply looks again at its next turn.
#pragma once

#include <atomic>

namespace AudioCore {

struct QueueLink {
    std::atomic<QueueLink*> queueNext{nullptr};
};

class RenderQueue {
public:
    RenderQueue() : head_(&stub_), tail_(&stub_) {}
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Any thread.
    void push(QueueLink* link)
    {
        link->queueNext.store(nullptr, std::memory_order_relaxed);
        QueueLink* previous = head_.exchange(link, std::memory_order_acq_rel);
        previous->queueNext.store(link, std::memory_order_release);
    }

    // The one consumer.
    QueueLink* pop()
    {
        QueueLink* tail = tail_;
        QueueLink* next = tail->queueNext.load(std::memory_order_acquire);
        if (tail == &stub_) {
            if (!next)
                return nullptr;
            tail_ = next;
            tail = next;
            next = next->queueNext.load(std::memory_order_acquire);
        }
        if (next) {
            tail_ = next;
            return tail;
        }
        if (tail != head_.load(std::memory_order_acquire))
            return nullptr;
        push(&stub_);
        next = tail->queueNext.load(std::memory_order_acquire);
        if (next) {
            tail_ = next;
            return tail;
        }
        return nullptr;
    }

private:
    std::atomic<QueueLink*> head_;
    QueueLink* tail_;
    QueueLink stub_;
};

} // namespace AudioCore
