// What processing one skin archive gives the corpus runner: its status and what the skin engine
// found. Never written to disk as such; the runner turns it into a "result" record.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace SkinKit {

struct CorpusOutcome {
    QString status;                         // "ok", "partial", "failed" or "modern"
    std::optional<qint64> entries;          // archive members; absent when opening failed
    std::optional<bool> mainWindowComplete; // absent when nothing was rendered
    QStringList warnings;
    QStringList fallbacks;
    std::optional<QString> error;           // why a "failed" skin failed
    std::optional<double> parseMs;          // opening and parsing, milliseconds
    std::optional<double> renderMs;         // the one render, milliseconds

    bool operator==(const CorpusOutcome&) const = default;
};

} // namespace SkinKit
