/*
 * Loads the defaults file once, deciding whether this run may write it, and saves changes later on
 * a writer thread. keep() stores the newest map under waitingMutex_, and only the first change
 * since the last write arms the delay timer on the store's thread. The timer posts writeWaiting()
 * to writer_, which takes the waiting map under fileMutex_ and writes it atomically. flush() and
 * the destructor call writeWaiting() directly.
 */
#include "Support/JsonFileDefaults.h"
#include "Support/AppPaths.h"
#include "Support/AsideFile.h"
#include "Support/AtomicFile.h"
#include "Support/ControlCharacters.h"
#include "Support/DefaultsCodec.h"
#include "Support/Logging.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>

namespace Support {

TAVLEN_LOGGING_CATEGORY(lcDefaults, "Defaults")

QString JsonFileDefaults::standardPath()
{
    return AppPaths::configFolder() + QStringLiteral("/defaults.json");
}

// Delegates so that load() runs before the Defaults base is built with its values.
JsonFileDefaults::JsonFileDefaults(const QString& path, Sleeper& sleeper, QObject* parent)
    : JsonFileDefaults(path, load(path), sleeper, parent)
{
}

JsonFileDefaults::JsonFileDefaults(const QString& path, Loaded loaded, Sleeper& sleeper, QObject* parent)
    : Defaults(std::move(loaded.values), parent), path_(path), writable_(loaded.writable), sleeper_(sleeper)
{
}

JsonFileDefaults::~JsonFileDefaults()
{
    flush();
}

JsonFileDefaults::Loaded JsonFileDefaults::load(const QString& path)
{
    QFile file(path);
    // No file yet: the store starts empty and writable, and the first write creates the file.
    if (!file.exists())
        return {{}, true};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDefaults).noquote()
            << QStringLiteral("defaults file %1 cannot be read (%2); settings are not saved this run")
                   .arg(path, file.errorString());
        return {{}, false};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QStringList unreadableKeys;
    if (auto values = DefaultsCodec::decode(bytes, &unreadableKeys)) {
        for (const QString& key : std::as_const(unreadableKeys))
            qCWarning(lcDefaults).noquote()
                << QStringLiteral("defaults key %1 cannot be read; it reads as absent and is left out of the next save")
                       .arg(replacingControlCharacters(key));
        // Unreadable keys are absent from these values, so the next write leaves them out.
        return {*values, true};
    }

    if (const std::optional<QString> aside = AsideFile::moveAside(path)) {
        qCWarning(lcDefaults).noquote()
            << QStringLiteral("damaged defaults file moved aside to %1; starting with empty settings")
                   .arg(*aside);
        // The path is free again, so writing stays allowed.
        return {{}, true};
    }
    qCWarning(lcDefaults).noquote()
        << QStringLiteral("damaged defaults file %1 could not be moved aside; settings are not saved this run")
               .arg(path);
    return {{}, false};
}

void JsonFileDefaults::keep(const QVariantMap& values)
{
    if (!writable_)
        return;
    {
        QMutexLocker lock(&waitingMutex_);
        waiting_ = values;
        // A write already timed or queued reads waiting_ only when it runs, so this change joins
        // it.
        if (writeStarted_)
            return;
        writeStarted_ = true;
    }
    // The timer belongs to the store's thread; calls from other threads queue its start there.
    if (QThread::currentThread() == thread())
        startWriteDelay();
    else
        QMetaObject::invokeMethod(this, [this] { startWriteDelay(); }, Qt::QueuedConnection);
}

void JsonFileDefaults::startWriteDelay()
{
    writeDelayTimer_.start(sleeper_, writeDelay, [this] { writer_.post([this] { writeWaiting(); }); });
}

void JsonFileDefaults::flush()
{
    // The timer would find nothing to write; on the store's thread it is stopped, not left to run
    // into a loop that may have ended.
    if (QThread::currentThread() == thread())
        writeDelayTimer_.cancel();
    writeWaiting();
}

void JsonFileDefaults::writeWaiting()
{
    // Taking the map inside fileMutex_ keeps writes in the order their maps were taken, so an
    // older map never lands after a newer one.
    QMutexLocker file(&fileMutex_);
    std::optional<QVariantMap> values;
    {
        QMutexLocker lock(&waitingMutex_);
        // Leaves waiting_ empty, so a later call with nothing new returns early, and lets the next
        // keep() arm the timer again.
        values.swap(waiting_);
        writeStarted_ = false;
    }
    if (!values)
        return;
    try {
        AtomicFile::write(path_, DefaultsCodec::encode(*values));
    } catch (const AtomicFileError& error) {
        qCWarning(lcDefaults).noquote() << "settings not saved:" << error.description();
    }
}

} // namespace Support
