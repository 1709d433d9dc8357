// A named set of equalizer gains, the eighteen built-in presets, and the conversion between the
// classic equalizer's slider values (1 ... 64, 33 is 0 dB) and dB. The two conversions are exact
// inverses on the slider values; both compute in 32-bit floating point.
//
// Stored as JSON with the keys "name", "preamp" and "gains", all required when read; a decoded
// preset keeps its values as they are (not clamped, any number of gains).
#pragma once

#include <QList>
#include <QString>

class QJsonObject;

namespace AudioCore {

struct EQPreset {
    QString name;
    float preamp = 0;
    QList<float> gains;

    EQPreset() = default;
    // The preamp clamped and the gains normalized as in EQState.
    EQPreset(QString name, float preamp, QList<float> gains);

    const QString& id() const { return name; }

    static float decibels(int winampValue);
    static int winampValue(float decibels);
    static const QList<EQPreset>& builtIn();

    QJsonObject toJson() const;
    // Throws EQDecodeError.
    static EQPreset fromJson(const QJsonObject& json);

    bool operator==(const EQPreset&) const = default;
};

} // namespace AudioCore
