// The questions the engine asks a PulseAudio server, each answered within the connection's
// bounded wait: the default sink, a sink's facts, a card's active profile, a module's name.
// Not for the mainloop thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace AudioCore {

class PulseConnection;

struct SinkFacts {
    quint32 index = 0;
    QByteArray name;
    QString description;
    quint32 sampleRate = 0;
    quint64 latencyMicros = 0; // current
    quint64 configuredLatencyMicros = 0;
    quint32 card = 0xffffffffu;
    quint32 ownerModule = 0xffffffffu;
    QString activePort;
    QString bus;
    bool isHardware = false;
};

namespace PulseQueries {

std::optional<QByteArray> defaultSinkName(PulseConnection& connection);
std::optional<SinkFacts> sinkByIndex(PulseConnection& connection, quint32 index);
std::optional<SinkFacts> sinkByName(PulseConnection& connection, const QByteArray& name);
QString activeProfileOfCard(PulseConnection& connection, quint32 card);
QString moduleName(PulseConnection& connection, quint32 module);

} // namespace PulseQueries

} // namespace AudioCore
