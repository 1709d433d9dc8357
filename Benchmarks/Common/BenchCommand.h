// A job a benchmark program does instead of running its benchmarks, chosen by its first argument:
// `Bench<Module> FLAG ARGUMENT` (BenchQuickLook writes its typical skin this way for
// thumbnailer-process.sh). A program declares one as a static object in its own sources; the
// shared main looks it up once the application object exists.
#pragma once

class QString;

class BenchCommand {
public:
    // `run` gets the one argument after the flag and answers the program's exit code.
    using Job = int (*)(const QString& argument);

    BenchCommand(const char* flag, Job run);
    BenchCommand(const BenchCommand&) = delete;
    BenchCommand& operator=(const BenchCommand&) = delete;

    // The command whose flag is argv[1] when exactly one argument follows it; null otherwise.
    static const BenchCommand* named(int argc, char** argv);

    int run(const QString& argument) const { return run_(argument); }

private:
    const char* flag_;
    Job run_;
};
