/*
 * Serves the index queries from records held in memory, which setRecords keeps sorted into library
 * order. Every query method runs the same three steps: it appends a Call to the log, awaits enter
 * (the requirement's gate, then its scripted failure), and only then computes its answer from
 * records_. A call is therefore logged even if it then waits at a closed gate or throws. The
 * answer reflects records_ as they are when the gate opens, not when the call was made. Only
 * setRecords and removeFile change records_.
 */
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"

#include <QCryptographicHash>

#include <algorithm>

namespace SkinBrowserTestSupport {

using SkinLibrary::SkinIndexCounts;
using SkinLibrary::SkinNeighborDirection;
using SkinLibrary::SkinQuery;
using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

namespace {

// Library order compares names without case and breaks ties by id, so records with the same name
// still have a fixed order. For example, "abc" with id 5 comes before "ABC" with id 9.
bool fakeReadingLibraryLess(const SkinRecord& a, const SkinRecord& b)
{
    const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return a.id < b.id;
}

// Hashes the decimal text of the id, so each id always gives the same hex digest for a given
// algorithm.
QString fakeReadingDigest(qint64 id, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(id), algorithm).toHex());
}

} // namespace

SkinRecord FakeSkinIndexReading::record(qint64 id, const QString& name, SkinStatus status, const QString& primaryPath)
{
    // The hash and md5 are digests of the id, so two fixtures with the same id share both. An
    // empty primaryPath becomes the name plus ".wsz"; for example, "Blue" gives "Blue.wsz".
    return SkinRecord(id, fakeReadingDigest(id, QCryptographicHash::Sha256), name, std::nullopt, status, {}, 1000 + id,
                      1, primaryPath.isEmpty() ? name + QStringLiteral(".wsz") : primaryPath,
                      fakeReadingDigest(id, QCryptographicHash::Md5));
}

FakeSkinIndexReading::FakeSkinIndexReading(QList<SkinRecord> records)
{
    setRecords(std::move(records));
}

void FakeSkinIndexReading::setRecords(QList<SkinRecord> records)
{
    // stable_sort keeps records that compare equal (same name without case, same id) in the order
    // they were given, so duplicate ids keep their order.
    std::stable_sort(records.begin(), records.end(), fakeReadingLibraryLess);
    records_ = std::move(records);
}

void FakeSkinIndexReading::fail(Requirement requirement, std::exception_ptr error)
{
    // A null error removes the requirement's entry rather than storing an empty pointer, so
    // enter's lookup finds only real errors.
    if (error)
        failures_[requirement] = std::move(error);
    else
        failures_.erase(requirement);
}

QList<FakeSkinIndexReading::Call> FakeSkinIndexReading::calls(Requirement requirement) const
{
    QList<Call> found;
    for (const Call& call : calls_) {
        if (call.requirement == requirement)
            found.append(call);
    }
    return found;
}

QCoro::Task<void> FakeSkinIndexReading::enter(Requirement requirement)
{
    // operator[] creates the requirement's gate on first use, so a requirement whose gate was
    // never touched passes straight through.
    auto passing = gates_[requirement].pass();
    co_await std::move(passing);
    // The failure is looked up after the gate opens, so a failure scripted while the call was held
    // is still thrown.
    const auto failure = failures_.find(requirement);
    if (failure != failures_.end())
        std::rethrow_exception(failure->second);
}

bool FakeSkinIndexReading::matches(const SkinRecord& record, const SkinQuery& query) const
{
    // An empty statuses set matches no record. An empty text matches every name.
    return query.statuses.contains(record.status) &&
           (query.text.isEmpty() || record.name.contains(query.text, Qt::CaseInsensitive));
}

QList<SkinRecord> FakeSkinIndexReading::withStatuses(const QSet<SkinStatus>& statuses) const
{
    QList<SkinRecord> found;
    for (const SkinRecord& record : records_) {
        if (statuses.contains(record.status))
            found.append(record);
    }
    return found;
}

QCoro::Task<SkinIndexCounts> FakeSkinIndexReading::counts()
{
    // Only the requirement is logged, since counts takes no arguments.
    calls_.append(Call{Requirement::counts, {}, 0, {}, {}, {}, {}});
    auto entering = enter(Requirement::counts);
    co_await std::move(entering);
    SkinIndexCounts counts;
    // Every status starts at zero, so byStatus has a key for each case, even for a status no
    // record has.
    for (SkinStatus status : Support::allCases<SkinStatus>)
        counts.byStatus[status] = 0;
    for (const SkinRecord& record : records_) {
        counts.files += record.fileCount;
        counts.skins += 1;
        counts.byStatus[record.status] += 1;
    }
    co_return counts;
}

QCoro::Task<QList<SkinRecord>> FakeSkinIndexReading::skinsMatching(SkinQuery query)
{
    calls_.append(Call{Requirement::skinsMatching, query, 0, {}, {}, {}, {}});
    auto entering = enter(Requirement::skinsMatching);
    co_await std::move(entering);
    // A scripted page wins over the records and ignores the query's offset, limit, text and
    // statuses.
    if (scriptedPage)
        co_return QList<SkinRecord>(*scriptedPage); // a copy: co_return moves lvalues
    // A negative offset or limit clamps to 0, and a limit of 0 gives an empty page.
    const qsizetype offset = std::max<qint64>(query.offset, 0);
    const qsizetype limit = std::max<qint64>(query.limit, 0);
    // The common case of a grid without search or filter, straight from the list: the
    // benchmark's 100,000 records are served without a scan.
    if (query.text.isEmpty() && query.statuses.size() == static_cast<qsizetype>(Support::allCases<SkinStatus>.size()))
        co_return records_.mid(offset, limit);
    QList<SkinRecord> page;
    qsizetype skipped = 0;
    for (const SkinRecord& record : records_) {
        // The limit is checked first so the scan stops once the page is full. skipped counts only
        // matching records, so the offset counts matches, not positions: offset 2 and limit 1 over
        // matches A, B, C gives C.
        if (page.size() >= limit)
            break;
        if (!matches(record, query))
            continue;
        if (skipped++ < offset)
            continue;
        page.append(record);
    }
    co_return page;
}

