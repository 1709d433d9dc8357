// One line of a corpus run's event log, "results.jsonl": a "start" before each archive, a
// "result" after it (also for crashed, timed-out, over-memory and duplicate archives) and an
// "end" when a run completes. Every field but `event` is optional; an absent field is left out
// of the line, never written as null.
//
// Line format: one JSON object with its keys in ascending order, no white space, "/" not
// escaped, then one line feed. A record holding a number JSON cannot carry (NaN, infinity) has
// no line at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace SkinKit {

class CorpusJson;

struct CorpusRecord {
    CorpusRecord() = default;
    explicit CorpusRecord(QString event) : event(std::move(event)) {}

    QString event;                          // "start", "result" or "end"
    std::optional<qint64> i;                // position in the listing, duplicates counted
    std::optional<QString> path;            // relative to the corpus folder
    std::optional<QString> name;            // file name of path without its extension
    std::optional<QString> md5;             // 32 lowercase hexadecimal digits
    std::optional<qint64> size;             // bytes
    std::optional<qint64> entries;          // members of the skin archive
    std::optional<QString> status;          // ok, partial, failed, modern, crashed, timeout, memory, duplicate
    std::optional<bool> mainWindowComplete;
    std::optional<QStringList> warnings;
    std::optional<QStringList> fallbacks;
    std::optional<QString> error;
    std::optional<double> parseMs;
    std::optional<double> renderMs;
    std::optional<double> ms;
    std::optional<QString> of;              // a duplicate's retained copy
    std::optional<qint64> restart;          // abnormal ends in the log, a crashed one included
    std::optional<qint64> footprintMiB;     // peak physical footprint so far
    std::optional<double> t;                // wall-clock seconds since 1970
    std::optional<QString> museumUrl;
    std::optional<bool> nsfw;

    bool operator==(const CorpusRecord&) const = default;

    // The record's line including its line feed; nothing when a number is not finite.
    std::optional<QByteArray> toLine() const;

    // A record from one decoded JSON value: `event` must be text; every other key is read only
    // when present and not null, and a value of the wrong type (an `i` of "3" or 1.5, an `nsfw`
    // of 1, a list holding a number) rejects the whole record. Unknown keys are ignored.
    static std::optional<CorpusRecord> fromJson(const CorpusJson& json);
};

} // namespace SkinKit
