// The read side of the skin index: counts, pages in name order, full-text search, look-ups,
// neighbour steps and random picks. Statements with a fixed text come from the connection's
// cache; texts whose placeholder count varies are temporary statements.
#include "SkinLibrary/SkinIndexStore.h"

#include "SkinLibrary/SkinLibraryError.h"

#include <QSet>

#include <algorithm>

namespace SkinLibrary {

namespace {

// At most this many md5 values go into one IN list in skinsWithMD5s, which bounds the placeholder
// count of each temporary statement.
constexpr qsizetype queriesMD5Chunk = 500;
// Match count above which skinsMatching treats a text query as broad; isBroad counts up to one
// past it.
constexpr qint64 queriesRankedLimit = 2000;

const QString& queriesRecordSelect()
{
    // queriesRecord reads these columns by position: 7 is the file count, 8 the lowest path or ''
    // for a skin without files, 9 the md5. Callers append WHERE and ORDER clauses, and several
    // replace the exact text "FROM skins s" to add an index hint or a ranked sub-query, so that
    // text has to stay as written.
    static const QString select = QStringLiteral(
        "SELECT s.id, s.hash, s.name, s.readme, s.status, s.warnings, s.size, "
        "(SELECT COUNT(*) FROM files WHERE skin_id = s.id), "
        "COALESCE((SELECT MIN(path) FROM files WHERE skin_id = s.id), ''), s.md5 FROM skins s");
    return select;
}

SkinRecord queriesRecord(const SQLiteStatement& row)
{
    // Any status text other than "ok" or "partial" becomes failed.
    const QString status = row.text(4);
    const QString warnings = row.text(5);
    std::optional<QString> md5 = row.optionalText(9);
    // An empty md5 is treated like NULL, so a record holds a value or none.
    if (md5 && md5->isEmpty())
        md5.reset();
    // Warnings are stored joined by newlines; the empty text maps to no warnings rather than to
    // one empty entry.
    return SkinRecord(row.int64(0), row.text(1), row.text(2), row.optionalText(3),
                      status == u"ok"        ? SkinStatus::ok
                      : status == u"partial" ? SkinStatus::partial
                                             : SkinStatus::failed,
                      warnings.isEmpty() ? QStringList() : warnings.split(u'\n'), row.int64(6), row.int64(7),
                      row.text(8), std::move(md5));
}

// The raw values of a status set in byte order ("failed", "ok", "partial").
QStringList queriesStatusList(const QSet<SkinStatus>& statuses)
{
    // QSet order is unspecified; the sort gives equal sets the same list, so the same bind values
    // in the same order.
    QStringList raw;
    for (SkinStatus status : statuses)
        raw.append(rawValue(status));
    std::sort(raw.begin(), raw.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return raw;
}

QString queriesPlaceholders(qsizetype count)
{
    // Example: count 3 gives "?,?,?"; count 0 gives the empty text.
    QString list;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            list += u',';
        list += u'?';
    }
    return list;
}

bool queriesAllStatuses(const QSet<SkinStatus>& statuses)
{
    // True only when every SkinStatus case is in the set, which lets callers drop the status
    // filter altogether.
    return std::all_of(Support::allCases<SkinStatus>.begin(), Support::allCases<SkinStatus>.end(),
                       [&](SkinStatus status) { return statuses.contains(status); });
}

void queriesBindStatuses(SQLiteStatement& statement, int first, const QStringList& statuses)
{
    // Binds consecutive positions starting at `first`; the md5 chunks use it too.
    for (qsizetype i = 0; i < statuses.size(); ++i)
        statement.bind(first + static_cast<int>(i), statuses[i]);
}

std::optional<QString> queriesOptionalStatus(std::optional<SkinStatus> status)
{
    if (!status)
        return std::nullopt;
    return rawValue(*status);
}

QList<SkinRecord> queriesAllRecords(SQLiteStatement& statement)
{
    QList<SkinRecord> records;
    while (statement.step())
        records.append(queriesRecord(statement));
    return records;
}

bool queriesValidMD5(const QString& text)
{
    // Only 32 lowercase hex digits pass; uppercase or padded text is dropped before it reaches
    // SQL.
    if (text.size() != 32)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace

SkinIndexCounts SkinIndexStore::counts()
{
    checkThread();
    SkinIndexCounts counts;
    // `skins` is the sum over the status groups, so a row with an unknown status text adds to
    // skins but to no byStatus entry.
    counts.files = scalar(QStringLiteral("SELECT COUNT(*) FROM files")).value_or(0);
    // Every status is present in byStatus, with 0 when it has no rows.
    for (SkinStatus status : Support::allCases<SkinStatus>)
        counts.byStatus[status] = 0;
    auto groups = db_.statement(QStringLiteral("SELECT status, COUNT(*) FROM skins GROUP BY status"));
    SQLiteStatement::ResetGuard guard(*groups);
    while (groups->step()) {
        const qint64 count = groups->int64(1);
        counts.skins += count;
        if (const auto status = Support::fromRawValue<SkinStatus>(groups->text(0)))
            counts.byStatus[*status] = count;
    }
    return counts;
}

QList<SkinRecord> SkinIndexStore::skins(std::optional<SkinStatus> status, qint64 limit, qint64 offset)
{
    checkThread();
    // "?1 IS NULL" makes the status filter optional with one statement text, so one cached
    // statement serves both cases; id breaks ties between equal names so pages never overlap.
    auto select = db_.statement(queriesRecordSelect()
                                + QStringLiteral(" WHERE (?1 IS NULL OR s.status = ?1) "
                                                 "ORDER BY s.name COLLATE NOCASE, s.id LIMIT ?2 OFFSET ?3"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, queriesOptionalStatus(status));
    select->bind(2, limit);
    select->bind(3, offset);
    return queriesAllRecords(*select);
}

QList<SkinRecord> SkinIndexStore::search(const QString& text, std::optional<SkinStatus> status, qint64 limit)
{
    checkThread();
    const std::optional<QString> expression = matchExpression(text);
    // Text that gives no usable token returns no rows without running SQL.
    if (!expression)
        return {};
    // FTS5's bm25() is lower for better matches, so the best come first; name and id then order
    // equal ranks.
    auto select = db_.statement(queriesRecordSelect()
                                + QStringLiteral(" JOIN skins_fts ON skins_fts.rowid = s.id "
                                                 "WHERE skins_fts MATCH ?1 AND (?2 IS NULL OR s.status = ?2) "
                                                 "ORDER BY bm25(skins_fts), s.name COLLATE NOCASE, s.id LIMIT ?3"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, expression);
    select->bind(2, queriesOptionalStatus(status));
    select->bind(3, limit);
    return queriesAllRecords(*select);
}

std::optional<SkinRecord> SkinIndexStore::skin(qint64 id)
{
    checkThread();
    auto select = db_.statement(queriesRecordSelect() + QStringLiteral(" WHERE s.id = ?"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, id);
    if (!select->step())
        return std::nullopt;
    return queriesRecord(*select);
}

std::optional<SkinRecord> SkinIndexStore::skinWithHash(const QString& hash)
{
    checkThread();
    auto select = db_.statement(queriesRecordSelect() + QStringLiteral(" WHERE s.hash = ?"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, hash);
    if (!select->step())
        return std::nullopt;
    return queriesRecord(*select);
}

QList<FileStamp> SkinIndexStore::filesForSkin(qint64 id)
{
    checkThread();
    auto select = db_.statement(QStringLiteral("SELECT path, size, mtime FROM files WHERE skin_id = ? ORDER BY path"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, id);
    QList<FileStamp> files;
    while (select->step())
        files.append(FileStamp{select->text(0), select->int64(1), select->doubleValue(2)});
    return files;
}

std::optional<SkinRecord> SkinIndexStore::randomSkinWithStatus(std::optional<SkinStatus> status)
{
    checkThread();
    qint64 id = 0;
    {
        // Only the id is picked here; the block ends this statement's guard before skin() runs its
        // own statement.
        auto select = db_.statement(
            QStringLiteral("SELECT id FROM skins WHERE (?1 IS NULL OR status = ?1) ORDER BY random() LIMIT 1"));
        SQLiteStatement::ResetGuard guard(*select);
        select->bind(1, queriesOptionalStatus(status));
        if (!select->step())
            return std::nullopt;
        id = select->int64(0);
    }
    return skin(id);
}

std::optional<SkinRecord> SkinIndexStore::skinAtPath(const QString& path)
{
    checkThread();
    qint64 id = 0;
    {
        // path is the files primary key, so at most one row comes back.
        auto select = db_.statement(QStringLiteral("SELECT skin_id FROM files WHERE path = ?"));
        SQLiteStatement::ResetGuard guard(*select);
        select->bind(1, path);
        if (!select->step())
            return std::nullopt;
        id = select->int64(0);
    }
    return skin(id);
}

// Example: ab "c -- gives the tokens ab, "c and --; the last holds no letter or digit and is
// dropped, so the result is "ab"* """c"* and the pieces are joined by single spaces.
std::optional<QString> SkinIndexStore::matchExpression(const QString& text)
{
    QStringList pieces;
    QList<char32_t> token;
    bool tokenHasWord = false;
    auto finishToken = [&] {
        if (!token.isEmpty() && tokenHasWord) {
            QString piece = QString::fromUcs4(token.constData(), token.size());
            // Doubling a quote keeps it a literal character inside the quoted FTS5 string.
            piece.replace(u'"', QStringLiteral("\"\""));
            pieces.append(u'"' + piece + QStringLiteral("\"*"));
        }
        token.clear();
        tokenHasWord = false;
    };
    for (char32_t codePoint : text.toUcs4()) {
        // NUL ends a token as white space does: FTS5 (SQLite 3.40) reads its query text only up
        // to a NUL, so a NUL inside a quoted token fails the MATCH as an unterminated string.
        if (QChar::isSpace(codePoint) || codePoint == 0) {
            finishToken();
            continue;
        }
        token.append(codePoint);
        if (QChar::isLetterOrNumber(codePoint))
            tokenHasWord = true;
    }
    finishToken();
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(u' ');
}

bool SkinIndexStore::isBroad(const QString& expression)
{
    // The inner LIMIT, 2001, stops the scan one match past the ranked limit, so the count costs at
    // most that many matches however many skins match.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM skins_fts WHERE skins_fts MATCH ? LIMIT ")
                        + QString::number(queriesRankedLimit + 1) + u')';
    auto count = db_.statement(sql);
    SQLiteStatement::ResetGuard guard(*count);
    count->bind(1, expression);
    if (!count->step())
        return false;
    // Example: 2001 counted means broad; 2000 or fewer means ranked.
    return count->int64(0) > queriesRankedLimit;
}

QList<SkinRecord> SkinIndexStore::skinsMatching(const SkinQuery& query)
{
    checkThread();
    // An empty status set or a limit below 1 means no rows.
    if (query.statuses.isEmpty() || query.limit < 1)
        return {};
    const QStringList statuses = queriesStatusList(query.statuses);
    const QString statusList = queriesPlaceholders(statuses.size());
    const QString order = QStringLiteral(" ORDER BY s.name COLLATE NOCASE, s.id LIMIT ? OFFSET ?");

    std::optional<QString> expression;
    bool withStatusList = true;
    QString sql;
    if (!query.hasText()) {
        sql = queriesRecordSelect();
        // Hints SQLite to walk the name index, which already yields the name order that ORDER BY
        // asks for.
        sql.replace(QStringLiteral("FROM skins s"), QStringLiteral("FROM skins s INDEXED BY skins_name"));
        // With every status chosen no IN list is written, and withStatusList keeps the binding
        // below from binding any status.
        if (queriesAllStatuses(query.statuses))
            withStatusList = false;
        else
            sql += QStringLiteral(" WHERE s.status IN (") + statusList + u')';
        sql += order;
    } else {
        // hasText() can hold while no token survives, as for text made of punctuation only; that
        // gives no rows.
        expression = matchExpression(query.text);
        if (!expression)
            return {};
        if (isBroad(*expression)) {
            // Walks the name index and keeps the matches: SQLite 3.40 otherwise plans this through
            // skins_status and sorts every match in a temporary B-tree (tens of ms at 30,000).
            sql = queriesRecordSelect();
            sql.replace(QStringLiteral("FROM skins s"), QStringLiteral("FROM skins s INDEXED BY skins_name"));
            // Bind order matches the text: match expression, the statuses, then limit and offset.
            sql += QStringLiteral(" WHERE s.id IN (SELECT rowid FROM skins_fts WHERE skins_fts MATCH ?) "
                                  "AND s.status IN (")
                   + statusList + u')' + order;
        } else {
            // Ranks ids first and reads full records for the page only: with the record select
            // in the ranked statement itself, SQLite 3.40 computes the two file sub-queries of
            // every match before sorting. The outer sort repeats the inner keys, so the rows and
            // their order are those of the ranked join.
            sql = queriesRecordSelect();
            // The inner LIMIT and OFFSET do the paging, so the outer query only joins the page's
            // rows to skins and orders them again; the limit and offset bound below fill the inner
            // placeholders.
            sql.replace(QStringLiteral("FROM skins s"),
                        QStringLiteral("FROM (SELECT s.id AS id, bm25(skins_fts) AS rank, s.name AS name "
                                       "FROM skins s JOIN skins_fts ON skins_fts.rowid = s.id "
                                       "WHERE skins_fts MATCH ? AND s.status IN (")
                            + statusList
                            + QStringLiteral(") ORDER BY bm25(skins_fts), s.name COLLATE NOCASE, s.id "
                                             "LIMIT ? OFFSET ?) page JOIN skins s ON s.id = page.id"));
            sql += QStringLiteral(" ORDER BY page.rank, page.name COLLATE NOCASE, page.id");
        }
    }

    // Temporary, since the text varies with the branch and with the number of statuses.
    auto select = db_.temporaryStatement(sql);
    // Placeholders are positional in text order, match expression, statuses, limit, offset, and
    // every branch writes them in that order.
    int index = 1;
    if (expression)
        select->bind(index++, expression);
    if (withStatusList) {
        queriesBindStatuses(*select, index, statuses);
        index += static_cast<int>(statuses.size());
    }
    select->bind(index++, query.limit);
    // A negative offset is bound as 0.
    select->bind(index, std::max<qint64>(query.offset, 0));
    return queriesAllRecords(*select);
}

qint64 SkinIndexStore::countMatching(const SkinQuery& query)
{
    checkThread();
    // No limit applies to counting, so only an empty status set short-cuts to 0.
    if (query.statuses.isEmpty())
        return 0;
    const QStringList statuses = queriesStatusList(query.statuses);
    const bool all = queriesAllStatuses(query.statuses);
    std::optional<QString> expression;
    QString sql;
    if (query.hasText()) {
        expression = matchExpression(query.text);
        if (!expression)
            return 0;
        // With every status chosen the FTS table alone gives the count, without the join.
        if (all)
            sql = QStringLiteral("SELECT COUNT(*) FROM skins_fts WHERE skins_fts MATCH ?");
        else
            sql = QStringLiteral("SELECT COUNT(*) FROM skins s JOIN skins_fts ON skins_fts.rowid = s.id "
                                 "WHERE skins_fts MATCH ? AND s.status IN (")
                  + queriesPlaceholders(statuses.size()) + u')';
    } else if (all) {
        sql = QStringLiteral("SELECT COUNT(*) FROM skins");
    } else {
        sql = QStringLiteral("SELECT COUNT(*) FROM skins s WHERE s.status IN (") + queriesPlaceholders(statuses.size())
              + u')';
    }
    auto select = db_.temporaryStatement(sql);
    int index = 1;
    if (expression)
        select->bind(index++, expression);
    if (!all)
        queriesBindStatuses(*select, index, statuses);
    if (!select->step())
        return 0;
    return select->int64(0);
}

std::optional<SkinRecord> SkinIndexStore::neighbor(qint64 id, SkinNeighborDirection direction,
                                                    const QSet<SkinStatus>& statuses)
{
    checkThread();
    if (statuses.isEmpty())
        return std::nullopt;
    const bool next = direction == SkinNeighborDirection::next;
    const QString word = next ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString comparison = next ? QStringLiteral(">") : QStringLiteral("<");
    const QString tail = QStringLiteral("ORDER BY s.name COLLATE NOCASE ") + word + QStringLiteral(", s.id ") + word
                         + QStringLiteral(" LIMIT 1");
    const QStringList statusValues = queriesStatusList(statuses);
    const QString statusList = queriesPlaceholders(statusValues.size());
    const int n = static_cast<int>(statusValues.size());

    // When no skin has this id, the keyset step is skipped and the wrap query gives the first skin
    // in the chosen direction.
    if (const std::optional<SkinRecord> current = skin(id)) {
        // The keyset "name > ? OR (name = ? AND id > ?)" written as "name >= ? AND (name > ? OR
        // id > ?)": the same rows, but SQLite 3.40 can then seek in skins_name instead of reading
        // every skin of the statuses and sorting them (hundreds of ms at 100,000 skins).
        QString select = queriesRecordSelect();
        select.replace(QStringLiteral("FROM skins s"), QStringLiteral("FROM skins s INDEXED BY skins_name"));
        auto step = db_.temporaryStatement(select + QStringLiteral(" WHERE s.status IN (") + statusList
                                           + QStringLiteral(") AND s.name ") + comparison
                                           + QStringLiteral("= ? COLLATE NOCASE AND (s.name ") + comparison
                                           + QStringLiteral(" ? COLLATE NOCASE OR s.id ") + comparison
                                           + QStringLiteral(" ?) ") + tail);
        // Statuses fill positions 1 to n; the name twice and the id follow in their order in the
        // text.
        queriesBindStatuses(*step, 1, statusValues);
        step->bind(n + 1, current->name);
        step->bind(n + 2, current->name);
        step->bind(n + 3, current->id);
        if (step->step())
            return queriesRecord(*step);
    }
    // The wrap query walks the name index from its start (or end) likewise.
    QString wrapSelect = queriesRecordSelect();
    wrapSelect.replace(QStringLiteral("FROM skins s"), QStringLiteral("FROM skins s INDEXED BY skins_name"));
    auto wrap = db_.temporaryStatement(wrapSelect + QStringLiteral(" WHERE s.status IN (") + statusList
                                       + QStringLiteral(") ") + tail);
    queriesBindStatuses(*wrap, 1, statusValues);
    if (!wrap->step())
        return std::nullopt;
    return queriesRecord(*wrap);
}

std::optional<SkinRecord> SkinIndexStore::randomSkin(const QSet<SkinStatus>& statuses)
{
    checkThread();
    if (statuses.isEmpty())
        return std::nullopt;
    // Same two steps as randomSkinWithStatus, but with a status set bound into a temporary IN
    // list.
    const QStringList statusValues = queriesStatusList(statuses);
    qint64 id = 0;
    {
        auto select = db_.temporaryStatement(QStringLiteral("SELECT id FROM skins WHERE status IN (")
                                             + queriesPlaceholders(statusValues.size())
                                             + QStringLiteral(") ORDER BY random() LIMIT 1"));
        queriesBindStatuses(*select, 1, statusValues);
        if (!select->step())
            return std::nullopt;
        id = select->int64(0);
    }
    return skin(id);
}

QHash<QString, SkinRecord> SkinIndexStore::skinsWithMD5s(const QStringList& md5s)
{
    checkThread();
    QStringList valid;
    QSet<QString> seen;
    // Invalid and repeated md5s are dropped before any SQL; the first occurrence keeps its place.
    for (const QString& md5 : md5s) {
        if (queriesValidMD5(md5) && !seen.contains(md5)) {
            seen.insert(md5);
            valid.append(md5);
        }
    }
    QHash<QString, SkinRecord> found;
    // Example: 1,200 valid md5s run as chunks of 500, 500 and 200.
    for (qsizetype start = 0; start < valid.size(); start += queriesMD5Chunk) {
        const QStringList chunk = valid.mid(start, queriesMD5Chunk);
        auto select = db_.temporaryStatement(queriesRecordSelect() + QStringLiteral(" WHERE s.md5 IN (")
                                             + queriesPlaceholders(chunk.size()) + u')');
        queriesBindStatuses(*select, 1, chunk);
        while (select->step()) {
            SkinRecord record = queriesRecord(*select);
            // Results are keyed by md5; skins_md5 is not a unique index, so when two skins share
            // an md5 the later row read replaces the earlier one.
            if (record.md5)
                found.insert(*record.md5, std::move(record));
        }
    }
    return found;
}

} // namespace SkinLibrary
