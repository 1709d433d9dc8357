// The options of "skintool corpus <dir> --out <dir> …". parse() is pure: it prints nothing,
// touches no file and never ends the process; every problem comes back as a UsageError with
// the complete message, the first problem met in reading order.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <variant>

namespace SkinKit {

struct CorpusOptions {
    struct UsageError {
        QString description;
        bool operator==(const UsageError&) const = default;
    };

    QString input;                    // the corpus folder
    QString out;                      // the output folder
    bool resume = false;
    double timeout = 10;              // seconds
    qint64 maxMemoryMiB = 4096;
    std::optional<qint64> sample;
    std::uint64_t seed = 1;
    std::optional<QString> manifest;

    bool operator==(const CorpusOptions&) const = default;

    // The words after "corpus".
    static std::variant<CorpusOptions, UsageError> parse(const QStringList& words);
    static QString usage();
};

} // namespace SkinKit
