// Index fixtures written through the store or through a raw connection.
#include "SkinLibraryTestSupport/IndexFixtures.h"

#include "SkinLibraryTestSupport/RawConnection.h"
#include "SkinLibraryTestSupport/SchemaTexts.h"

#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>

using SkinLibrary::IngestOutcome;
using SkinLibrary::SkinIndexStore;

namespace SkinLibraryTestSupport {

// SHA-256 of the seed's UTF-8 bytes as 64 lower-case hex characters; md5For below gives 32.
QString IndexFixtures::hashFor(const QString& seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString IndexFixtures::md5For(const QString& seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList IndexFixtures::fill(SkinIndexStore& store, const QList<FixtureSkin>& skins)
{
    QStringList hashes;
    for (qsizetype i = 0; i < skins.size(); ++i) {
        const FixtureSkin& skin = skins[i];
        // The table index is part of the seed, so two skins named "Alpha" get "Alpha#0" and
        // "Alpha#1" and hence distinct hashes.
        const QString hash = hashFor(skin.name + QStringLiteral("#") + QString::number(i));
        QList<IngestOutcome> outcomes;
        for (const QString& path : skin.paths) {
            // Each path becomes one parsed outcome under the skin's hash, with fixed numbers
            // varying only by table index; an absent md5 is passed as an empty text.
            outcomes.append(IngestOutcome::parsed({path, 1000 + i, 1.5e9}, hash, skin.name, skin.readme, skin.status,
                                                  skin.warnings, 1, skin.md5.value_or(QString())));
        }
        // Checked before apply, so a pathless skin writes nothing, though the skins before it are
        // already stored.
        if (outcomes.isEmpty())
            throw std::invalid_argument("a fixture skin needs a path");
        store.apply(outcomes);
        // apply stores the empty text given for a missing md5; this UPDATE replaces it with SQL
        // NULL.
        if (!skin.md5) {
            auto clear = store.database().temporaryStatement(QStringLiteral("UPDATE skins SET md5 = NULL WHERE hash = ?"));
            clear->bind(1, hash);
            clear->step();
        }
        hashes.append(hash);
    }
    return hashes;
}

// Written with raw SQL inside one transaction; if a statement throws, closing the connection drops
// the uncommitted rows.
void IndexFixtures::writeVersionOneFile(const QString& path)
{
    RawConnection raw(path);
    raw.exec(QStringLiteral("BEGIN"));
    for (const QString& sql : SchemaTexts::versionOne())
        raw.exec(sql);
    // %1 and %2 receive hashFor("Alpha") and hashFor("Beta"); the C++ '\n' puts a real line break
    // into Beta's warnings.
    raw.exec(QStringLiteral(
        "INSERT INTO skins(id, hash, name, readme, status, warnings, size, parser_version, first_indexed) VALUES "
        "(1, '%1', 'Alpha', 'first readme', 'ok', '', 100, 1, 1700000000.5), "
        "(2, '%2', 'Beta', NULL, 'partial', 'one\ntwo', 200, 1, 1700000001.5);"
        "INSERT INTO files(path, size, mtime, skin_id) VALUES ('alpha.wsz', 100, 10.5, 1), "
        "('beta.wsz', 200, 20.5, 2), ('b2.wsz', 200, 21.5, 2);")
                 .arg(hashFor(QStringLiteral("Alpha")), hashFor(QStringLiteral("Beta"))));
    raw.exec(QStringLiteral("PRAGMA user_version = 1; COMMIT"));
}

void IndexFixtures::writeNewerFile(const QString& path)
{
    RawConnection raw(path);
    // journal_mode is set before BEGIN because SQLite cannot switch to WAL inside a transaction.
    raw.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    raw.exec(QStringLiteral("BEGIN"));
    for (const QString& sql : SchemaTexts::all())
        raw.exec(sql);
    raw.exec(QStringLiteral("PRAGMA user_version = 3; COMMIT"));
}

void IndexFixtures::writeTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the text fixture");
    for (int line = 0; line < 20; ++line)
        file.write("This is a plain text file, not a skin index.\n");
}

// The inner block destroys the store before the file is reopened; 40 skins with readmes repeated
// 40 times make the file span many pages.
void IndexFixtures::writeCorruptIndex(const QString& path)
{
    {
        SkinIndexStore store(path);
        QList<FixtureSkin> skins;
        for (int i = 0; i < 40; ++i) {
            skins.append(FixtureSkin{QStringLiteral("Damaged %1").arg(i), SkinLibrary::SkinStatus::ok, {},
                                     QStringLiteral("readme words %1 ").arg(i).repeated(40),
                                     {QStringLiteral("damaged-%1.wsz").arg(i)}, md5For(QString::number(i))});
        }
        fill(store, skins);
        store.checkpoint();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the index to damage it");
    // Assumes 4096-byte pages and refuses a file no larger than one page, which would otherwise go
    // undamaged.
    const qint64 pageSize = 4096;
    const qint64 size = file.size();
    if (size <= pageSize)
        throw std::runtime_error("the index to damage has one page");
    file.seek(pageSize);
    // Only the first page, holding the header, is kept; every later byte becomes 0x5a.
    file.write(QByteArray(size - pageSize, '\x5a'));
}

} // namespace SkinLibraryTestSupport
