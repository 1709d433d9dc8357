#include "FileInfoPanel.h"

#include "FileInfoView.h"
#include "Widgets/WindowClosingKeys.h"

namespace Tavlen {

FileInfoPanel& FileInfoPanel::shared()
{
    static FileInfoPanel panel;
    return panel;
}

void FileInfoPanel::show(const AudioCore::TrackInfo& info)
{
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window_->setObjectName(QStringLiteral("fileInfo"));
        window_->setWindowTitle(QStringLiteral("File Info"));
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        WindowClosingKeys::install(*window_);
        Q_EMIT windowCreated(*window_);
    }
    delete view_;
    view_ = new FileInfoView(info, window_);
    view_->move(0, 0);
    view_->show();
    window_->setFixedSize(view_->size());
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace Tavlen
