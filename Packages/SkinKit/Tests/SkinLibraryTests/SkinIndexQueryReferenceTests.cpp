// The store's faster statements (ranked page read after ranking, the name index forced for the
// broad listing and for neighbour steps) against the plain statements they stand for, on one
// library with many equal names, case twins and equal ranks.
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/RawConnection.h"

#include "TestSupport/TemporaryFolder.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace SkinLibrary;
using SkinLibraryTestSupport::IndexFixtures;
using SkinLibraryTestSupport::RawConnection;

namespace {

// Every reference statement selects only the skin id, so each plain query returns the same id
// column that referenceIDs makes from the store's records, and the two lists compare directly.
const QString referenceSelectIDs = QStringLiteral("SELECT s.id FROM skins s");

// Builds the SQL literal list for an IN clause by quoting each status's raw value. The sort gives
// one fixed text whatever order the QSet yields; the order has no effect on IN.
QString referenceStatusList(const QSet<SkinStatus>& statuses)
{
    QStringList raw;
    for (SkinStatus status : statuses)
        raw.append("'" + rawValue(status) + "'");
    raw.sort();
    return raw.join(',');
}

// Turns a page of records into decimal id strings, the form raw.rows returns, so a whole page
// compares with one EXPECT_EQ.
QStringList referenceIDs(const QList<SkinRecord>& records)
{
    QStringList ids;
    for (const SkinRecord& record : records)
        ids.append(QString::number(record.id));
    return ids;
}

// Builds 2300 skins whose names come from six words that include the case twins "Amber"/"amber"
// and "Cobalt"/"cobalt". Many names are therefore equal under NOCASE, so pages and neighbour steps
// depend on the id tie-break as well as on the name.
struct SkinIndexQueryReferenceFixture : testing::Test {
    TestSupport::TemporaryFolder folder;
    QString path = folder.filePath("index.sqlite");
    SkinIndexStore store{path};

    void SetUp() override
    {
        const QStringList words{"Amber", "amber", "Blue", "Cobalt", "cobalt", "Dune"};
        // The fixed seed makes every run build the same library, so a failing page can be
        // reproduced.
        QRandomGenerator random(7);
        QList<IngestOutcome> outcomes;
        for (int i = 0; i < 2300; ++i) {
            QString name = words[random.bounded(6)] + " " + words[random.bounded(6)];
            // Only i = 3, 103, …, 2203 get "rare": 23 skins, a small match set that fits inside
            // every page window.
            if (i % 100 == 3)
                name += " rare";
            name += " wide"; // every skin: the broad word
            std::optional<QString> readme;
            // One skin in three gets a readme with one to three "amber" words and "dune". This
            // varies the bm25 scores while leaving many equal ones for name and id to order.
            if (i % 3 == 0)
                readme = QString("amber ").repeated(1 + random.bounded(3)) + "dune";
            // The roll spreads skins over the three statuses, so each status set below cuts a
            // different subset out of every match set.
            const quint32 roll = random.bounded(3);
            const SkinStatus status = roll == 0 ? SkinStatus::ok : roll == 1 ? SkinStatus::partial : SkinStatus::failed;
            outcomes.append(IngestOutcome::parsed({QStringLiteral("r%1.wsz").arg(i), 1, 1},
                                                  IndexFixtures::hashFor(QString::number(i)), name, readme, status, {},
                                                  1, ""));
        }
        // Every path and hash differs, so the single apply yields 2300 separate skins.
        store.apply(outcomes);
    }
};

} // namespace

