/*
 * Shows the playlists model's current message in a bar that hides itself when there is none.
 * setModel swaps the single messageChanged connection and redraws at once. refresh() is the only
 * place that sets the text, tooltip and visibility, and it runs at construction, on each model
 * swap and on each reported message change. Dismiss only forwards to the model; the bar changes
 * again only when the model reports messageChanged.
 */
#include "PlaylistMessageBar.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/PlainMarkup.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/PlaylistsModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Tavlen {

PlaylistMessageBar::PlaylistMessageBar(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), dismiss_(new QToolButton(this))
{
    setObjectName(QStringLiteral("library.playlists.message"));
    // An auto-filled Window background keeps the bar opaque against the list above it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);

    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("library.playlists.message.symbol"));
    // The symbol is sized to the caption font's line height so it matches the message text.
    const int side = QFontMetrics(LibraryStyle::caption()).height();
    symbol->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle")).pixmap(side, side));
    SymbolIcon::tag(*symbol, QStringLiteral("exclamationmark.triangle"));
    LibraryStyle::makeSecondary(*symbol);
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    text_->setObjectName(QStringLiteral("library.playlists.message.text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(LibraryStyle::caption());
    // Capping the height at two line spacings limits the wrapped message to two visible lines;
    // longer text is cut off.
    text_->setMaximumHeight(2 * QFontMetrics(text_->font()).lineSpacing());
    layout->addWidget(text_, 1, Qt::AlignVCenter);

    dismiss_->setObjectName(QStringLiteral("library.playlists.message.dismiss"));
    dismiss_->setIcon(SymbolIcon::icon(QStringLiteral("xmark")));
    SymbolIcon::tag(*dismiss_, QStringLiteral("xmark"));
    dismiss_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    dismiss_->setAutoRaise(true);
    dismiss_->setAccessibleName(tr("Dismiss"));
    dismiss_->setToolTip(tr("Dismiss"));
    layout->addWidget(dismiss_, 0, Qt::AlignVCenter);

    connect(dismiss_, &QToolButton::clicked, this, [this] {
        // Copying the shared pointer keeps the model alive for the call even if setModel replaces
        // it meanwhile.
        if (const auto model = model_)
            model->dismissMessage();
    });
    // With no model yet, this first refresh empties the text and hides the bar.
    refresh();
}

void PlaylistMessageBar::setModel(std::shared_ptr<LibraryBrowser::PlaylistsModel> model)
{
    // The old connection is dropped first so a previous model no longer refreshes this bar;
    // disconnecting an empty connection does nothing.
    disconnect(connection_);
    model_ = std::move(model);
    if (model_)
        connection_ = connect(model_.get(), &LibraryBrowser::PlaylistsModel::messageChanged, this,
                              &PlaylistMessageBar::refresh);
    refresh();
}

QString PlaylistMessageBar::message() const
{
    return text_->text();
}

void PlaylistMessageBar::refresh()
{
    const auto message = model_ ? model_->message() : std::nullopt;
    text_->setText(message.value_or(QString()));
    text_->setToolTip(PlainMarkup::from(message.value_or(QString())));
    // Visibility follows whether a message exists, not whether it has text: an empty-string
    // message still shows the bar.
    setVisible(message.has_value());
}

} // namespace Tavlen
