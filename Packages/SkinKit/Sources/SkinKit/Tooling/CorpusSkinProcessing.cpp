// What the live corpus run does with one archive: open it with the default limits, parse it,
// render the main window once (the image is dropped at once; only the time counts), and check
// the ten sprites that decide whether the main window came from the skin itself. Every failure
// of the skin engine is a SkinError and becomes the outcome; nothing else is caught, because a
// crash, a hang or runaway memory is the watchdog's and the resume's business.
#include "SkinKit/Tooling/CorpusRunner.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"

#include <chrono>
#include <unistd.h>

namespace SkinKit {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// True when every required sprite lies wholly inside a sheet the archive supplied; stops at the
// first that does not resolve, lies on a generated sheet or passes its sheet's edge.
bool mainWindowComplete(const Skin& skin)
{
    for (const QString& name : CorpusRunner::requiredSprites()) {
        const std::optional<Skin::Resolved> resolved = skin.resolve(name);
        if (!resolved || skin.generatedSheets().contains(resolved->sheet) || !skin.spriteFits(name))
            return false;
    }
    return true;
}

} // namespace

const QStringList& CorpusRunner::requiredSprites()
{
    static const QStringList names {
        QStringLiteral("MAIN_WINDOW_BACKGROUND"),
        QStringLiteral("MAIN_TITLE_BAR"),
        QStringLiteral("MAIN_PLAY_BUTTON"),
        QStringLiteral("MAIN_STEREO"),
        QStringLiteral("DIGIT_0"),
        QStringLiteral("MAIN_PLAYING_INDICATOR"),
        QStringLiteral("MAIN_POSITION_SLIDER_BACKGROUND"),
        QStringLiteral("MAIN_SHUFFLE_BUTTON"),
        QStringLiteral("MAIN_VOLUME_BACKGROUND"),
        QStringLiteral("MAIN_BALANCE_BACKGROUND"),
    };
    return names;
}

CorpusOutcome CorpusRunner::processSkin(const QString& archivePath)
{
    CorpusOutcome outcome;
    const Clock::time_point start = Clock::now();
    try {
        SkinArchive archive(archivePath, SkinArchive::Limits::defaults());
        outcome.entries = archive.files().size();
        const Skin skin = SkinParser::parse(std::move(archive));
        outcome.parseMs = millisecondsSince(start);
        outcome.warnings = skin.warnings();
        outcome.fallbacks = skin.fallbacks();
        outcome.status = skin.warnings().isEmpty() ? QStringLiteral("ok") : QStringLiteral("partial");

        const Clock::time_point renderStart = Clock::now();
        (void)MainWindowRenderer::render(skin, MainWindowState::webampScreenshot(), 1, false);
        outcome.renderMs = millisecondsSince(renderStart);
        outcome.mainWindowComplete = mainWindowComplete(skin);
    } catch (const SkinError& error) {
        outcome.parseMs = millisecondsSince(start);
        outcome.renderMs.reset();
        outcome.mainWindowComplete.reset();
        outcome.warnings.clear();
        outcome.fallbacks.clear();
        switch (error.kind) {
        case SkinError::Kind::modernSkin:
            outcome.status = QStringLiteral("modern");
            break;
        case SkinError::Kind::noBitmaps:
        case SkinError::Kind::unreadableArchive:
            outcome.status = QStringLiteral("failed");
            outcome.error = error.description();
            break;
        }
    }
    return outcome;
}

CorpusRunner::Hooks CorpusRunner::Hooks::live()
{
    return {
        &CorpusRunner::processSkin,
        &ProcessFootprint::mebibytes,
        [](int status) { ::_exit(status); },
    };
}

} // namespace SkinKit
