// The main of every test executable: an offscreen QGuiApplication so code that draws, uses
// fonts or runs an event loop works headless, application folders below a temporary root, and
// the application's log filter (info and above; QT_LOGGING_RULES switches debug lines on).
#include "Support/AppPaths.h"
#include "Support/Logging.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    Support::applyDefaultLogRules();
    QTemporaryDir root;
    Support::AppPaths::overrideRoot(root.path());
    return RUN_ALL_TESTS();
}
