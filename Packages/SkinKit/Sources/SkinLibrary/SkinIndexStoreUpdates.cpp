// The write side of the skin index and the reads that decide which files changed. Every
// operation of more than one write statement is one transaction.
#include "SkinLibrary/SkinIndexStore.h"

#include "SkinLibrary/SkinLibraryError.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <vector>

namespace SkinLibrary {

namespace {

// Cap on the hashes bound by one lookup statement. knownSkinIDs cuts its input into slices of this
// size, so 1,200 hashes become queries of 500, 500 and 200 hashes, each with one more parameter
// for the version.
constexpr qsizetype updatesHashChunk = 500;

// Makes the placeholder list for an IN clause: a count of 3 gives "?,?,?". The reserve of count*2
// covers each '?' and its comma.
QString updatesPlaceholders(qsizetype count)
{
    QString list;
    list.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            list += u',';
        list += u'?';
    }
    return list;
}

} // namespace

// Maps each indexed path to its size, mtime and the parser version of its skin. The inner join
// leaves out any file row whose skin_id matches no skin. run compares this map against the folder
// scan.
QHash<QString, SkinIndexStore::StoredStamp> SkinIndexStore::fileStamps()
{
    checkThread();
    auto select = db_.statement(QStringLiteral(
        "SELECT f.path, f.size, f.mtime, s.parser_version FROM files f JOIN skins s ON s.id = f.skin_id"));
    SQLiteStatement::ResetGuard guard(*select);
    QHash<QString, StoredStamp> stamps;
    while (select->step()) {
        StoredStamp stored{FileStamp{select->text(0), select->int64(1), select->doubleValue(2)}, select->int64(3)};
        stamps.insert(stored.stamp.path, std::move(stored));
    }
    return stamps;
}

// Maps each given hash to its skin id, but only for skins stored with parserVersion or newer, so a
// skin from an older parser reads as unknown. Hashes not found are simply absent, and a repeated
// input hash just yields the same key.
QHash<QString, qint64> SkinIndexStore::knownSkinIDs(const QStringList& hashes, qint64 parserVersion)
{
    checkThread();
    QHash<QString, qint64> known;
    for (qsizetype start = 0; start < hashes.size(); start += updatesHashChunk) {
        const QStringList chunk = hashes.mid(start, updatesHashChunk);
        // Each slice gets its own statement because the placeholder count follows the slice size,
        // and the last slice may be shorter.
        auto select = db_.temporaryStatement(
            QStringLiteral("SELECT hash, id FROM skins WHERE parser_version >= ? AND hash IN (")
            + updatesPlaceholders(chunk.size()) + u')');
        // Parameter 1 is the version, so the hash at chunk index i binds at position i + 2.
        select->bind(1, parserVersion);
        for (qsizetype i = 0; i < chunk.size(); ++i)
            select->bind(static_cast<int>(i + 2), chunk[i]);
        while (select->step())
            known.insert(select->text(0), select->int64(1));
    }
    return known;
}

QHash<QString, qint64> SkinIndexStore::skinIDs(const QStringList& hashes)
{
    // A minimum version of 0 lets every skin with a parser_version of 0 or more match.
    return knownSkinIDs(hashes, 0);
}

