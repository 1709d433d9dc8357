/*
 * Converts the window layout to and from its JSON record in the defaults. load parses the stored
 * bytes and rejects any record that breaks the expected shape. save encodes only layouts whose
 * positions are all finite.
 */
#include "WindowDocking/WindowLayoutStore.h"

#include "Support/CheckedNumbers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace WindowDocking {

namespace {

const QString versionMember = QStringLiteral("version");
const QString windowsMember = QStringLiteral("windows");
const QString leftMember = QStringLiteral("left");
const QString topMember = QStringLiteral("top");

std::optional<WindowLayout::Entry> entryFromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue left = object.value(leftMember);
    const QJsonValue top = object.value(topMember);
    // Both coordinates must be JSON numbers; a missing member reads as undefined and fails this
    // test, as does a string such as "12".
    if (!left.isDouble() || !top.isDouble())
        return std::nullopt;
    return WindowLayout::Entry{left.toDouble(), top.toDouble()};
}

std::optional<WindowLayout> layoutFromJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Malformed JSON gives none, and so does a top level that is an array or a scalar.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue version = object.value(versionMember);
    if (!version.isDouble())
        return std::nullopt;
    // Qt's JSON model does not tell 1 from 1.0; a whole number in int range is an integer.
    const std::optional<int> versionNumber = Support::exactInt<int>(version.toDouble());
    if (!versionNumber)
        return std::nullopt;

    const QJsonValue windows = object.value(windowsMember);
    if (!windows.isObject())
        return std::nullopt;
    WindowLayout layout;
    layout.version = *versionNumber;
    const QJsonObject windowsObject = windows.toObject();
    for (auto it = windowsObject.begin(); it != windowsObject.end(); ++it) {
        const std::optional<WindowKind> kind = windowKindFromRawValue(it.key());
        // A member whose name is not a window kind is skipped, but a known kind with a malformed
        // entry rejects the whole record.
        if (!kind)
            continue;
        const std::optional<WindowLayout::Entry> entry = entryFromJson(it.value());
        if (!entry)
            return std::nullopt;
        layout.windows.insert(*kind, *entry);
    }

    // The version is compared only after the windows parse, so a record with a damaged windows
    // member gives none whatever its version.
    if (layout.version != WindowLayout::currentVersion)
        return std::nullopt;
    return layout;
}

bool isFinite(const WindowLayout& layout)
{
    bool finite = true;
    layout.windows.forEach([&](WindowKind, const WindowLayout::Entry& entry) {
        // An empty layout counts as finite, so it is saved with an empty windows object.
        finite = finite && std::isfinite(entry.left) && std::isfinite(entry.top);
    });
    return finite;
}

} // namespace

QString WindowLayoutStore::defaultKey()
{
    return QStringLiteral("windowLayout");
}

WindowLayoutStore::WindowLayoutStore(Support::Defaults& defaults, QString key)
    : defaults_(defaults), key_(std::move(key))
{
}

std::optional<WindowLayout> WindowLayoutStore::load() const
{
    const Support::DefaultsRead<QByteArray> stored = defaults_.dataValue(key_);
    // A key with no stored value gives none without any parsing.
    if (!stored.isFound())
        return std::nullopt;
    return layoutFromJson(*stored.value());
}

void WindowLayoutStore::save(const WindowLayout& layout) const
{
    // Qt's JSON writer (6.4) writes NaN and infinities as null, which would read back as a
    // damaged record; such a record is an encoding failure and nothing is written.
    if (!isFinite(layout))
        return;

    QJsonObject windows;
    layout.windows.forEach([&](WindowKind kind, const WindowLayout::Entry& entry) {
        windows.insert(rawValue(kind), QJsonObject{{leftMember, entry.left}, {topMember, entry.top}});
    });
    // QJsonObject keeps its members sorted by name, so the keys come out in sorted order.
    const QJsonObject record{{versionMember, layout.version}, {windowsMember, windows}};
    // The bytes are stored as a data value, which load reads back through dataValue.
    defaults_.set(key_, QVariant(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

} // namespace WindowDocking
