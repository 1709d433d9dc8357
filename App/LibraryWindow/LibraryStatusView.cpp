#include "LibraryStatusView.h"

#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QStackedLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;

LibraryStatusView::LibraryStatusView(std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), openSettings_(std::move(openSettings)), stack_(new QStackedLayout(this)),
      nothing_(new QWidget(this)), progress_(new ProgressView(ProgressView::Size::regular, this)),
      failure_(new PlaceholderView(this))
{
    stack_->addWidget(nothing_);
    stack_->addWidget(progress_);
    stack_->addWidget(failure_);
    refresh();
}

void LibraryStatusView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    disconnect(connection_);
    library_ = std::move(library);
    if (library_)
        connection_ = connect(library_.get(), &LibraryBrowserModel::connectionChanged, this, &LibraryStatusView::refresh);
    refresh();
}

void LibraryStatusView::refresh()
{
    using Kind = LibraryBrowserModel::Connection::Kind;
    const QString statusName = QStringLiteral("library.status");
    progress_->setObjectName(QString());
    failure_->setObjectName(QString());
    if (!library_ || library_->connection().kind == Kind::connected) {
        stack_->setCurrentWidget(nothing_);
        return;
    }
    const auto& connection = library_->connection();
    if (connection.kind != Kind::failed) {
        // The display name goes in as it is: no format string is built from it.
        progress_->setLabel(tr("Connecting to ") + library_->backend()->displayName() + QStringLiteral("\u2026"));
        progress_->setObjectName(statusName);
        stack_->setCurrentWidget(progress_);
        return;
    }
    failure_->setContent(QStringLiteral("exclamationmark.triangle"), tr("Can't open the library"), connection.message);
    if (connection.needsSettings) {
        failure_->addAction(tr("Open Settings…"), QStringLiteral("library.openSettings"), [this] {
            if (openSettings_)
                openSettings_();
        });
    } else {
        const std::weak_ptr<LibraryBrowserModel> weak = library_;
        failure_->addAction(tr("Retry"), QStringLiteral("library.retry"), [weak] {
            if (auto library = weak.lock())
                library->retryConnection();
        });
    }
    failure_->setObjectName(statusName);
    stack_->setCurrentWidget(failure_);
}

} // namespace Tavlen
