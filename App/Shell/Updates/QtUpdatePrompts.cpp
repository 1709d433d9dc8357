#include "QtUpdatePrompts.h"

#include <QMessageBox>
#include <QPushButton>

namespace Tavlen {

bool QtUpdatePrompts::offerUpdate(const QString& version, const QString& currentVersion)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Software Update"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("A new version of Tavlen is available."));
    box.setInformativeText(QStringLiteral("Tavlen %1 is available; you have %2.").arg(version, currentVersion));
    QPushButton* install = box.addButton(QStringLiteral("Install"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(install);
    box.exec();
    return box.clickedButton() == install;
}

void QtUpdatePrompts::tell(const QString& message, const QString& detail)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Software Update"));
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(detail);
    box.exec();
}

} // namespace Tavlen
