/*
 * Builds one checkable button per source in an exclusive group, keyed by the source's integer
 * value, and tracks the shown source in source_. setSource() only checks a button; user clicks
 * arrive through idClicked, which emits sourceChosen for a new source.
 */
#include "SkinsSourcePicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace Tavlen {

SkinsSourcePicker::SkinsSourcePicker(SkinsSource source, QWidget* parent)
    : QWidget(parent), source_(source), group_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("skins.source"));
    setAccessibleName(QStringLiteral("Source"));
    group_->setExclusive(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (SkinsSource each : allSkinsSources) {
        auto* button = new QToolButton(this);
        button->setText(title(each));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setObjectName(QStringLiteral("skins.source.") + rawValue(each));
        group_->addButton(button, static_cast<int>(each));
        layout->addWidget(button);
    }
    setSource(source);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        const auto chosen = static_cast<SkinsSource>(id);
        // A click on the button already shown emits nothing, so listeners see only changes.
        if (chosen == source_)
            return;
        source_ = chosen;
        Q_EMIT sourceChosen(chosen);
    });
}

void SkinsSourcePicker::setSource(SkinsSource source)
{
    source_ = source;
    // A source with no button leaves the checked button as it was, while source_ still changes.
    if (QAbstractButton* button = group_->button(static_cast<int>(source)))
        button->setChecked(true);
}

QToolButton* SkinsSourcePicker::button(SkinsSource source) const
{
    return qobject_cast<QToolButton*>(group_->button(static_cast<int>(source)));
}

} // namespace Tavlen
