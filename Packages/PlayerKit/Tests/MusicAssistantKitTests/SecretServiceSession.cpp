/*
 * Chooses which private session bus, keyring or bare, this test process uses. It reads the bus
 * address from a state file in a build-configured directory and exports it as
 * DBUS_SESSION_BUS_ADDRESS. The first successful choice is kept for the life of the process: later
 * calls for the same bus succeed, and calls for the other bus return a skip reason. Cases that
 * need the other bus rerun this executable filtered to one case.
 */
#include "SecretServiceSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Set only by a successful use() and never cleared.
std::optional<SecretServiceSession::Bus> secretServiceChosenBus;

QString secretServiceStateFile(const QString& name)
{
    return QStringLiteral(MUSICASSISTANTKIT_SECRET_SERVICE_DIR) + u'/' + name;
}

// Returns the first line of the named state file, trimmed. Returns nothing when the file cannot be
// opened or that line is empty.
std::optional<QString> secretServiceReadLine(const QString& name)
{
    QFile file(secretServiceStateFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

} // namespace

std::optional<QString> SecretServiceSession::use(Bus bus)
{
    const QString prefix = QStringLiteral("Secret Service tests skipped: ");
    if (secretServiceChosenBus) {
        if (*secretServiceChosenBus != bus)
            return prefix + QStringLiteral("this process already uses the other bus");
        return std::nullopt;
    }
    // Text in an "unavailable" file takes precedence over any bus address.
    if (const std::optional<QString> reason = secretServiceReadLine(QStringLiteral("unavailable")))
        return prefix + *reason;
    const std::optional<QString> address =
        secretServiceReadLine(bus == Bus::keyring ? QStringLiteral("secrets-bus") : QStringLiteral("bare-bus"));
    if (!address)
        return prefix
               + QStringLiteral("the private Secret Service is not running (CTest's fixture "
                                "MusicAssistantKit.SecretService.start starts it)");
    // The bus is recorded as chosen only after its address has been exported.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address->toUtf8());
    secretServiceChosenBus = bus;
    return std::nullopt;
}

bool SecretServiceSession::usesOtherBus(Bus bus)
{
    return secretServiceChosenBus && *secretServiceChosenBus != bus;
}

bool SecretServiceSession::runInChild(const QString& testName, QString& output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    // Waits up to 60 s. A child that runs longer is killed and counts as failed, and output keeps
    // whatever it printed before that.
    const bool finished = child.waitForFinished(60000);
    output = QString::fromUtf8(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

bool SecretServiceSession::required()
{
    return qEnvironmentVariable("CI") == u"true";
}
