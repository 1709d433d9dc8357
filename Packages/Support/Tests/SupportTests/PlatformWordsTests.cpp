/*
 * Checks that PlatformWords::apply rewrites phrases naming another desktop's facilities into this
 * desktop's wording. The rewrite works inside longer sentences and more than once in one text,
 * while other texts, identifiers and the empty string pass unchanged. A second test runs each
 * replacement from table() through apply again, showing that no replacement contains a phrase that
 * would itself be rewritten.
 */
#include "Support/PlatformWords.h"

#include <gtest/gtest.h>

namespace {

struct PlatformWordsCase {
    const char* id;
    QString text;
    QString shown;
};

TEST(PlatformWords, TheProductsTextsNameThisDesktopsFacilities)
{
    // The "both cases" row shows the capitalised and the lower-case form of a phrase each replaced
    // in one text. The last rows show matching is by phrase: a hyphenated identifier built from
    // the same words is left alone.
    const QList<PlatformWordsCase> cases{
        {"menu item", QStringLiteral("Show in Finder"), QStringLiteral("Show in Files")},
        {"token status", QStringLiteral("Saved in Keychain"), QStringLiteral("Saved in the keyring")},
        {"store failure", QStringLiteral("The Keychain could not be read."),
         QStringLiteral("The keyring could not be read.")},
        {"store refusal", QStringLiteral("The Keychain refused the request (locked, status 5)."),
         QStringLiteral("The keyring refused the request (locked, status 5).")},
        {"plain http", QStringLiteral("macOS blocks this connection. Use https; plain http works only on the local "
                                      "network or Tailscale."),
         QStringLiteral("Tavlen refuses an unencrypted connection to a public address. Use https; plain http works "
                        "only on the local network or Tailscale.")},
        {"notice detail", QStringLiteral("see Console"), QStringLiteral("see the log (journalctl)")},
        {"output name", QStringLiteral("This Mac"), QStringLiteral("This Computer")},
        {"both cases in one text",
         QStringLiteral("This Mac isn't connected to Music Assistant. Turn on Play on this Mac in Settings."),
         QStringLiteral("This Computer isn't connected to Music Assistant. Turn on Play on this computer in "
                        "Settings.")},
        {"other texts stay", QStringLiteral("Move to Trash"), QStringLiteral("Move to Trash")},
        {"an identifier is no phrase", QStringLiteral("this-mac"), QStringLiteral("this-mac")},
        {"empty", QString(), QString()},
    };
    for (const PlatformWordsCase& c : cases)
        EXPECT_EQ(Support::PlatformWords::apply(c.text), c.shown) << c.id;
}

TEST(PlatformWords, NoReplacementNamesAnotherPlatformAgain)
{
    // Each replacement must come back unchanged; otherwise a second pass over shown text would
    // alter it again.
    for (const auto& [phrase, words] : Support::PlatformWords::table())
        EXPECT_EQ(Support::PlatformWords::apply(words), words) << phrase.toStdString();
}

} // namespace
