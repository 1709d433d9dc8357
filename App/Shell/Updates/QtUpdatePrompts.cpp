#include "QtUpdatePrompts.h"

#include "Widgets/DialogFit.h"
#include "Widgets/DialogOwner.h"
#include "Widgets/PlainMarkup.h"

#include <QMessageBox>
#include <QPushButton>

namespace Tavlen {

// The box's text format covers only its main text: the informative text is always read as markup
// when it looks like it, so the feed's version and a failure's detail go in their plain-text form.
// The box stands over the window whose command asked (DialogOwner), wide enough for its title.

bool QtUpdatePrompts::offerUpdate(const QString& version, const QString& currentVersion)
{
    QMessageBox box(DialogOwner::active().window);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Software Update"));
    DialogFit::fitTitle(box);
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("A new version of Tavlen is available."));
    box.setInformativeText(
        PlainMarkup::from(QStringLiteral("Tavlen %1 is available; you have %2.").arg(version, currentVersion)));
    QPushButton* install = box.addButton(QStringLiteral("Install"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(install);
    box.exec();
    return box.clickedButton() == install;
}

void QtUpdatePrompts::tell(const QString& message, const QString& detail)
{
    QMessageBox box(DialogOwner::active().window);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Software Update"));
    DialogFit::fitTitle(box);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(PlainMarkup::from(detail));
    box.exec();
}

} // namespace Tavlen
