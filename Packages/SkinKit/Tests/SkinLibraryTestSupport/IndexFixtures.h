// Index stores and index files for tests:
//   fill        writes a table of skins through apply(), one call per skin in table order (so
//               ids follow the table), as an index pass would; returns each skin's hash.
//   hashFor     the content hash fixtures give a skin: SHA-256 hex of a seed text.
//   md5For      a valid lower-case MD5 text from a seed.
//   write*      files in states a store meets: version 1 with rows, a newer version in WAL mode,
//               a text file, and a damaged version-2 index (its pages after the first
//               overwritten).
#pragma once

#include "SkinLibraryTestSupport/FixtureSkin.h"

#include "SkinLibrary/SkinIndexStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SkinLibraryTestSupport {

class IndexFixtures {
public:
    static QStringList fill(SkinLibrary::SkinIndexStore& store, const QList<FixtureSkin>& skins);

    static QString hashFor(const QString& seed);
    static QString md5For(const QString& seed);

    // The version-1 schema with two skins ("Alpha" with one file "alpha.wsz", "Beta" with the
    // files "beta.wsz" and "b2.wsz"), user_version 1, rollback journal.
    static void writeVersionOneFile(const QString& path);
    // A version-2 schema in WAL mode with user_version 3, as a newer build writes it.
    static void writeNewerFile(const QString& path);
    // A text file named like the index.
    static void writeTextFile(const QString& path);
    // A filled version-2 index whose pages after the first are overwritten.
    static void writeCorruptIndex(const QString& path);
};

} // namespace SkinLibraryTestSupport
