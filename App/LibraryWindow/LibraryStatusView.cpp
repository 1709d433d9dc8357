/*
 * Shows the library's connection status in a stacked layout with three pages: an empty widget, a
 * progress view and a failure placeholder. refresh derives a Status from the model's connection
 * through LibraryWindowRules::status and rebuilds the page only when that status differs from the
 * last one shown. setLibrary moves the connectionChanged link to the new model and forgets the
 * last status.
 */
#include "LibraryStatusView.h"

#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QStackedLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using Status = LibraryWindowRules::Status;

LibraryStatusView::LibraryStatusView(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), stack_(new QStackedLayout(this)), nothing_(new QWidget(this)),
      progress_(new ProgressView(ProgressView::Size::regular, this)), failure_(new PlaceholderView(this))
{
    failure_->setActionsStacked(true);
    stack_->addWidget(nothing_);
    stack_->addWidget(progress_);
    stack_->addWidget(failure_);
    // With no library, the first refresh shows the default Status.
    refresh();
}

void LibraryStatusView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    disconnect(connection_);
    library_ = std::move(library);
    // Forgetting the last status makes the next refresh rebuild the page even when the new status
    // equals the old one.
    shown_.reset();
    if (library_)
        connection_ = connect(library_.get(), &LibraryBrowserModel::connectionChanged, this, &LibraryStatusView::refresh);
    refresh();
}

void LibraryStatusView::refresh()
{
    const QString statusName = QStringLiteral("library.status");
    // A missing anySourceSetUp function counts as no source set up.
    const bool anySourceSetUp = library_ && actions_.anySourceSetUp && actions_.anySourceSetUp();
    const Status status = library_ ? LibraryWindowRules::status(library_->connection(),
                                                                library_->backend()->displayName(), anySourceSetUp)
                                   : Status{};
    if (shown_ == status)
        return;
    shown_ = status;
    // Both names are cleared first, so only the page now shown carries the status identifier.
    progress_->setObjectName(QString());
    failure_->setObjectName(QString());
    switch (status.kind) {
    case Status::Kind::nothing:
        stack_->setCurrentWidget(nothing_);
        return;
    case Status::Kind::connecting:
        progress_->setLabel(status.label);
        progress_->setObjectName(statusName);
        stack_->setCurrentWidget(progress_);
        return;
    case Status::Kind::failed:
        break;
    }
    failure_->setContent(status.symbol, status.title, status.description);
    // Retry holds only a weak reference, so it never keeps the model alive and does nothing once
    // the model is gone.
    const std::weak_ptr<LibraryBrowserModel> weak = library_;
    for (const Status::Action action : status.actions) {
        std::function<void()> run;
        switch (action) {
        case Status::Action::retry:
            run = [weak] {
                if (auto library = weak.lock())
                    library->retryConnection();
            };
            break;
        case Status::Action::chooseMusicFolder:
            // These read actions_ when clicked, and an empty function does nothing.
            run = [this] {
                if (actions_.chooseMusicFolder)
                    actions_.chooseMusicFolder();
            };
            break;
        case Status::Action::setUpMusicAssistant:
            run = [this] {
                if (actions_.setUpMusicAssistant)
                    actions_.setUpMusicAssistant();
            };
            break;
        }
        failure_->addAction(LibraryWindowRules::actionTitle(action), LibraryWindowRules::actionIdentifier(action),
                            std::move(run));
    }
    failure_->setObjectName(statusName);
    stack_->setCurrentWidget(failure_);
}

} // namespace Tavlen