// Writes a batch of outcomes in one transaction. Each outcome either attaches its file to an
// existing skin (linked), inserts a new skin, or updates the existing skin's status, warnings,
// readme and parser version. It then upserts the file row and may fill in the md5. The returned
// counts say how many files were added, updated or linked.
AppliedCounts SkinIndexStore::apply(const QList<IngestOutcome>& outcomes)
{
    checkThread();
    // Path order is SQLite's BINARY order: UTF-8 bytes, not QString's UTF-16 units.
    std::vector<QByteArray> keys;
    keys.reserve(outcomes.size());
    for (const IngestOutcome& outcome : outcomes)
        keys.push_back(outcome.stamp.path.toUtf8());
    // A permutation of indexes orders the work by byte order of the UTF-8 paths and leaves the
    // input untouched. stable_sort keeps equal paths in input order, so the later duplicate is
    // written last.
    std::vector<qsizetype> order(outcomes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });

    // One timestamp in seconds, taken before the transaction, gives every skin inserted by this
    // batch the same first_indexed.
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;

    return db_.transaction([&] {
        auto hashLookup = db_.statement(QStringLiteral("SELECT id FROM skins WHERE hash = ?"));
        auto pathLookup = db_.statement(QStringLiteral("SELECT 1 FROM files WHERE path = ?"));
        auto skinInsert = db_.statement(QStringLiteral(
            "INSERT INTO skins(hash, name, readme, status, warnings, size, parser_version, first_indexed) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        auto skinUpdate = db_.statement(
            QStringLiteral("UPDATE skins SET status = ?, warnings = ?, readme = ?, parser_version = ? WHERE id = ?"));
        auto fileUpsert = db_.statement(
            QStringLiteral("INSERT OR REPLACE INTO files(path, size, mtime, skin_id) VALUES (?, ?, ?, ?)"));
        auto md5Rule = db_.statement(QStringLiteral(
            "UPDATE skins SET md5 = ? WHERE id = ? AND (md5 IS NULL OR (md5 = '' AND ? != ''))"));
        // The guards reset every statement when the lambda exits, including through the throw for
        // an unknown linked skin.
        SQLiteStatement::ResetGuard guards[] = {
            SQLiteStatement::ResetGuard(*hashLookup), SQLiteStatement::ResetGuard(*pathLookup),
            SQLiteStatement::ResetGuard(*skinInsert), SQLiteStatement::ResetGuard(*skinUpdate),
            SQLiteStatement::ResetGuard(*fileUpsert), SQLiteStatement::ResetGuard(*md5Rule)};
        (void)guards;

        AppliedCounts counts;
        for (qsizetype index : order) {
            const IngestOutcome& outcome = outcomes[index];

            pathLookup->bind(1, outcome.stamp.path);
            // This is read before the upsert below writes the row, so it tells whether the path
            // was indexed before this outcome.
            const bool pathKnown = pathLookup->step();
            pathLookup->reset();

            hashLookup->bind(1, outcome.hash);
            std::optional<qint64> existing;
            // A later outcome in the batch with the same hash finds the skin an earlier one
            // inserted, because both run in one transaction.
            if (hashLookup->step())
                existing = hashLookup->int64(0);
            hashLookup->reset();

            qint64 skinID = 0;
            bool inserted = false;
            const QString joinedWarnings = outcome.warnings.join(u'\n');
            // A linked outcome carries no parse result. If no skin has its hash, the throw aborts
            // the whole transaction.
            if (outcome.kind == IngestOutcome::Kind::linked) {
                if (!existing)
                    throw SkinLibraryError::sqlite(0, QStringLiteral("linked a file to an unknown skin"));
                skinID = *existing;
            } else if (!existing) {
                skinInsert->bind(1, outcome.hash);
                skinInsert->bind(2, outcome.name);
                skinInsert->bind(3, outcome.readme);
                skinInsert->bind(4, rawValue(outcome.status));
                skinInsert->bind(5, joinedWarnings);
                skinInsert->bind(6, outcome.stamp.size);
                skinInsert->bind(7, outcome.parserVersion);
                skinInsert->bind(8, now);
                skinInsert->step();
                skinInsert->reset();
                // The rowid is read right after the skin insert, before the file upsert below
                // inserts again and replaces it.
                skinID = db_.lastInsertRowID();
                inserted = true;
            } else {
                skinUpdate->bind(1, rawValue(outcome.status));
                skinUpdate->bind(2, joinedWarnings);
                skinUpdate->bind(3, outcome.readme);
                skinUpdate->bind(4, outcome.parserVersion);
                skinUpdate->bind(5, *existing);
                skinUpdate->step();
                skinUpdate->reset();
                skinID = *existing;
            }

            // Writes the file's current stamp and skin id; OR REPLACE replaces a row that
            // conflicts instead of failing.
            fileUpsert->bind(1, outcome.stamp.path);
            fileUpsert->bind(2, outcome.stamp.size);
            fileUpsert->bind(3, outcome.stamp.mtime);
            fileUpsert->bind(4, skinID);
            fileUpsert->step();
            fileUpsert->reset();

            // Parsed outcomes always run the md5 rule, binding an empty string when they have no
            // digest; linked outcomes run it only when they carry one. The WHERE clause writes
            // only over a NULL md5, or over an empty one when the new value is not empty, so a
            // stored non-empty md5 stays. A NULL md5 set to empty no longer matches
            // skinsMissingMD5's IS NULL test.
            const bool applyMD5 = outcome.kind == IngestOutcome::Kind::parsed || outcome.md5.has_value();
            if (applyMD5) {
                const QString md5 = outcome.md5.value_or(QString());
                md5Rule->bind(1, md5);
                md5Rule->bind(2, skinID);
                md5Rule->bind(3, md5);
                md5Rule->step();
                md5Rule->reset();
            }

            // A path seen before counts as updated even when its skin was just inserted. Otherwise
            // a newly inserted skin counts as added, and anything else (a new file matching a
            // stored hash) as linked.
            if (pathKnown)
                ++counts.updated;
            else if (inserted)
                ++counts.added;
            else
                ++counts.linked;
        }
        return counts;
    });
}

