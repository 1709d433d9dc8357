/*
 * Builds the corpus report from a run's records file. The records, the optional environment JSON
 * and the optional crash-log count are all read first, then CorpusReport::summarize combines them
 * with the sample and seed, and the summary goes to the JSON and markdown files through
 * AtomicFile. Each failing input stops the form through fail() before either file is written, with
 * one line on standard error and status 1.
 */
#include "ReportCommand.h"

#include "Console.h"
#include "SkinKit/Tooling/CorpusJson.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusReport.h"
#include "SkinKit/Tooling/CorpusReportOptions.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKit/Tooling/CorpusSummary.h"
#include "Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <optional>

namespace Skintool {

namespace {

// Prints why the form fails and gives its exit status.
int fail(const QString& message)
{
    printError(QStringLiteral("skintool: ") + message);
    return 1;
}

// Reads the whole file; on failure it fills why with the path and Qt's error text and answers
// none.
std::optional<QByteArray> readFile(const QString& path, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// Turns a JSON object of text values into a map, e.g. {"os": "linux"} gives os → linux. An
// unreadable file, bytes that do not parse, a non-object or any value that is not a text fails the
// whole read with a message naming the path.
std::optional<QMap<QString, QString>> readEnvironment(const QString& path, QString& why)
{
    const std::optional<QByteArray> bytes = readFile(path, why);
    if (!bytes)
        return std::nullopt;
    const std::optional<SkinKit::CorpusJson> json = SkinKit::CorpusJson::parse(*bytes);
    if (!json || json->kind() != SkinKit::CorpusJson::Kind::object) {
        why = QStringLiteral("%1 is not a JSON object").arg(path);
        return std::nullopt;
    }
    QMap<QString, QString> environment;
    // keys() and values() are walked in step, the i-th key naming the i-th value; QMap::insert
    // replaces, so a repeated key keeps its last value.
    for (qsizetype i = 0; i < json->keys().size(); ++i) {
        const std::optional<QString> value = json->values()[size_t(i)].toString();
        if (!value) {
            why = QStringLiteral("%1: the value of \"%2\" is not a text").arg(path, json->keys().at(i));
            return std::nullopt;
        }
        environment.insert(json->keys().at(i), *value);
    }
    return environment;
}

// A path that is not a readable folder fails instead of counting zero, so a wrong --crashes path
// is reported rather than hidden.
std::optional<qint64> countCrashLogs(const QString& path, QString& why)
{
    const QDir folder(path);
    if (!QFileInfo(path).isDir() || !folder.isReadable()) {
        why = QStringLiteral("cannot list the crash log folder %1").arg(path);
        return std::nullopt;
    }
    qint64 count = 0;
    // QDir::Files without QDir::Hidden leaves out hidden entries, and subfolders are not
    // descended; the bool adds 0 or 1.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        count += entry.isFile();
    return count;
}

} // namespace

int runReport(const SkinKit::CorpusReportOptions& options)
{
    // Shared by both helpers; only the first failure reaches fail().
    QString why;
    // readRecords() tolerates a missing file; a report of nothing would hide the mistake.
    if (QFile input(options.input); !input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(options.input, input.errorString()));
    const QList<SkinKit::CorpusRecord> records = SkinKit::CorpusRunner::readRecords(options.input);

    QMap<QString, QString> environment;
    // Without --env the environment stays empty, and without --crashes the crash-log count stays
    // 0.
    if (options.env) {
        const std::optional<QMap<QString, QString>> read = readEnvironment(*options.env, why);
        if (!read)
            return fail(why);
        environment = *read;
    }
    qint64 crashLogs = 0;
    if (options.crashes) {
        const std::optional<qint64> counted = countCrashLogs(*options.crashes, why);
        if (!counted)
            return fail(why);
        crashLogs = *counted;
    }

    const SkinKit::CorpusSummary summary =
        SkinKit::CorpusReport::summarize(records, environment, options.sample, options.seed, crashLogs);
    // Both texts are built before either write. The JSON file is written first, so if the markdown
    // write fails the JSON file stays.
    try {
        const QByteArray json = summary.toJson();
        const QByteArray markdown = SkinKit::CorpusReport::markdown(summary).toUtf8();
        Support::AtomicFile::write(options.json, json);
        Support::AtomicFile::write(options.markdown, markdown);
    } catch (const Support::UserFacingError& error) {
        return fail(error.description());
    }
    // A failed gate gives 3 only after both files exist, so the caller still has the report to
    // read.
    return summary.gatePass ? 0 : 3;
}

} // namespace Skintool
