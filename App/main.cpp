// The entry of the player: the platform choice, the application object, the single-instance
// hand-over (a second launch hands its files to the running one and exits 0, or exits 1 when
// the running one does not take them in time), then the app
// delegate, its launch, the files of this launch's own arguments (the same path as handed-over
// files), and the event loop. Closing every window does not quit; only the quit controller does.
#include "AppDelegate.h"
#include "PlayerModel.h"
#include "QuitController.h"
#include "SingleInstance.h"
#include "TavlenApp.h"

#include "Support/Logging.h"
#include "Support/SystemClock.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    Support::applyDefaultLogRules();
    Tavlen::TavlenApp::choosePlatform(argc, argv);
    QApplication application(argc, argv);
    Tavlen::TavlenApp::describe(application);

    const QStringList files = Tavlen::SingleInstance::filesFromArguments(application.arguments(), QDir::currentPath());
    Tavlen::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                    Support::SystemClock::shared());
    switch (instance.handOverOrListen(files)) {
    case Tavlen::SingleInstance::Launch::handedOver:
        return 0;
    case Tavlen::SingleInstance::Launch::unanswered:
        return 1;
    case Tavlen::SingleInstance::Launch::instance:
        break;
    }

    QApplication::setQuitOnLastWindowClosed(false);
    Tavlen::AppDelegate delegate([] { return Tavlen::PlayerModel::makeStandard(); });
    delegate.quitController().watchSignals();
    QObject::connect(&instance, &Tavlen::SingleInstance::filesReceived, &delegate, [&delegate](const QStringList& received) {
        if (received.isEmpty())
            delegate.reopen();
        else
            delegate.open(received);
    });
    delegate.launch();
    if (!files.isEmpty())
        delegate.open(files);
    return application.exec();
}
