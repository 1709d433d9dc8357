/*
 * Keeps one ordered table of phrases and rewrites text by plain substring replacement, applying
 * each pair in turn to the whole text, so a later pair sees the output of the earlier ones.
 */
#include "Support/PlatformWords.h"

namespace Support::PlatformWords {

const QList<std::pair<QString, QString>>& table()
{
    // Built once on first use as a function-local static. A longer phrase that contains a bare
    // word comes before that word alone, or the word's replacement would break the longer match.
    static const QList<std::pair<QString, QString>> replacements{
        // Plain http to a public address is refused by Tavlen's own address rule here.
        {QStringLiteral("macOS blocks this connection."),
         QStringLiteral("Tavlen refuses an unencrypted connection to a public address.")},
        {QStringLiteral("Show in Finder"), QStringLiteral("Show in Files")},
        {QStringLiteral("Saved in Keychain"), QStringLiteral("Saved in the keyring")},
        {QStringLiteral("The Keychain"), QStringLiteral("The keyring")},
        {QStringLiteral("Keychain"), QStringLiteral("keyring")},
        {QStringLiteral("see Console"), QStringLiteral("see the log (journalctl)")},
        {QStringLiteral("This Mac"), QStringLiteral("This Computer")},
        {QStringLiteral("this Mac"), QStringLiteral("this computer")},
    };
    return replacements;
}

QString apply(QString text)
{
    // QString::replace is case-sensitive here, so capitalised and lower-case forms need their own
    // entries.
    for (const auto& [phrase, words] : table())
        text.replace(phrase, words);
    return text;
}

} // namespace Support::PlatformWords
