/*
 * Starts std::threads that set their own name, cut to 15 characters, before running the given
 * body.
 */
#include "AudioCore/Progressive/ProgressiveThread.h"

#include <pthread.h>
#include <string>

namespace AudioCore::ProgressiveThread {

void nameCurrent(const char* name)
{
    // Linux refuses a thread name longer than 15 characters, so the name is cut before it is set.
    pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
}

std::thread start(const char* name, std::function<void()> body)
{
    return std::thread([name, body = std::move(body)] {
        nameCurrent(name);
        body();
    });
}

void startDetached(const char* name, std::function<void()> body)
{
    start(name, std::move(body)).detach();
}

} // namespace AudioCore::ProgressiveThread
