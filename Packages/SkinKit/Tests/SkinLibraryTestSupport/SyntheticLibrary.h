// A generated library of N skins for the benchmarks, deterministic for one N: names of two or
// three words from a vocabulary of a few thousand made-up words plus a number, a readme of a
// few hundred words on every other skin, statuses about 70 % ok, 15 % partial, 15 % failed, one
// file each, MD5 set. Three marker words, made of letters the vocabulary never starts with,
// sit in names at fixed rates so searches of known breadth exist:
//   fewHundredWord()  one skin in 300 (about 333 matches in 100,000): the ranked path;
//   nearLimitWord()   one skin in 52 (about 1,900): ranked, close to the 2,000 limit;
//   broadWord()       one skin in 3 (about 33,000): the broad, name-ordered path.
#pragma once

#include "SkinLibrary/IngestOutcome.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace SkinLibraryTestSupport {

class SyntheticLibrary {
public:
    static QList<SkinLibrary::IngestOutcome> outcomes(qint64 count);
    static QString md5Of(qint64 index);

    static QString fewHundredWord() { return QStringLiteral("zephyr"); }
    static QString nearLimitWord() { return QStringLiteral("quasar"); }
    static QString broadWord() { return QStringLiteral("xylophone"); }
};

} // namespace SkinLibraryTestSupport
