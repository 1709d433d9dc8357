/*
 * Implements the scripted ingester. digests() and inspect() strip the folder prefix and pass
 * through enter(), which logs the call, counts it in flight and may block at the gate; they then
 * answer from the per-path tables. One mutex guards every table and counter, and the gate's
 * condition variable is woken by release() or allow(). digests() lowers the in-flight count
 * through a scope guard even when it throws, while inspect() lowers it inline before returning.
 */
#include "SkinLibraryTestSupport/FakeSkinIngester.h"

#include "SkinLibrary/SkinContentHash.h"

#include "Support/UserFacingError.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace SkinLibraryTestSupport {

using SkinLibrary::SkinDigests;
using SkinLibrary::SkinInspection;

FakeSkinIngester::FakeSkinIngester(QString folder) : folder_(std::move(folder)) {}

void FakeSkinIngester::setDigests(const QString& relativePath, SkinDigests digests)
{
    std::lock_guard lock(mutex_);
    digests_.insert(relativePath, std::move(digests));
}

void FakeSkinIngester::setUnreadable(const QString& relativePath, const QString& description)
{
    std::lock_guard lock(mutex_);
    unreadable_.insert(relativePath, description);
}

void FakeSkinIngester::setReadable(const QString& relativePath)
{
    std::lock_guard lock(mutex_);
    unreadable_.remove(relativePath);
    digests_.remove(relativePath);
}

void FakeSkinIngester::setInspection(const QString& relativePath, SkinInspection inspection)
{
    std::lock_guard lock(mutex_);
    inspections_.insert(relativePath, std::move(inspection));
}

void FakeSkinIngester::hold()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void FakeSkinIngester::release()
{
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    gateOpened_.notify_all();
}

void FakeSkinIngester::allow(int count)
{
    {
        std::lock_guard lock(mutex_);
        permits_ += count;
    }
    gateOpened_.notify_all();
}

int FakeSkinIngester::heldCount() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

int FakeSkinIngester::digestsCalls() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(digestsPaths_.size());
}

int FakeSkinIngester::inspectCalls() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(inspectedPaths_.size());
}

QStringList FakeSkinIngester::digestsPaths() const
{
    std::lock_guard lock(mutex_);
    return digestsPaths_;
}

QStringList FakeSkinIngester::inspectedPaths() const
{
    std::lock_guard lock(mutex_);
    return inspectedPaths_;
}

int FakeSkinIngester::peakInFlight() const
{
    std::lock_guard lock(mutex_);
    return peak_;
}

QSet<QThread*> FakeSkinIngester::threads() const
{
    std::lock_guard lock(mutex_);
    return threads_;
}

// With folder "/s", "/s/a/b.wsz" becomes "a/b.wsz" and "/t/c.wsz" stays whole; the trailing '/'
// keeps "/s2/x" from matching.
QString FakeSkinIngester::relative(const QString& path) const
{
    const QString prefix = folder_ + u'/';
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

void FakeSkinIngester::enter(const QString& relativePath, bool isDigests) const
{
    std::unique_lock lock(mutex_);
    (isDigests ? digestsPaths_ : inspectedPaths_).append(relativePath);
    threads_.insert(QThread::currentThread());
    ++inFlight_;
    // The peak is taken before the gate, so calls held there count as in flight.
    peak_ = std::max(peak_, inFlight_);
    if (holding_) {
        ++held_;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection); // wakes a pumping test
        // A call passes once the gate opens or a permit exists; wait drops the mutex meanwhile so
        // that release() and allow() can run.
        gateOpened_.wait(lock, [this] { return !holding_ || permits_ > 0; });
        // A permit is spent only while the gate is still shut; after release() calls pass free,
        // and leftover permits stay for a later hold().
        if (holding_)
            --permits_;
        --held_;
    }
}

void FakeSkinIngester::leave() const
{
    std::lock_guard lock(mutex_);
    --inFlight_;
}

SkinDigests FakeSkinIngester::digests(const QString& path) const
{
    const QString rel = relative(path);
    enter(rel, true);
    // Scope guard: leave() runs both on return and on the throw below, so inFlight_ drops back
    // either way.
    struct Leave {
        const FakeSkinIngester& fake;
        ~Leave() { fake.leave(); }
    } leaving{*this};
    std::optional<QString> failure;
    std::optional<SkinDigests> given;
    {
        std::lock_guard lock(mutex_);
        if (unreadable_.contains(rel))
            failure = unreadable_.value(rel);
        else if (digests_.contains(rel))
            given = digests_.value(rel);
    }
    if (failure)
        throw Support::PlainError(*failure);
    if (given)
        return *given;
    return SkinLibrary::SkinContentHash::digests(path);
}

SkinInspection FakeSkinIngester::inspect(const QString& path) const noexcept
{
    const QString rel = relative(path);
    enter(rel, false);
    // inspect is noexcept, so it lowers inFlight_ inline, under the same lock as the lookup.
    std::lock_guard lock(mutex_);
    --inFlight_;
    return inspections_.value(rel, SkinInspection{std::nullopt, SkinLibrary::SkinStatus::ok, {}});
}

} // namespace SkinLibraryTestSupport
