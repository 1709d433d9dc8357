// The main of every test executable: an offscreen QGuiApplication so code that draws, uses
// fonts or runs an event loop works headless, application folders below a temporary root, and
// the application's one-line log handler and log filter (info and above; QT_LOGGING_RULES switches
// debug lines on).
// Built with TAVLEN_TEST_WIDGETS (tavlen_add_tests(<Module> WIDGETS)) it makes a QApplication
// instead, for the tests of code that builds widgets.
#include "Support/AppPaths.h"
#include "Support/Logging.h"

#ifdef TAVLEN_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleMock(&argc, argv);
#ifdef TAVLEN_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    Support::applyDefaultLogRules();
    QTemporaryDir root;
    Support::AppPaths::overrideRoot(root.path());
    return RUN_ALL_TESTS();
}
