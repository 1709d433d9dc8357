#include "FileInfoPanel.h"

#include "FileInfoView.h"
#include "Widgets/WindowClosingKeys.h"
#include "Widgets/WindowContentScroll.h"
#include "Widgets/WindowFit.h"
#include "Widgets/WindowFraming.h"

#include <QScreen>
#include <QVBoxLayout>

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
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll_ = new WindowContentScroll(nullptr, window_);
        layout->addWidget(scroll_);
        // Sized again with the frame the window manager put around it, each time it shows.
        connect(&WindowFraming::of(*window_), &WindowFraming::framed, this, &FileInfoPanel::fit);
        Q_EMIT windowCreated(*window_);
    }
    // The new view replaces the old one.
    view_ = new FileInfoView(info);
    scroll_->setWidget(view_);
    fit();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void FileInfoPanel::fit()
{
    if (!window_ || !view_)
        return;
    // The view's size, as far as the screen holds it; the rows scroll past that.
    QSize size = view_->size();
    const QScreen* on = window_->screen();
    if (on)
        size = WindowFit::size(*window_, size, *on);
    window_->setFixedSize(size);
    if (on && window_->isVisible())
        WindowFit::keepOn(*window_, size, *on);
}

} // namespace Tavlen
