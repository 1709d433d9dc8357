/*
 * Measures what a test's sound reaches on the sound server. The constructor loads a private null
 * sink through pactl and starts parec on that sink's monitor as a raw 16-bit stereo stream.
 * nextRms drops what was already buffered, reads exactly the bytes for the asked span and returns
 * their RMS. If any setup step fails, the monitor stays inert: isRecording is false and nextRms
 * gives nothing. The destructor stops the recorder first and then unloads the sink it loaded.
 */
#include "SoundMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cmath>
#include <cstring>

namespace TavlenEndToEnd {

namespace {

constexpr int soundMonitorRate = 44100;
// The rate is shared by the sink and parec, so frame sizes stay consistent when bytes are counted.
constexpr int soundMonitorFrameBytes = 4; // two channels of 16 bits

// Runs pactl and returns its trimmed output. It returns an empty string on a timeout, a crash or a
// nonzero exit.
QString soundMonitorRun(const QStringList& arguments)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return {};
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

} // namespace

SoundMonitor::SoundMonitor()
    : sinkName_(QStringLiteral("tavlen_e2e_%1").arg(QCoreApplication::applicationPid()))
{
    // load-module prints the new module's index. Empty or non-numeric output means the sink was
    // not made.
    bool numeric = false;
    const int module = soundMonitorRun({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                        QStringLiteral("sink_name=") + sinkName_,
                                        QStringLiteral("rate=%1").arg(soundMonitorRate)})
                           .toInt(&numeric);
    if (!numeric)
        return;
    module_ = module;
    recorder_ = std::make_unique<QProcess>();
    recorder_->start(QStringLiteral("parec"),
                     {QStringLiteral("--device=") + sinkName_ + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=2"),
                      QStringLiteral("--rate=%1").arg(soundMonitorRate), QStringLiteral("--latency-msec=20")});
    // A recorder that fails to start is dropped, so isRecording reports false.
    if (!recorder_->waitForStarted(10000))
        recorder_.reset();
}

SoundMonitor::~SoundMonitor()
{
    // The recorder is killed before its sink is unloaded.
    if (recorder_) {
        recorder_->kill();
        recorder_->waitForFinished(5000);
    }
    if (module_)
        soundMonitorRun({QStringLiteral("unload-module"), QString::number(*module_)});
}

bool SoundMonitor::isRecording() const
{
    return recorder_ && recorder_->state() == QProcess::Running;
}

QString SoundMonitor::sinkName() const
{
    return sinkName_;
}

std::optional<double> SoundMonitor::nextRms(int milliseconds)
{
    if (!isRecording())
        return std::nullopt;
    // Discards the backlog so the level covers only sound that arrives after this call.
    recorder_->readAllStandardOutput();
    // Whole frames times four bytes: for 500 ms this is 44100*500/1000 = 22050 frames, or 88200
    // bytes.
    const qint64 wanted = qint64(soundMonitorRate) * milliseconds / 1000 * soundMonitorFrameBytes;
    QByteArray samples;
    // The wait allows the span itself plus three seconds for parec to deliver it.
    const QDeadlineTimer deadline(milliseconds + 3000);
    while (samples.size() < wanted && !deadline.hasExpired()) {
        recorder_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        samples += recorder_->readAllStandardOutput();
    }
    if (samples.size() < wanted)
        return std::nullopt;
    double sum = 0;
    // Counts 16-bit samples with both channels interleaved: 88200 bytes give 44100 samples.
    const qint64 count = wanted / 2;
    for (qint64 i = 0; i < count; ++i) {
        qint16 value = 0;
        std::memcpy(&value, samples.constData() + i * 2, 2);
        // Full scale maps to ±1, so a full-scale sine comes out near 0.707.
        const double normalised = value / 32768.0;
        sum += normalised * normalised;
    }
    return std::sqrt(sum / double(count));
}

} // namespace TavlenEndToEnd
