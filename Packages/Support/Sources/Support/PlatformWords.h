// The product's texts were written for another desktop and some name its facilities ("Show in
// Finder", "Keychain", "This Mac", "see Console"). What a user reads here names this desktop's
// instead: this one table maps each such phrase to the words used here, and every user-facing
// text that holds one reads it through apply(). Stored keys, identifiers and wire values (the
// output id "this-mac", the keyring's service names) never pass through it.
//
// Pure; any thread.
#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace Support::PlatformWords {

// (phrase, words here), in the order apply() replaces them: a phrase that holds a shorter one
// comes first.
const QList<std::pair<QString, QString>>& table();

// `text` with every phrase of the table replaced by its words; any other text as it is.
QString apply(QString text);

} // namespace Support::PlatformWords
