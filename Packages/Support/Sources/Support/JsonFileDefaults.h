// The user-defaults store of the application: a JSON file (DefaultsCodec.h) in the config
// folder, read once when the store is made and rewritten whole, atomically, at each change.
//
// A file that cannot be read as defaults is never overwritten: it is renamed aside with a
// ".corrupt" suffix (a free name, so an older damaged copy stays too), one line is logged and
// the store starts empty. When even that rename fails, or the file exists but cannot be read,
// the store starts empty and does not write this run. A failed write is logged; the value stays
// in effect in memory and the next successful write keeps it.
#pragma once

#include "Support/Defaults.h"

namespace Support {

class JsonFileDefaults final : public Defaults {
    Q_OBJECT

public:
    // "defaults.json" in AppPaths::configFolder().
    static QString standardPath();

    explicit JsonFileDefaults(const QString& path = standardPath(), QObject* parent = nullptr);

    QString path() const { return path_; }
    // False when the file found at start could be neither read nor moved aside.
    bool isWritable() const { return writable_; }

protected:
    // Defaults
    void keep(const QVariantMap& values) override;

private:
    struct Loaded {
        QVariantMap values;
        bool writable;
    };
    static Loaded load(const QString& path);
    JsonFileDefaults(const QString& path, Loaded loaded, QObject* parent);

    QString path_;
    bool writable_;
};

} // namespace Support
