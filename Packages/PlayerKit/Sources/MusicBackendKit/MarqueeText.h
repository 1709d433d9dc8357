// The texts of the main window's scrolling title: the line for what is playing and the short
// messages shown while the volume, balance, position or equalizer sliders are dragged.
//
// Callers pass finite values within their sliders' ranges; anything else still gives a finite
// text: NaN counts as 0, infinities and values beyond the 64-bit range are clamped.
#pragma once

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct NowPlaying;

namespace MarqueeText {

// "Tavlen": nothing is loaded.
QString idle();
// "Buffering…" (with U+2026).
QString buffering();

// "artist - title", or the title alone when the artist is absent or empty.
QString name(const std::optional<QString>& artist, const QString& title);
// Minutes and two-digit seconds of whole seconds ("3:05"; 3600 s reads "60:00").
QString time(double seconds);
// "3. A - B (3:05)": the number when given, the time when the duration is above 0.
QString track(const std::optional<QString>& artist, const QString& title,
              std::optional<double> duration, std::optional<qint64> number);
// idle() without a title, buffering() while loading an item, else the track line.
QString display(const NowPlaying& nowPlaying, std::optional<qint64> number);
// "Volume: 50%".
QString volume(float volume);
// "Balance: Center", "Balance: 25% Left", "Balance: 100% Right".
QString balance(float balance);
// "Seek to: 1:40/3:20 (50%)".
QString seek(double fraction, double duration);
// "EQ: 1KHZ +3 DB", "EQ: Preamp -1.5 DB"; an absent band is the preamplifier.
QString equalizer(std::optional<qint64> bandHz, float gain);

} // namespace MarqueeText
} // namespace MusicBackendKit
