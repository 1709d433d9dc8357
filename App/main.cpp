// The entry of the player: the allocator's terms, the platform choice, the application object
// (named, and with "Super" for Qt's "Meta" in the shortcuts menus show), the single-instance
// hand-over (a second launch hands its files to the running one and exits 0, or exits 1 when the
// running one does not take them in time), then the application's services
// (every engine, backend and model, the player model last), the app delegate over them, its launch,
// the files of this launch's own arguments (the same path as handed-over files), and the event
// loop. Qt's quit on the last window closed is off: only the quit controller ends the loop, which
// closing the main window asks, as Ctrl+Q does.
// From the start of terminating to the end of the process the exit watchdog bounds the time:
// a thread that never lets its join return is left behind, and the process ends all the same.
#include "System/AllocatorPolicy.h"
#include "Shell/AppDelegate.h"
#include "Shell/AppServices.h"
#include "Shell/ExitWatchdog.h"
#include "Shell/QuitController.h"
#include "Shell/SingleInstance.h"
#include "Shell/TavlenApp.h"
#include "System/SuperKeyName.h"
#include "Widgets/ModalFocusKeeper.h"

#include "Support/Logging.h"
#include "Support/SystemClock.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
    Tavlen::AllocatorPolicy::apply();
    // Before the application object: it is destroyed after it, and Qt's teardown joins the global
    // thread pool.
    Tavlen::ExitWatchdog exitWatchdog;
    Support::applyDefaultLogRules();
    Tavlen::TavlenApp::choosePlatform(argc, argv);
    QApplication application(argc, argv);
    Tavlen::TavlenApp::describe(application);
    Tavlen::SuperKeyName::install(application);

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
    // A modal dialog keeps the keyboard while it is up, also where no window manager sees to it.
    const Tavlen::ModalFocusKeeper modalFocus;
    Tavlen::AppServices services;
    Tavlen::AppDelegate delegate(Tavlen::AppDelegate::Services::of(services));
    delegate.quitController().watchSignals();
    QObject::connect(&delegate.quitController(), &Tavlen::QuitController::terminating, &delegate,
                     [&exitWatchdog] { exitWatchdog.arm(0); });
    QObject::connect(&instance, &Tavlen::SingleInstance::filesReceived, &delegate, [&delegate](const QStringList& received) {
        if (received.isEmpty())
            delegate.reopen();
        else
            delegate.open(received);
    });
    delegate.launch();
    if (!files.isEmpty())
        delegate.open(files);
    const int status = application.exec();
    // Armed already when the quit controller ended the loop; otherwise from here.
    exitWatchdog.arm(status);
    return status;
}
