// skintool: the developer's command line over the skin engine.
//
//   skintool corpus <dir> --out <dir> …            run the engine over a corpus
//   skintool corpus-report <results.jsonl> …        summarise a run with its quality gate
//   skintool [options] <skin.wsz | folder>          open, render and compare skins
//
// The tool runs headless: the offscreen platform is forced before the application object is
// built (a generated text sheet draws with a font, so a QGuiApplication is needed). Qt sees only
// the program's name, so its own options ("-platform", "-reverse", …) cannot swallow a word.
#include "Console.h"
#include "CorpusCommand.h"
#include "ReportCommand.h"
#include "SkinCommand.h"
#include "SkinKit/Tooling/CorpusOptions.h"
#include "SkinKit/Tooling/CorpusReportOptions.h"
#include "SkinKit/Tooling/SkintoolOptions.h"
#include "Support/Logging.h"

#include <QGuiApplication>
#include <QStringList>
#include <variant>

namespace {

int dispatch(const QStringList& words)
{
    using namespace SkinKit;
    const QString first = words.value(0);
    if (first == QLatin1String("corpus")) {
        const auto parsed = CorpusOptions::parse(words.mid(1));
        if (const auto* error = std::get_if<CorpusOptions::UsageError>(&parsed))
            return Skintool::usageError(error->description, CorpusOptions::usage());
        return Skintool::runCorpus(std::get<CorpusOptions>(parsed));
    }
    if (first == QLatin1String("corpus-report")) {
        const auto parsed = CorpusReportOptions::parse(words.mid(1));
        if (const auto* error = std::get_if<CorpusOptions::UsageError>(&parsed))
            return Skintool::usageError(error->description, CorpusReportOptions::usage());
        return Skintool::runReport(std::get<CorpusReportOptions>(parsed));
    }
    const auto parsed = SkintoolOptions::parse(words);
    if (const auto* error = std::get_if<SkintoolOptions::UsageError>(&parsed))
        return Skintool::usageError(error->description, SkintoolOptions::usage());
    return Skintool::runSkin(std::get<SkintoolOptions>(parsed));
}

} // namespace

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    static char fallbackName[] = "skintool";
    char* qtArgv[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    return dispatch(words);
}
