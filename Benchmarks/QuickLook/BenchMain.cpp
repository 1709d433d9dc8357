// The main of BenchQuickLook: an offscreen QGuiApplication (skin parsing may draw text), then
// every registered benchmark. `BenchQuickLook --write-typical-skin PATH` only writes the typical
// skin the benchmarks use, for thumbnailer-process.sh.
#include "TypicalSkin.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <cstring>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-typical-skin") == 0)
        return TypicalSkin::write(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
