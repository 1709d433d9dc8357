// Points this test process at the private Secret Service that secret-service.sh started (CTest's
// fixture MusicAssistantKit.SecretService.start), or at its bare bus for the error path, by
// setting DBUS_SESSION_BUS_ADDRESS before the process's first libsecret call. libsecret keeps its
// bus for the life of the process, so the first choice holds; a case that needs the other bus
// runs in a child process (runInChild). The user's own session bus is never used.
#pragma once

#include <QString>

#include <optional>

class SecretServiceSession {
public:
    enum class Bus { keyring, bare };

    // Sets the bus for this process. Returns why the Secret Service cases cannot run here
    // ("Secret Service tests skipped: …"), or nothing when `bus` is in use.
    static std::optional<QString> use(Bus bus);

    // Whether this process already uses the other bus than `bus`.
    static bool usesOtherBus(Bus bus);

    // Runs the one case `testName` ("Suite.Case") of this executable in a child process; true
    // when it passed. `output` receives what the child printed.
    static bool runInChild(const QString& testName, QString& output);

    // Whether a missing Secret Service fails the case instead of skipping it (CI=true).
    static bool required();
};

// In a fixture's SetUp: skips the case with the reason, or fails it under CI=true.
#define SECRET_SERVICE_USE_OR_SKIP(bus)                                                    \
    do {                                                                                   \
        if (const std::optional<QString> reason = SecretServiceSession::use(bus)) {        \
            if (SecretServiceSession::required())                                          \
                FAIL() << reason->toStdString() << " (CI=true: these cases may not skip)"; \
            GTEST_SKIP() << reason->toStdString();                                         \
        }                                                                                  \
    } while (false)