QCoro::Task<qint64> FakeSkinIndexReading::countMatching(SkinQuery query)
{
    calls_.append(Call{Requirement::countMatching, query, 0, {}, {}, {}, {}});
    auto entering = enter(Requirement::countMatching);
    co_await std::move(entering);
    // Counts over every record, ignoring the query's offset and limit.
    co_return std::count_if(records_.cbegin(), records_.cend(),
                            [&](const SkinRecord& record) { return matches(record, query); });
}

QCoro::Task<std::optional<SkinRecord>> FakeSkinIndexReading::neighbor(qint64 id, SkinNeighborDirection direction,
                                                                      QSet<SkinStatus> statuses)
{
    calls_.append(Call{Requirement::neighbor, {}, id, direction, statuses, {}, {}});
    auto entering = enter(Requirement::neighbor);
    co_await std::move(entering);
    // The candidates keep library order, so next and previous follow the grid's order within the
    // given statuses.
    const QList<SkinRecord> candidates = withStatuses(statuses);
    if (candidates.isEmpty())
        co_return std::nullopt;
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(),
                                    [id](const SkinRecord& record) { return record.id == id; });
    const bool forward = direction == SkinNeighborDirection::next;
    // An id not among the candidates, whether unknown or of another status, lands on the first
    // record (next) or the last (previous).
    if (found == candidates.cend())
        co_return forward ? candidates.first() : candidates.last();
    // Both steps wrap around. With candidate ids 4, 7, 9, next of 9 is (2 + 1) % 3 = 0, which
    // gives 4. Previous of 4 is (0 + 3 - 1) % 3 = 2, which gives 9. A single candidate is its own
    // neighbour.
    const qsizetype index = found - candidates.cbegin();
    const qsizetype count = candidates.size();
    co_return candidates.at(forward ? (index + 1) % count : (index + count - 1) % count);
}

QCoro::Task<std::optional<SkinRecord>> FakeSkinIndexReading::skinAtPath(QString path)
{
    calls_.append(Call{Requirement::skinAtPath, {}, 0, {}, {}, path, {}});
    auto entering = enter(Requirement::skinAtPath);
    co_await std::move(entering);
    // Returns the first record in library order with that path.
    for (const SkinRecord& record : records_) {
        if (record.primaryPath == path)
            co_return record;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<SkinRecord>> FakeSkinIndexReading::randomSkin(QSet<SkinStatus> statuses)
{
    calls_.append(Call{Requirement::randomSkin, {}, 0, {}, statuses, {}, {}});
    auto entering = enter(Requirement::randomSkin);
    co_await std::move(entering);
    const QList<SkinRecord> candidates = withStatuses(statuses);
    if (candidates.isEmpty())
        co_return std::nullopt;
    // Whatever pick returns is clamped into range. With 3 candidates, 5 gives the last and -1
    // gives the first.
    const qsizetype index = pick ? pick(candidates.size()) : 0;
    co_return candidates.at(std::clamp<qsizetype>(index, 0, candidates.size() - 1));
}

QCoro::Task<QHash<QString, SkinRecord>> FakeSkinIndexReading::skinsWithMD5s(QStringList md5s)
{
    calls_.append(Call{Requirement::skinsWithMD5s, {}, 0, {}, {}, {}, md5s});
    auto entering = enter(Requirement::skinsWithMD5s);
    co_await std::move(entering);
    QHash<QString, SkinRecord> found;
    for (const SkinRecord& record : records_) {
        // Records without an md5 are skipped. If two records share an md5, the later one in
        // library order replaces the earlier in the hash. Requested md5s with no record are simply
        // absent from the answer.
        if (record.md5 && md5s.contains(*record.md5))
            found.insert(*record.md5, record);
    }
    co_return found;
}

QCoro::Task<std::optional<SkinRecord>> FakeSkinIndexReading::skinWithHash(QString hash)
{
    calls_.append(Call{Requirement::skinWithHash, {}, 0, {}, {}, hash, {}});
    auto entering = enter(Requirement::skinWithHash);
    co_await std::move(entering);
    for (const SkinRecord& record : records_) {
        // Returns the first record in library order whose hash matches.
        if (record.hash == hash)
            co_return record;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FakeSkinIndexReading::removeFile(QString path)
{
    calls_.append(Call{Requirement::removeFile, {}, 0, {}, {}, path, {}});
    auto entering = enter(Requirement::removeFile);
    co_await std::move(entering);
    // Only the first record with the path is touched. An unknown path changes nothing and gives no
    // hash.
    for (qsizetype i = 0; i < records_.size(); ++i) {
        SkinRecord& record = records_[i];
        if (record.primaryPath != path)
            continue;
        if (record.fileCount > 1) {
            record.fileCount -= 1;
            co_return std::nullopt;
        }
        // The hash is copied before removeAt, because the reference to the record is invalid
        // afterwards.
        const QString hash = record.hash;
        records_.removeAt(i);
        co_return hash;
    }
    co_return std::nullopt;
}

} // namespace SkinBrowserTestSupport
