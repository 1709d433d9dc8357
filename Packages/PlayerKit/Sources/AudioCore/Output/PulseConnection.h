// A connection to a PulseAudio server: a threaded mainloop (its thread named as asked) and a
// context, made ready within a bounded wait, never autospawning a server. Requests are issued
// with the mainloop locked and awaited without it, each at most `timeout`; an operation that
// does not answer in time is cancelled.
#pragma once

#include <atomic>

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace AudioCore {

// One answer awaited from the mainloop thread.
class PulseWait {
public:
    // Mainloop thread (from a callback).
    void finish();
    // Waits for finish() at most until the deadline.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    // Atomic as well as guarded: GCC 12's thread sanitizer has no interceptor for the
    // pthread_cond_clockwait behind a steady-clock wait, so it loses track of the mutex there.
    std::atomic<bool> done_ = false;
};

class PulseConnection {
public:
    static constexpr std::chrono::seconds timeout{2};

    // Throws PulseError when the server cannot be reached. `server` empty: libpulse's default.
    PulseConnection(const QByteArray& server, const char* threadName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    pa_context* context() const { return context_; }
    // Still connected (the context has not failed or ended).
    bool isGood() const;
    // Called on the mainloop thread when the connection fails after it was made.
    void setLostHandler(std::function<void()> lost);

    // Issues the operation (`issue` runs with the mainloop locked; its callback must call
    // wait.finish()) and waits for the answer. False when nothing was issued or no answer came
    // in time. Not on the mainloop thread.
    bool perform(const std::function<pa_operation*()>& issue, PulseWait& wait);

    // For requests that answer with a success flag: `issue` gets the callback and its data to
    // pass on. True when the server answered success in time.
    using SuccessCallback = void (*)(pa_context*, int, void*);
    bool succeeds(const std::function<pa_operation*(SuccessCallback callback, void* data)>& issue);

    // The server's last error as text.
    QByteArray lastError() const;

    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
        bool locked_;
    };

private:
    static void stateChanged(pa_context* context, void* self);
    void tearDown();

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    PulseWait ready_;
    bool wasReady_ = false;
    std::function<void()> lost_;
};

} // namespace AudioCore
