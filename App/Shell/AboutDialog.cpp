/*
 * Builds the About box and hands out a single shared instance of it. The constructor stacks the
 * icon, the enlarged bold name, an optional version line, the one-line summary and a centred Close
 * button. present keeps the open box in a function-local QPointer. Because the box deletes itself
 * on close, that pointer returns to null and the next request builds a fresh box.
 */
#include "AboutDialog.h"

#include "Widgets/DialogFit.h"
#include "Widgets/DialogOwner.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The icon is bundled in this static library: its resource initialiser is pulled in by name, at
// global scope as Q_INIT_RESOURCE requires.
static void initAppIcon()
{
    Q_INIT_RESOURCE(AppIcon);
}

namespace Tavlen {

namespace {

QIcon aboutIcon()
{
    // The resource must be registered before the ":/app/…" path is looked up, or the fallback icon
    // would load empty.
    initAppIcon();
    // A theme icon with this name wins; the bundled SVG is used only when the theme has none.
    return QIcon::fromTheme(QStringLiteral("co.quorbel.tavlen"), QIcon(QStringLiteral(":/app/co.quorbel.tavlen.svg")));
}

QLabel* aboutLine(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps a version string shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

AboutDialog::AboutDialog(const QString& version, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(tr("About Tavlen"));
    // Deleting on close is what lets present's QPointer go null, so a closed box is never reused.
    setAttribute(Qt::WA_DeleteOnClose);
    DialogFit::fitTitle(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(6);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("about.icon"));
    icon->setPixmap(aboutIcon().pixmap(iconSide, iconSide));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    layout->addSpacing(6);

    auto* name = aboutLine(QStringLiteral("Tavlen"), "about.name", this);
    QFont nameFont = name->font();
    // The name is drawn at 1.6 times the inherited size, so a 10 pt font becomes 16 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    layout->addWidget(name);
    if (!version.isEmpty())
        layout->addWidget(aboutLine(tr("Version %1").arg(version), "about.version", this));
    layout->addSpacing(6);
    layout->addWidget(aboutLine(tr("A music player with classic skins"), "about.summary", this));
    layout->addSpacing(12);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("about.buttons"));
    buttons->setCenterButtons(true);
    // The Close button has the reject role, so it takes the same path as Escape.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

AboutDialog* AboutDialog::present(const QString& version, const std::function<void(QWidget& box)>& created)
{
    // A static pointer lives across calls; the instance is shared by the whole application.
    static QPointer<AboutDialog> open;
    if (!open) {
        // `version` is read only here, so a later call with another version brings the existing
        // box forward unchanged.
        open = new AboutDialog(version, DialogOwner::active().window);
        // `created` runs once per new box, before show, so it can place the box before it first
        // appears.
        if (created)
            created(*open);
    }
    // show must come before raise and activateWindow; for a box that is already open, these calls
    // only bring it forward.
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

} // namespace Tavlen
