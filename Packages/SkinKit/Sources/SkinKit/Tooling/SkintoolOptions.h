// The options of skintool's single-skin form: open a skin archive (or every archive of a folder)
// and, with --png, render the main window to PNG and optionally compare it with references.
// parse() is pure like CorpusOptions::parse; a second positional word is reported only after
// every word was read, so a later unknown option or bad value is reported instead.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <variant>

namespace SkinKit {

struct SkintoolOptions {
    enum class State { webamp, idle };

    struct UsageError {
        QString description;
        bool operator==(const UsageError&) const = default;
    };

    bool verbose = false;
    std::optional<QString> png;      // the PNG file (or, for a folder input, folder) to write
    State state = State::webamp;
    qint64 scale = 1;
    std::optional<QString> compare;  // the folder of reference images (scale 1)
    bool noRegion = false;
    QString input;                   // a skin archive or a folder

    bool operator==(const SkintoolOptions&) const = default;

    // "webamp" or "idle"; nothing for any other text.
    static std::optional<State> stateFromText(const QString& text);

    // Every word after the program's name.
    static std::variant<SkintoolOptions, UsageError> parse(const QStringList& words);
    static QString usage();
};

} // namespace SkinKit
