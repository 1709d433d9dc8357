// Generation of synthetic skin libraries.
#include "SkinLibraryTestSupport/SyntheticLibrary.h"

#include "SkinLibraryTestSupport/IndexFixtures.h"

#include <QRandomGenerator>
#include <QStringList>

using SkinLibrary::IngestOutcome;
using SkinLibrary::SkinStatus;

namespace SkinLibraryTestSupport {

namespace {

// Words of two to four consonant-vowel syllables; no word starts with q, x or z.
QStringList syntheticVocabulary(QRandomGenerator& random, int size)
{
    // The consonants have no q, x or z, so no vocabulary word begins with a marker word's first
    // letter. random.bounded(13) and bounded(5) index only the letters, never the closing NUL.
    static const char consonants[] = "bdfgklmnprstv";
    static const char vowels[] = "aeiou";
    QStringList words;
    while (words.size() < size) {
        QString word;
        // Two to four syllables give words of four to eight letters. Duplicate words are not
        // filtered out.
        const int syllables = 2 + static_cast<int>(random.bounded(3));
        for (int s = 0; s < syllables; ++s) {
            word += QLatin1Char(consonants[random.bounded(13)]);
            word += QLatin1Char(vowels[random.bounded(5)]);
        }
        words.append(word);
    }
    return words;
}

} // namespace

// Derived from "synthetic-<index>", so a test can recompute skin i's MD5 without generating the
// outcomes.
QString SyntheticLibrary::md5Of(qint64 index)
{
    return IndexFixtures::md5For(QStringLiteral("synthetic-%1").arg(index));
}

QList<IngestOutcome> SyntheticLibrary::outcomes(qint64 count)
{
    // The fixed seed, and the vocabulary drawn first from the same generator, make the result a
    // function of count alone. The draws per skin run in index order, so the first k outcomes are
    // the same for any count of at least k.
    QRandomGenerator random(20240611);
    const QStringList vocabulary = syntheticVocabulary(random, 3000);
    auto word = [&] { return vocabulary[random.bounded(static_cast<int>(vocabulary.size()))]; };

    QList<IngestOutcome> result;
    result.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        QStringList nameWords;
        const int words = 2 + static_cast<int>(random.bounded(2));
        for (int w = 0; w < words; ++w)
            nameWords.append(word());
        // Markers are appended after the random words, so the first word is always from the
        // vocabulary. For example, i = 7 gets "zephyr" (7 % 300 == 7) and "xylophone" (7 % 3 == 1)
        // but not "quasar" (7 % 52 is 7).
        if (i % 300 == 7)
            nameWords.append(fewHundredWord());
        if (i % 52 == 11)
            nameWords.append(nearLimitWord());
        if (i % 3 == 1)
            nameWords.append(broadWord());
        nameWords[0][0] = nameWords[0][0].toUpper();
        // The trailing index makes every name unique, even when the random words repeat.
        nameWords.append(QString::number(i));

        std::optional<QString> readme;
        // Even indices get a readme of 200 to 399 vocabulary words; odd indices get none.
        if (i % 2 == 0) {
            QStringList text;
            const int length = 200 + static_cast<int>(random.bounded(200));
            for (int w = 0; w < length; ++w)
                text.append(word());
            readme = text.join(u' ');
        }

        // Roll 0–69 gives ok (70 values), 70–84 gives partial (15), and 85–99 gives failed (15).
        const quint32 roll = random.bounded(100);
        const SkinStatus status = roll < 70 ? SkinStatus::ok : roll < 85 ? SkinStatus::partial : SkinStatus::failed;
        QStringList warnings;
        if (status == SkinStatus::partial)
            warnings.append(QStringLiteral("Missing sheet"));
        if (status == SkinStatus::failed)
            warnings.append(QStringLiteral("Unreadable archive"));

        // Zero-padded to six digits, so skin 42 is "Synthetic/000042.wsz" and name order matches
        // index order up to 999,999. Its stamp has size 20042 and mtime 1.7e9 + 42.
        const QString path = QStringLiteral("Synthetic/%1.wsz").arg(i, 6, 10, QLatin1Char('0'));
        result.append(IngestOutcome::parsed({path, 20000 + i, 1.7e9 + static_cast<double>(i)},
                                            IndexFixtures::hashFor(path), nameWords.join(u' '), readme, status,
                                            warnings, 1, md5Of(i)));
    }
    return result;
}

} // namespace SkinLibraryTestSupport