// Deletes the file rows in one transaction; skins left with no files stay until pruneOrphans. It
// returns the number of paths given, so a path that was never indexed still counts.
qint64 SkinIndexStore::removeFiles(const QStringList& paths)
{
    checkThread();
    if (paths.isEmpty())
        return 0;
    db_.transaction([&] {
        auto remove = db_.statement(QStringLiteral("DELETE FROM files WHERE path = ?"));
        SQLiteStatement::ResetGuard guard(*remove);
        for (const QString& path : paths) {
            remove->bind(1, path);
            remove->step();
            remove->reset();
        }
    });
    return paths.size();
}

// Deletes one file row and, when that was its skin's last file, the skin too, returning the skin's
// hash. It returns nullopt when the path is not indexed or the skin still has files.
std::optional<QString> SkinIndexStore::removeFile(const QString& path)
{
    checkThread();
    return db_.transaction([&]() -> std::optional<QString> {
        qint64 skinID = 0;
        QString hash;
        {
            auto select = db_.statement(QStringLiteral(
                "SELECT s.id, s.hash FROM files f JOIN skins s ON s.id = f.skin_id WHERE f.path = ?"));
            SQLiteStatement::ResetGuard guard(*select);
            select->bind(1, path);
            // An unknown path returns before anything is deleted.
            if (!select->step())
                return std::nullopt;
            skinID = select->int64(0);
            hash = select->text(1);
        }
        {
            auto remove = db_.statement(QStringLiteral("DELETE FROM files WHERE path = ?"));
            SQLiteStatement::ResetGuard guard(*remove);
            remove->bind(1, path);
            remove->step();
        }
        {
            auto count = db_.statement(QStringLiteral("SELECT COUNT(*) FROM files WHERE skin_id = ?"));
            SQLiteStatement::ResetGuard guard(*count);
            count->bind(1, skinID);
            // If the count gives no row, control falls through and the skin is deleted.
            if (count->step() && count->int64(0) != 0)
                return std::nullopt;
        }
        auto removeSkin = db_.statement(QStringLiteral("DELETE FROM skins WHERE id = ?"));
        SQLiteStatement::ResetGuard guard(*removeSkin);
        removeSkin->bind(1, skinID);
        removeSkin->step();
        return hash;
    });
}

// Deletes skins that no file row points to. changes() gives the rows changed by the latest
// statement on the connection, so it is read right after the delete.
qint64 SkinIndexStore::pruneOrphans()
{
    checkThread();
    {
        auto prune = db_.statement(QStringLiteral("DELETE FROM skins WHERE id NOT IN (SELECT skin_id FROM files)"));
        SQLiteStatement::ResetGuard guard(*prune);
        prune->step();
    }
    return scalar(QStringLiteral("SELECT changes()")).value_or(0);
}

// Returns one page of skins with a NULL md5 and an id above after, ordered by id, each with the
// smallest path among its files. A skin with no files has a NULL path and is skipped, so a page
// can hold fewer than limit rows.
QList<SkinIndexStore::MissingMD5> SkinIndexStore::skinsMissingMD5(qint64 after, qint64 limit)
{
    checkThread();
    auto select = db_.statement(QStringLiteral(
        "SELECT s.id, s.hash, (SELECT MIN(path) FROM files WHERE skin_id = s.id) FROM skins s "
        "WHERE s.md5 IS NULL AND s.id > ? ORDER BY s.id LIMIT ?"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, after);
    select->bind(2, limit);
    QList<MissingMD5> page;
    while (select->step()) {
        if (select->isNull(2))
            continue;
        page.append(MissingMD5{select->int64(0), select->text(1), select->text(2)});
    }
    return page;
}

// Writes each md5 with no condition, unlike apply's rule. An empty list returns before any
// transaction is opened.
void SkinIndexStore::setMD5s(const QList<std::pair<qint64, QString>>& pairs)
{
    checkThread();
    if (pairs.isEmpty())
        return;
    db_.transaction([&] {
        auto update = db_.statement(QStringLiteral("UPDATE skins SET md5 = ? WHERE id = ?"));
        SQLiteStatement::ResetGuard guard(*update);
        for (const auto& [id, md5] : pairs) {
            update->bind(1, md5);
            update->bind(2, id);
            update->step();
            update->reset();
        }
    });
}

} // namespace SkinLibrary
