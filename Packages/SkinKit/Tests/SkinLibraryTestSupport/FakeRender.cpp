/*
 * Implements the fake render: every closure from function() shares one mutex-guarded State with
 * its FakeRender, records the call, may block at the latch, then answers according to the current
 * mode. The test's setters and counters take the same mutex, so they can run while other threads
 * render.
 */
#include "SkinLibraryTestSupport/FakeRender.h"

#include "SkinKit/SkinError.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace SkinLibraryTestSupport {

// held counts the calls blocked at the latch right now; calls and paths record every call, whether
// blocked or not.
struct FakeRender::State {
    std::mutex mutex;
    std::condition_variable opened;
    Mode mode = Mode::image;
    QColor color = Qt::darkCyan;
    bool holding = false;
    int held = 0;
    int calls = 0;
    QStringList paths;
};

FakeRender::FakeRender() : state_(std::make_shared<State>()) {}

QImage FakeRender::image(QColor color)
{
    QImage image(275, 116, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

SkinLibrary::SkinThumbnailCache::RenderFunction FakeRender::function() const
{
    return [state = state_](const QString& path) -> QImage {
        std::unique_lock lock(state->mutex);
        ++state->calls;
        state->paths.append(path);
        if (state->holding) {
            ++state->held;
            // Posts an empty queued call so that a main thread sleeping in pumpUntil wakes and
            // sees held() rise; it is skipped when no application object exists.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
            // wait releases the mutex while blocked, so release() and the counters stay usable
            // from other threads.
            state->opened.wait(lock, [&] { return !state->holding; });
            --state->held;
        }
        // Mode and colour are read after the latch, so a setMode during a hold changes what the
        // held calls return.
        switch (state->mode) {
        case Mode::image:
            return image(state->color);
        case Mode::skinError:
            throw SkinKit::SkinError::noBitmaps();
        case Mode::otherError:
            throw std::runtime_error("out of resources");
        case Mode::nullImage:
            return {};
        }
        return {};
    };
}

void FakeRender::setMode(Mode mode)
{
    std::lock_guard lock(state_->mutex);
    state_->mode = mode;
}

void FakeRender::setColor(QColor color)
{
    std::lock_guard lock(state_->mutex);
    state_->color = color;
}

void FakeRender::hold()
{
    std::lock_guard lock(state_->mutex);
    state_->holding = true;
}

void FakeRender::release()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->holding = false;
    }
    // Notified after the lock is dropped; the flag was already cleared under it, so no waiter
    // misses the change.
    state_->opened.notify_all();
}

int FakeRender::held() const
{
    std::lock_guard lock(state_->mutex);
    return state_->held;
}

int FakeRender::calls() const
{
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

QStringList FakeRender::paths() const
{
    std::lock_guard lock(state_->mutex);
    return state_->paths;
}

} // namespace SkinLibraryTestSupport
