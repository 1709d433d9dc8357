/*
 * Hands out closures that capture the recorder through shared_from_this, so the recorder must
 * already be owned by a shared_ptr when they are made. Each closure counts or logs its call and
 * reads the recorder's public settings when it is called. A test may therefore change folder or
 * storedNSFW after the model has taken the closures, and the model sees the new value.
 */
#include "SkinBrowserTestSupport/MuseumBrowserRecorder.h"

namespace SkinBrowserTestSupport {

SkinBrowser::MuseumBrowserModel::FolderFunction MuseumBrowserRecorder::folderFunction()
{
    return [self = shared_from_this()] {
        self->folderCalls_ += 1;
        return self->folder;
    };
}

SkinBrowser::MuseumBrowserModel::IndexAdded MuseumBrowserRecorder::indexAddedFunction()
{
    return [self = shared_from_this()](QString path) { return addToIndex(self, std::move(path)); };
}

// A static coroutine that takes self by value keeps the recorder alive while it waits at the gate.
// The path enters indexAdded and the log before the wait, and enters indexAddedFinished only after
// the gate lets it go.
QCoro::Task<void> MuseumBrowserRecorder::addToIndex(std::shared_ptr<MuseumBrowserRecorder> self, QString path)
{
    self->indexAdded_.append(path);
    self->log_.append(QStringLiteral("indexAdded ") + path);
    auto passing = self->indexAddedGate.pass();
    co_await std::move(passing);
    self->indexAddedFinished_.append(path);
}

SkinBrowser::MuseumBrowserModel::ApplySkin MuseumBrowserRecorder::applySkin()
{
    return [self = shared_from_this()](const QString& path) {
        self->applied_.append(path);
        self->log_.append(QStringLiteral("apply ") + path);
    };
}

SkinBrowser::MuseumBrowserModel::ShowsNSFW MuseumBrowserRecorder::showsNSFW()
{
    return [self = shared_from_this()] {
        self->showsNSFWCalls_ += 1;
        return self->storedNSFW;
    };
}

SkinBrowser::MuseumBrowserModel::SetShowsNSFW MuseumBrowserRecorder::setShowsNSFW()
{
    return [self = shared_from_this()](bool shows) {
        if (self->onSetShowsNSFW)
            self->onSetShowsNSFW(shows);
        self->setShowsNSFWCalls_.append(shows);
        self->storedNSFW = shows;
        self->log_.append(shows ? QStringLiteral("setShowsNSFW true") : QStringLiteral("setShowsNSFW false"));
    };
}

} // namespace SkinBrowserTestSupport
