/*
 * Shows a PlaylistEditor's state in two rows, one visible at a time: a spinner with the pending
 * edit's text, or a warning symbol with the error text and Retry and Dismiss buttons. refresh()
 * reads pending() and error() afresh on each of the editor's change signals and decides which row
 * shows and whether the bar shows at all. setEditor() swaps the editor it follows, dropping the
 * old editor's connections first. pendingText() and errorText() report only the row that would be
 * visible.
 */
#include "PlaylistEditBar.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/PlainMarkup.h"
#include "Widgets/ProgressView.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/PlaylistEditor.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::PlaylistEditor;

PlaylistEditBar::PlaylistEditBar(QWidget* parent)
    : QWidget(parent), pendingRow_(new QWidget(this)), pendingLabel_(new QLabel(pendingRow_)),
      errorRow_(new QWidget(this)), errorLabel_(new QLabel(errorRow_))
{
    setObjectName(QStringLiteral("library.playlist.editBar"));
    // Filling with the Window role paints an opaque background behind the bar.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFont(LibraryStyle::caption());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(0);

    auto* pending = new QHBoxLayout(pendingRow_);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->setSpacing(8);
    auto* spinner = new ProgressView(ProgressView::Size::small, pendingRow_);
    spinner->setObjectName(QStringLiteral("library.playlist.editBar.progress"));
    spinner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pending->addWidget(spinner, 0, Qt::AlignVCenter);
    pendingLabel_->setObjectName(QStringLiteral("library.playlist.editBar.pending"));
    pendingLabel_->setTextFormat(Qt::PlainText);
    pending->addWidget(pendingLabel_, 0, Qt::AlignVCenter);
    pending->addStretch(1);
    layout->addWidget(pendingRow_);

    auto* error = new QHBoxLayout(errorRow_);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(8);
    auto* symbol = new QLabel(errorRow_);
    // The symbol's side is the caption font's height, so it matches the text beside it.
    const int side = QFontMetrics(font()).height();
    symbol->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle")).pixmap(side, side));
    SymbolIcon::tag(*symbol, QStringLiteral("exclamationmark.triangle"));
    LibraryStyle::makeSecondary(*symbol);
    error->addWidget(symbol, 0, Qt::AlignVCenter);
    errorLabel_->setObjectName(QStringLiteral("library.playlist.editBar.error"));
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    // A long error wraps to at most two lines; the tooltip set in refresh() is made from the whole
    // error.
    errorLabel_->setMaximumHeight(2 * QFontMetrics(font()).lineSpacing());
    error->addWidget(errorLabel_, 1, Qt::AlignVCenter);
    auto* retry = new QPushButton(tr("Retry"), errorRow_);
    retry->setObjectName(QStringLiteral("library.playlist.editBar.retry"));
    auto* dismiss = new QPushButton(tr("Dismiss"), errorRow_);
    dismiss->setObjectName(QStringLiteral("library.playlist.editBar.dismiss"));
    error->addWidget(retry, 0, Qt::AlignVCenter);
    error->addWidget(dismiss, 0, Qt::AlignVCenter);
    layout->addWidget(errorRow_);

    // Each button reads editor_ when clicked, so it acts on the editor followed at that moment and
    // does nothing without one; the local copy holds the editor through the call.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (const auto editor = editor_)
            editor->retry();
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        if (const auto editor = editor_)
            editor->dismissError();
    });
    refresh();
}

void PlaylistEditBar::setEditor(std::shared_ptr<PlaylistEditor> editor)
{
    // The old editor's connections go before the swap, so its signals stop refreshing the bar.
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    editor_ = std::move(editor);
    if (editor_) {
        connections_ << connect(editor_.get(), &PlaylistEditor::pendingChanged, this, &PlaylistEditBar::refresh);
        connections_ << connect(editor_.get(), &PlaylistEditor::errorChanged, this, &PlaylistEditBar::refresh);
    }
    // Runs with a null editor too, which hides both rows and the bar.
    refresh();
}

QString PlaylistEditBar::pendingText() const
{
    // isVisibleTo(this) ignores whether the bar itself is shown, so the text is reported as long
    // as this row would show.
    return pendingRow_->isVisibleTo(this) ? pendingLabel_->text() : QString();
}

QString PlaylistEditBar::errorText() const
{
    return errorRow_->isVisibleTo(this) ? errorLabel_->text() : QString();
}

void PlaylistEditBar::refresh()
{
    const auto pending = editor_ ? editor_->pending() : std::nullopt;
    const auto error = editor_ ? editor_->error() : std::nullopt;
    pendingLabel_->setText(pending ? pending->text() : QString());
    errorLabel_->setText(error.value_or(QString()));
    errorLabel_->setToolTip(PlainMarkup::from(error.value_or(QString())));
    pendingRow_->setVisible(pending.has_value());
    // An error shows only with nothing pending: with both set only the pending row shows, and with
    // neither the whole bar hides.
    errorRow_->setVisible(!pending && error.has_value());
    setVisible(pending.has_value() || error.has_value());
}

} // namespace Tavlen
