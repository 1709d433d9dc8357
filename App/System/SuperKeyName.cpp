#include "System/SuperKeyName.h"

#include <QByteArrayView>
#include <QCoreApplication>

namespace Tavlen {

SuperKeyName::SuperKeyName(QObject* parent) : QTranslator(parent)
{
}

void SuperKeyName::install(QCoreApplication& application)
{
    application.installTranslator(new SuperKeyName(&application));
}

QString SuperKeyName::translate(const char* context, const char* sourceText, const char*, int) const
{
    // QKeySequence asks for its modifier names in the context "QShortcut".
    if (QByteArrayView(context) == "QShortcut" && QByteArrayView(sourceText) == "Meta")
        return QStringLiteral("Super");
    return QString();
}

} // namespace Tavlen
