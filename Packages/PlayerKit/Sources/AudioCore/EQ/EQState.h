// What the user has set on the equalizer: on or off, a preamp and ten band gains, all in dB.
// Invariant, restored by every way of building or changing a state: the preamp and each of
// exactly ten gains lie within -12...12 dB and are never NaN.
//
// Stored as JSON with the keys "isEnabled", "preamp" and "gains"; each may be missing when read.
#pragma once

#include <QList>

class QJsonObject;

namespace AudioCore {

struct EQPreset;

class EQState {
public:
    static constexpr int bandCount = 10;
    struct Range {
        float lower;
        float upper;
    };
    static constexpr Range gainRange{-12.0f, 12.0f};
    static const EQState& flat();

    // NaN becomes 0; anything else is limited to the gain range.
    static float clamped(float decibels);
    // The first ten gains, each clamped, padded with zeros to ten.
    static QList<float> normalized(QList<float> gains);

    EQState() : EQState(true, 0, {}) {}
    EQState(bool isEnabled, float preamp, QList<float> gains);

    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    float preamp() const { return preamp_; }
    void setPreamp(float decibels) { preamp_ = clamped(decibels); }
    const QList<float>& gains() const { return gains_; }
    void setGains(QList<float> gains) { gains_ = normalized(std::move(gains)); }

    // A band outside 0 ..< bandCount reads 0 and ignores writes.
    float band(int index) const;
    void setBand(int index, float decibels);

    // The same isEnabled with the preset's preamp and gains.
    EQState applying(const EQPreset& preset) const;

    QJsonObject toJson() const;
    // Throws EQDecodeError for a key of the wrong type; a missing or null key takes its default.
    static EQState fromJson(const QJsonObject& json);

    bool operator==(const EQState&) const = default;

private:
    bool isEnabled_;
    float preamp_;
    QList<float> gains_;
};

} // namespace AudioCore
