// Checks of a direct JSON reader (Support::JSONDirectCursor's readers: the saved queue's, the
// folder index cache file's) against the reading through Qt's JSON reader it stands in for: what
// the direct reader takes reads alike through Qt's reader, and the reading that tries the direct
// reader first agrees with Qt's on every text. Random edits of a written text give texts of every
// shape near the ones the writer makes.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace TestSupport {

// The readings of one text: `direct` by the direct reader, `throughQt` by Qt's reader alone,
// `combined` by the one that tries the direct reader first. `identical` compares two records,
// answering a testing::AssertionResult. Returns whether the direct reader took the text.
template <typename T, typename Identical>
bool readsAlikeThroughQt(const QByteArray& text, const std::optional<T>& direct, const std::optional<T>& throughQt,
                         const std::optional<T>& combined, Identical identical)
{
    if (direct) {
        EXPECT_TRUE(throughQt) << "taken directly, refused by Qt's reading: " << text.toStdString();
        if (throughQt) {
            EXPECT_TRUE(identical(*direct, *throughQt)) << text.toStdString();
        }
    }
    EXPECT_EQ(combined.has_value(), throughQt.has_value()) << text.toStdString();
    if (combined && throughQt) {
        EXPECT_TRUE(identical(*combined, *throughQt)) << text.toStdString();
    }
    return direct.has_value();
}

// `text` with one to three edits, each a removed run, an inserted token (JSON's punctuation and
// words, escapes, bytes that are not UTF-8, or one of `tokens`), a changed byte or a cut.
inline QByteArray editedJSON(QByteArray text, std::mt19937& random, const QByteArrayList& tokens)
{
    static const QByteArrayList common = {"{", "}", "[", "]", ",", ":", "\"", "\\", " ", "null", "true",
                                          "-", "0", "1.5e3", "\\u0041", QByteArray(1, '\0'), "\xc3", "\xff"};
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int edits = pick(1, 3);
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
        const qsizetype at = pick(0, int(text.size()) - 1);
        const int token = pick(0, int(common.size() + tokens.size()) - 1);
        switch (pick(0, 3)) {
        case 0: text.remove(at, pick(1, 4)); break;
        case 1: text.insert(at, token < common.size() ? common[token] : tokens[token - common.size()]); break;
        case 2: text[at] = char(pick(0, 255)); break;
        case 3: text.truncate(at); break;
        }
    }
    return text;
}

} // namespace TestSupport
