// The schema statements of versions 1 and 2, written out.
#include "SkinLibraryTestSupport/SchemaTexts.h"

namespace SkinLibraryTestSupport {

// SQLite needs these ten statements in this order: skins must exist before files references it,
// and skins_fts must exist before the triggers that write to it. skins_fts is an external-content
// FTS5 table keyed by skins.id, so it holds no text of its own, and only the triggers keep it in
// step.
QStringList SchemaTexts::versionOne()
{
    // An insert adds the new name and readme. A delete sends FTS5's 'delete' command with the old
    // values. An update of name or readme does both, old entry out and new one in; updates of
    // other columns fire no trigger.
    return {
        QStringLiteral("CREATE TABLE skins (\n  id INTEGER PRIMARY KEY,\n  hash TEXT NOT NULL UNIQUE,\n"
                       "  name TEXT NOT NULL,\n  readme TEXT,\n  status TEXT NOT NULL,\n"
                       "  warnings TEXT NOT NULL DEFAULT '',\n  size INTEGER NOT NULL,\n"
                       "  parser_version INTEGER NOT NULL,\n  first_indexed REAL NOT NULL\n)"),
        QStringLiteral("CREATE TABLE files (\n  path TEXT PRIMARY KEY,\n  size INTEGER NOT NULL,\n"
                       "  mtime REAL NOT NULL,\n"
                       "  skin_id INTEGER NOT NULL REFERENCES skins(id) ON DELETE CASCADE\n)"),
        QStringLiteral("CREATE INDEX files_skin ON files(skin_id)"),
        QStringLiteral("CREATE INDEX skins_status ON skins(status)"),
        QStringLiteral("CREATE INDEX skins_name ON skins(name COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        QStringLiteral("CREATE VIRTUAL TABLE skins_fts USING fts5(name, readme, content='skins', content_rowid='id', "
                       "tokenize='unicode61 remove_diacritics 2')"),
        QStringLiteral("CREATE TRIGGER skins_ai AFTER INSERT ON skins BEGIN INSERT INTO skins_fts(rowid, name, "
                       "readme) VALUES (new.id, new.name, new.readme); END"),
        QStringLiteral("CREATE TRIGGER skins_ad AFTER DELETE ON skins BEGIN INSERT INTO skins_fts(skins_fts, rowid, "
                       "name, readme) VALUES ('delete', old.id, old.name, old.readme); END"),
        QStringLiteral("CREATE TRIGGER skins_au AFTER UPDATE OF name, readme ON skins BEGIN INSERT INTO "
                       "skins_fts(skins_fts, rowid, name, readme) VALUES ('delete', old.id, old.name, old.readme); "
                       "INSERT INTO skins_fts(rowid, name, readme) VALUES (new.id, new.name, new.readme); END"),
    };
}

// Must run after versionOne(), because the ALTER needs skins to exist. The md5 column has no
// default, so rows already present read NULL there.
QStringList SchemaTexts::versionTwo()
{
    return {
        QStringLiteral("ALTER TABLE skins ADD COLUMN md5 TEXT"),
        QStringLiteral("CREATE INDEX skins_md5 ON skins(md5)"),
    };
}

} // namespace SkinLibraryTestSupport
