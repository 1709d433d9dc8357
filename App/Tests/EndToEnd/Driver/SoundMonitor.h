// What reaches the sound server: a null sink private to one test (so no other test's sound gets
// in), which the player is pointed at as the session's default (PULSE_SINK), and a recorder of
// its monitor (parec) whose latest samples give an RMS level. The sink is unloaded at the end.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

namespace TavlenEndToEnd {

class SoundMonitor {
public:
    SoundMonitor();
    ~SoundMonitor();
    SoundMonitor(const SoundMonitor&) = delete;
    SoundMonitor& operator=(const SoundMonitor&) = delete;

    // Whether the sink was made and its monitor is being recorded.
    bool isRecording() const;
    QString sinkName() const;
    // The RMS (0...1 of full scale) of the next `milliseconds` of the monitor after everything
    // recorded so far; nothing when the recorder delivers too little within a bounded time.
    std::optional<double> nextRms(int milliseconds);

private:
    QString sinkName_;
    std::optional<int> module_;
    std::unique_ptr<QProcess> recorder_;
};

} // namespace TavlenEndToEnd
