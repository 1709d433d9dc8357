// The options of "skintool corpus-report <results.jsonl> --markdown <report.md> --json
// <summary.json> …". Pure like CorpusOptions::parse, whose UsageError it shares.
#pragma once

#include "SkinKit/Tooling/CorpusOptions.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <variant>

namespace SkinKit {

struct CorpusReportOptions {
    QString input;                 // the run's "results.jsonl"
    QString markdown;              // where the report goes
    QString json;                  // where the summary goes
    std::optional<QString> env;    // a JSON object of texts describing the machine
    qint64 sample = 1000;
    std::uint64_t seed = 1;
    std::optional<QString> crashes; // a folder of crash logs

    bool operator==(const CorpusReportOptions&) const = default;

    // The words after "corpus-report".
    static std::variant<CorpusReportOptions, CorpusOptions::UsageError> parse(const QStringList& words);
    static QString usage();
};

} // namespace SkinKit
