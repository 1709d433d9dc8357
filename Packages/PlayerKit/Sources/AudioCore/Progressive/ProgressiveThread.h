// The short-lived named threads of progressive playback (open, format, close, feeder). Linux
// keeps at most 15 characters of a thread's name.
#pragma once

#include <functional>
#include <thread>

namespace AudioCore::ProgressiveThread {

// Names the calling thread (cut to 15 characters).
void nameCurrent(const char* name);

// Starts `body` on a new thread carrying `name`.
std::thread start(const char* name, std::function<void()> body);

// As start(), for work that owns what it needs (shared references) and ends by itself.
void startDetached(const char* name, std::function<void()> body);

} // namespace AudioCore::ProgressiveThread
