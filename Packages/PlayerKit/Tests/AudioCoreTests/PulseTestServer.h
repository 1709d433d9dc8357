// A PulseAudio server for the tests: the one CI starts (TAVLEN_TEST_PULSE_SERVER), else one
// started here with a private runtime folder and autospawn off, never the developer's own.
// Either has the null sinks "tavlen_a" (48000 Hz) and "tavlen_b" (44100 Hz).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QTemporaryDir;

namespace AudioCoreTests {

class PulseTestServer {
public:
    static PulseTestServer& shared();
    ~PulseTestServer();

    bool isAvailable() const { return !address_.isEmpty(); }
    const QString& failure() const { return failure_; }
    const QByteArray& address() const { return address_; }
    static bool isRequired() { return qgetenv("TAVLEN_REQUIRE_PULSE") == "1"; }

    // Runs pactl against the server; its standard output, or nothing when it failed.
    std::optional<QString> pactl(const QStringList& arguments) const;
    std::optional<quint32> sinkIndex(const QString& name) const;
    // The sink's current rate as the server lists it (it may switch rates while idle).
    std::optional<double> sinkRate(const QString& name) const;
    // The sink index this process's sink inputs play on (the first one listed). Other test
    // processes may play on the same server at the same time: their inputs are not counted.
    std::optional<quint32> sinkOfOwnInput() const;

private:
    PulseTestServer();
    void startOwn();

    QByteArray address_;
    QString failure_;
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QProcess> process_;
};

// Real waits for a real server, bounded; pumps the event loop meanwhile.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

} // namespace AudioCoreTests

#define TAVLEN_REQUIRE_PULSE_SERVER(server)                                                         \
    do {                                                                                            \
        if (!(server).isAvailable()) {                                                              \
            if (AudioCoreTests::PulseTestServer::isRequired())                                      \
                FAIL() << "no PulseAudio server could be started: " << (server).failure().toStdString(); \
            GTEST_SKIP() << "no PulseAudio server could be started: " << (server).failure().toStdString(); \
        }                                                                                           \
    } while (false)
