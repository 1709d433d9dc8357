/*
 * Lays out one discovered server: its name over its host on the left, then a stretch, then the
 * button on the right. The button takes its title from the caller and runs the caller's `add` when
 * clicked.
 */
#include "Settings/DiscoveredServerRow.h"

#include "Widgets/LibraryStyle.h"
#include "Settings/SettingsSection.h"

#include "Support/ControlCharacters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

DiscoveredServerRow::DiscoveredServerRow(MusicAssistantKit::MusicAssistantDiscoveredServer offer, const QString& action,
                                         std::function<void()> add, QWidget* parent)
    : QWidget(parent), offer_(std::move(offer))
{
    setObjectName(QStringLiteral("discoveredServerRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* lines = new QVBoxLayout;
    name_ = SettingsSection::label(Support::shownOnOneLine(offer_.displayName()), this);
    name_->setObjectName(QStringLiteral("discoveredServerName"));
    // FullyEncoded gives the host in its encoded ASCII form rather than decoded Unicode.
    host_ = SettingsSection::label(offer_.url.host(QUrl::FullyEncoded), this);
    host_->setObjectName(QStringLiteral("discoveredServerHost"));
    LibraryStyle::makeSecondaryCaption(*host_);
    lines->addWidget(name_);
    lines->addWidget(host_);
    layout->addLayout(lines);
    layout->addStretch(1);
    button_ = new QPushButton(action, this);
    button_->setObjectName(QStringLiteral("ma.discovered.add"));
    layout->addWidget(button_, 0, Qt::AlignVCenter);
    // `add` is moved into the lambda and checked there, so an empty std::function makes the button
    // do nothing instead of throwing bad_function_call.
    connect(button_, &QPushButton::clicked, this, [add = std::move(add)] {
        if (add)
            add();
    });
}

} // namespace Tavlen
