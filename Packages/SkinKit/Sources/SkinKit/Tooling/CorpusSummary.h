// The one value that sums up a corpus run (built by CorpusReport::summarize): how many archives
// were seen and were distinct, how the distinct classic skins fared, how long they took, which
// failure classes occurred, which skins brought the process down, what a seeded sample achieved,
// and the quality gate's verdict.
//
// JSON: one object with every field in the order declared here, nested records likewise,
// written with two-space indentation and a final line feed; `seed` is an exact unsigned 64-bit
// integer; `Example::url` is left out when absent. Reading is strict: every key is required and
// must hold its type (an integer an exact whole value in range); `Example::url` may be missing
// or null; unknown keys are ignored. `Counts::crashFree()` is derived and never written.
#pragma once

#include "Support/UserFacingError.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace SkinKit {

class CorpusSummaryError : public Support::UserFacingError {
public:
    enum class Kind {
        undecodable,   // the summary JSON lacks a key or holds a wrong type
        notEncodable,  // the summary holds a number JSON cannot carry
    };

    CorpusSummaryError(Kind kind, QString key);
    QString description() const override;

    Kind kind;
    QString key; // the first bad key, dotted below the top level ("timing.peakFootprintMiB")
};

struct CorpusSummary {
    struct Counts {
        qint64 ok = 0;
        qint64 partial = 0;
        qint64 failed = 0;
        qint64 crashed = 0;
        qint64 timeout = 0;
        qint64 memory = 0;
        qint64 mainWindowComplete = 0;

        // No crash, timeout or memory overrun.
        bool crashFree() const { return crashed + timeout + memory == 0; }
        bool operator==(const Counts&) const = default;
    };

    struct Timing {
        qint64 count = 0;
        double medianMs = 0;
        double p95Ms = 0;
        double p99Ms = 0;
        double maxMs = 0;
        double totalMs = 0;
        double wallSeconds = 0;
        qint64 peakFootprintMiB = 0;

        bool operator==(const Timing&) const = default;
    };

    struct Slow {
        QString name;
        QString md5;
        qint64 size = 0;
        qint64 entries = 0;
        double ms = 0;
        QString status;

        bool operator==(const Slow&) const = default;
    };

    struct Example {
        QString name;
        QString md5;
        std::optional<QString> url;

        bool operator==(const Example&) const = default;
    };

    struct FailureClass {
        QString key;
        qint64 count = 0;
        double share = 0;
        QList<Example> examples;
        QString issue;

        bool operator==(const FailureClass&) const = default;
    };

    struct SampleSection {
        qint64 requested = 0;
        std::uint64_t seed = 0;
        qint64 skins = 0;
        qint64 classic = 0;
        Counts counts;
        double completeRate = 0;

        bool operator==(const SampleSection&) const = default;
    };

    QMap<QString, QString> environment;
    qint64 files = 0;
    qint64 unique = 0;
    qint64 duplicates = 0;
    qint64 modern = 0;
    qint64 classic = 0;
    Counts counts;
    double okRate = 0;
    double partialRate = 0;
    double failedRate = 0;
    double completeRate = 0;
    Timing timing;
    QList<Slow> slowest;
    QList<FailureClass> failureClasses;
    QList<Example> crashed;
    qint64 crashLogs = 0;
    SampleSection sample;
    bool gatePass = false;
    QString gate;

    bool operator==(const CorpusSummary&) const = default;

    // Throws CorpusSummaryError (notEncodable) when a number is NaN or infinite.
    QByteArray toJson() const;
    // Throws CorpusSummaryError (undecodable) naming the first bad key.
    static CorpusSummary fromJson(const QByteArray& bytes);
};

} // namespace SkinKit