TEST_F(SkinIndexQueryReferenceFixture, RankedAndBroadPagesMatchThePlainStatements)
{
    RawConnection raw(path);
    const QList<QSet<SkinStatus>> statusSets{
        {SkinStatus::ok, SkinStatus::partial, SkinStatus::failed}, {SkinStatus::ok, SkinStatus::partial}, {SkinStatus::failed}};
    struct ReferenceSearchCase {
        const char* text;
        bool broad;
    };
    const ReferenceSearchCase searches[] = {{"rare", false}, {"dune", false}, {"cobalt", false}, {"amber", false},
                                            {"wide", true}, {"wi amb", false}};
    for (const auto& search : searches) {
        // The plain statement uses the same match expression the store builds, so only the
        // ordering, status filter and paging are under test, not the parsing of the text.
        const QString expression = *SkinIndexStore::matchExpression(search.text);
        for (const auto& statuses : statusSets) {
            // The windows are a first page, a middle page starting at 120, and a limit of 2000
            // that covers nearly the whole library.
            for (const auto& [limit, offset] : {std::pair<qint64, qint64>{200, 0}, {50, 120}, {2000, 0}}) {
                // The broad word matches every skin and is ordered by name and id only. Other
                // searches join the full-text table and order by bm25 first, with name and id
                // breaking equal ranks.
                const QString where = search.broad
                    ? " WHERE s.id IN (SELECT rowid FROM skins_fts WHERE skins_fts MATCH '" + expression
                          + "') AND s.status IN (" + referenceStatusList(statuses)
                          + ") ORDER BY s.name COLLATE NOCASE, s.id"
                    : " JOIN skins_fts ON skins_fts.rowid = s.id WHERE skins_fts MATCH '" + expression
                          + "' AND s.status IN (" + referenceStatusList(statuses)
                          + ") ORDER BY bm25(skins_fts), s.name COLLATE NOCASE, s.id";
                const QStringList expected =
                    raw.rows(referenceSelectIDs + where + QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset));
                const auto page = store.skinsMatching(SkinQuery{search.text, statuses, limit, offset});
                EXPECT_EQ(referenceIDs(page), expected) << search.text << " " << limit << "/" << offset;
            }
        }
    }
}

TEST_F(SkinIndexQueryReferenceFixture, NeighbourStepsMatchThePlainStatements)
{
    RawConnection raw(path);
    const QList<QSet<SkinStatus>> statusSets{
        {SkinStatus::ok, SkinStatus::partial, SkinStatus::failed}, {SkinStatus::ok, SkinStatus::partial}, {SkinStatus::failed}};
    // The ids include the first rows, a middle one, 2300, and 99999, which is beyond the 2300
    // skins. The unknown id exercises the path where no current name exists.
    for (qint64 id : {1, 2, 3, 17, 500, 1201, 2299, 2300, 99999}) {
        for (const auto& statuses : statusSets) {
            for (bool next : {true, false}) {
                const QString word = next ? "ASC" : "DESC";
                const QString comparison = next ? ">" : "<";
                const QString tail = " ORDER BY s.name COLLATE NOCASE " + word + ", s.id " + word + " LIMIT 1";
                const QString filter = " WHERE s.status IN (" + referenceStatusList(statuses) + ")";
                QStringList expected;
                // The current skin's name is read regardless of status, so a skin outside the
                // filter still anchors the step.
                const QStringList current = raw.rows("SELECT name FROM skins WHERE id = " + QString::number(id));
                if (!current.isEmpty()) {
                    // Doubling single quotes keeps a name containing an apostrophe a valid SQL
                    // literal.
                    const QString name = "'" + QString(current.first()).replace("'", "''") + "'";
                    // The next skin is the first one after (name, id) in NOCASE order, with equal
                    // names ordered by id; previous mirrors this with "<" and DESC.
                    expected = raw.rows(referenceSelectIDs + filter + " AND (s.name " + comparison + " " + name
                                        + " COLLATE NOCASE OR (s.name = " + name + " COLLATE NOCASE AND s.id "
                                        + comparison + " " + QString::number(id) + "))" + tail);
                }
                // With no neighbour, or no such id, the expected row wraps to the first skin of
                // the filtered list in that direction. It stays empty only when the filter matches
                // nothing, which is when neighbor must return nothing.
                if (expected.isEmpty())
                    expected = raw.rows(referenceSelectIDs + filter + tail);
                const auto found =
                    store.neighbor(id, next ? SkinNeighborDirection::next : SkinNeighborDirection::previous, statuses);
                EXPECT_EQ(found ? QStringList{QString::number(found->id)} : QStringList(), expected)
                    << id << " " << word.toStdString();
            }
        }
    }
}
