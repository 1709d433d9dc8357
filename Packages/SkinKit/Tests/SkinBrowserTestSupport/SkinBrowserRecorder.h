// The apply and remove closures of a grid model under test, recording what they were asked.
// removeFile runs on a worker thread (the model calls it there), so its record is locked; it
// succeeds, throws TrashError::notFound, or throws `removeError`, as `removeOutcome` says.
#pragma once

#include "SkinBrowser/SkinBrowserModel.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace SkinBrowserTestSupport {

class SkinBrowserRecorder : public std::enable_shared_from_this<SkinBrowserRecorder> {
public:
    enum class RemoveOutcome { removed, notFound, error };

    // Main thread, inside applySkin, before the path is recorded.
    std::function<void(const QString& path)> onApply;

    QStringList applied() const { return applied_; }
    QStringList removed() const;

    void setRemoveOutcome(RemoveOutcome outcome, std::exception_ptr error = {});

    SkinBrowser::SkinBrowserModel::ApplySkin applySkin();
    SkinBrowser::SkinBrowserModel::RemoveFile removeFile();

private:
    QStringList applied_;
    mutable std::mutex mutex_;
    QStringList removed_;
    RemoveOutcome removeOutcome_ = RemoveOutcome::removed;
    std::exception_ptr removeError_;
};

} // namespace SkinBrowserTestSupport
