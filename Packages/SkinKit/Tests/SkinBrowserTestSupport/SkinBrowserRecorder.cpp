/*
 * Hands out apply and remove closures that keep the recorder alive through shared_from_this. The
 * mutex guards only the remove record and its outcome; applied_ is read and written without it.
 */
#include "SkinBrowserTestSupport/SkinBrowserRecorder.h"

#include "SkinBrowser/TrashError.h"

namespace SkinBrowserTestSupport {

QStringList SkinBrowserRecorder::removed() const
{
    std::lock_guard lock(mutex_);
    return removed_;
}

void SkinBrowserRecorder::setRemoveOutcome(RemoveOutcome outcome, std::exception_ptr error)
{
    std::lock_guard lock(mutex_);
    removeOutcome_ = outcome;
    removeError_ = std::move(error);
}

SkinBrowser::SkinBrowserModel::ApplySkin SkinBrowserRecorder::applySkin()
{
    return [self = shared_from_this()](const QString& path) {
        if (self->onApply)
            self->onApply(path);
        self->applied_.append(path);
    };
}

SkinBrowser::SkinBrowserModel::RemoveFile SkinBrowserRecorder::removeFile()
{
    return [self = shared_from_this()](const QString& path) {
        std::lock_guard lock(self->mutex_);
        self->removed_.append(path);
        // The path is recorded under the lock before the outcome is acted on, so removals that
        // throw are listed too. The lock is released as the exception unwinds.
        switch (self->removeOutcome_) {
        case RemoveOutcome::removed:
            return;
        case RemoveOutcome::notFound:
            throw SkinBrowser::TrashError::notFound(path);
        case RemoveOutcome::error:
            std::rethrow_exception(self->removeError_);
        }
    };
}

} // namespace SkinBrowserTestSupport
