// A SkinIndexReading that answers from records held in memory in library order (name compared
// without case, then id), for the tests and the benchmark of the skin grid models.
//
//   skinsMatching   the records whose status is in the query's statuses and whose name contains
//                   the query's text (without case), from offset, at most limit
//   countMatching   how many match (limit and offset ignored)
//   neighbor        among the records of the statuses, the one after / before the id, wrapping
//                   around; the first (next) / last (previous) for an id not among them
//   randomSkin      among the records of the statuses, the one `pick(count)` chooses
//   removeFile      the record whose primaryPath is the path: one with several files loses one
//                   (fileCount - 1, no hash), the last file takes the record (its hash)
//
// Per requirement: a scripted error (thrown, after the gate, until cleared), a gate that holds
// the answer until the test releases it, and a log of every call with its arguments.
//
// Threads: the test's thread.
#pragma once

#include "SkinBrowserTestSupport/FakeGate.h"

#include "SkinBrowser/SkinIndexReading.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <optional>

namespace SkinBrowserTestSupport {

class FakeSkinIndexReading final : public SkinBrowser::SkinIndexReading {
public:
    enum class Requirement {
        counts,
        skinsMatching,
        countMatching,
        neighbor,
        skinAtPath,
        randomSkin,
        skinsWithMD5s,
        skinWithHash,
        removeFile,
    };

    // One call and its arguments (those of other requirements left empty).
    struct Call {
        Requirement requirement = Requirement::counts;
        SkinLibrary::SkinQuery query;                 // skinsMatching, countMatching
        qint64 id = 0;                                // neighbor
        SkinLibrary::SkinNeighborDirection direction = SkinLibrary::SkinNeighborDirection::next;
        QSet<SkinLibrary::SkinStatus> statuses;       // neighbor, randomSkin
        QString text;                                 // skinAtPath, skinWithHash, removeFile
        QStringList md5s;                             // skinsWithMD5s
    };

    // A record for fixtures: hash and md5 derived from the id, one file.
    static SkinLibrary::SkinRecord record(qint64 id, const QString& name,
                                          SkinLibrary::SkinStatus status = SkinLibrary::SkinStatus::ok,
                                          const QString& primaryPath = QString());

    FakeSkinIndexReading() = default;
    explicit FakeSkinIndexReading(QList<SkinLibrary::SkinRecord> records);

    // Replaces the records (sorted into library order).
    void setRecords(QList<SkinLibrary::SkinRecord> records);
    const QList<SkinLibrary::SkinRecord>& records() const { return records_; }

    // Each call of `requirement` throws `error` (after its gate) until cleared with nullptr.
    void fail(Requirement requirement, std::exception_ptr error);
    // The gate of a requirement, open at first.
    FakeGate& gate(Requirement requirement) { return gates_[requirement]; }

    // randomSkin's choice among `count` candidates; the first by default.
    std::function<qsizetype(qsizetype count)> pick;
    // skinsMatching answers this instead of its rows while set (a page shorter, longer or
    // repeating ids).
    std::optional<QList<SkinLibrary::SkinRecord>> scriptedPage;

    const QList<Call>& calls() const { return calls_; }
    QList<Call> calls(Requirement requirement) const;
    int callCount(Requirement requirement) const { return static_cast<int>(calls(requirement).size()); }
    void clearCalls() { calls_.clear(); }

    // SkinIndexReading
    QCoro::Task<SkinLibrary::SkinIndexCounts> counts() override;
    QCoro::Task<QList<SkinLibrary::SkinRecord>> skinsMatching(SkinLibrary::SkinQuery query) override;
    QCoro::Task<qint64> countMatching(SkinLibrary::SkinQuery query) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>>
    neighbor(qint64 id, SkinLibrary::SkinNeighborDirection direction, QSet<SkinLibrary::SkinStatus> statuses) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>> skinAtPath(QString path) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>> randomSkin(QSet<SkinLibrary::SkinStatus> statuses) override;
    QCoro::Task<QHash<QString, SkinLibrary::SkinRecord>> skinsWithMD5s(QStringList md5s) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>> skinWithHash(QString hash) override;
    QCoro::Task<std::optional<QString>> removeFile(QString path) override;

private:
    // Waits at the requirement's gate, then throws its scripted error if any.
    QCoro::Task<void> enter(Requirement requirement);
    bool matches(const SkinLibrary::SkinRecord& record, const SkinLibrary::SkinQuery& query) const;
    QList<SkinLibrary::SkinRecord> withStatuses(const QSet<SkinLibrary::SkinStatus>& statuses) const;

    QList<SkinLibrary::SkinRecord> records_;
    std::map<Requirement, std::exception_ptr> failures_;
    std::map<Requirement, FakeGate> gates_;
    QList<Call> calls_;
};

} // namespace SkinBrowserTestSupport
