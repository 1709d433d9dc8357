/*
 * Checks WindowLayoutStore, which saves a version-1 layout of window positions as compact JSON
 * bytes under one defaults key and reads it back. A save must write sorted keys and round-trip any
 * finite number, while a layout with a non-finite coordinate must change neither the stored bytes
 * nor the change signal. Loading is table-driven: a value that is not data, not a JSON object, of
 * another version, or that holds one malformed known window yields no layout, unknown windows and
 * extra members are dropped, and a load never writes.
 */
#include "DockingPrinters.h"

#include "WindowDocking/WindowLayoutStore.h"

#include "Support/InMemoryDefaults.h"

#include <gtest/gtest.h>

#include <limits>

using namespace WindowDocking;

namespace {

constexpr WindowKind main_ = WindowKind::main;
constexpr WindowKind equalizer = WindowKind::equalizer;
constexpr WindowKind playlist = WindowKind::playlist;

// The store's default key, which the first test confirms.
const QString key = QStringLiteral("windowLayout");

// Counts the store's change signals for the key.
struct ChangeCounter {
    explicit ChangeCounter(Support::Defaults& defaults)
    {
        // Only changes to this test's key are counted.
        QObject::connect(&defaults, &Support::Defaults::changed, &defaults, [this](const QString& changed) {
            if (changed == key)
                ++count;
        });
    }
    int count = 0;
};

TEST(WindowLayoutStore, SavesCompactJsonWithSortedKeys)
{
    Support::InMemoryDefaults defaults;
    const WindowLayoutStore store(defaults, WindowLayoutStore::defaultKey());
    EXPECT_EQ(WindowLayoutStore::defaultKey(), key);
    const WindowLayout layout(WindowKindMap<WindowLayout::Entry>{{main_, {583, 289}}, {equalizer, {583, 405}}});
    EXPECT_EQ(layout.version, 1);
    store.save(layout);
    // Keys come out sorted (equalizer before main, version before windows), with no whitespace,
    // and whole numbers with no decimal point.
    EXPECT_EQ(defaults.dataValue(key).value(),
              QByteArray(R"({"version":1,"windows":{"equalizer":{"left":583,"top":405},"main":{"left":583,"top":289}}})"));
    EXPECT_EQ(store.load(), layout);
}

TEST(WindowLayoutStore, NegativeFractionalAndHugePositionsRoundTrip)
{
    Support::InMemoryDefaults defaults;
    const WindowLayoutStore store(defaults, key);
    const WindowLayout layout(WindowKindMap<WindowLayout::Entry>{
        {main_, {-10, -0.25}}, {equalizer, {583.5, 1e300}}, {playlist, {0.1, -1440.75}}});
    store.save(layout);
    // 1e300 is written as 1e+300 and -10 as a plain integer, and the read-back still equals the
    // layout.
    EXPECT_EQ(defaults.dataValue(key).value(),
              QByteArray(R"({"version":1,"windows":{"equalizer":{"left":583.5,"top":1e+300},)"
                         R"("main":{"left":-10,"top":-0.25},"playlist":{"left":0.1,"top":-1440.75}}})"));
    EXPECT_EQ(store.load(), layout);

    const WindowLayout empty{WindowKindMap<WindowLayout::Entry>{}};
    store.save(empty);
    EXPECT_EQ(defaults.dataValue(key).value(), QByteArray(R"({"version":1,"windows":{}})"));
    EXPECT_EQ(store.load(), empty);
}

TEST(WindowLayoutStore, ARecordThatCannotBeEncodedLeavesTheEarlierValue)
{
    Support::InMemoryDefaults defaults;
    const WindowLayoutStore store(defaults, key);
    const WindowLayout good(WindowKindMap<WindowLayout::Entry>{{main_, {583, 289}}});
    store.save(good);
    const QByteArray earlier = *defaults.dataValue(key).value();
    ChangeCounter changes(defaults);
    // NaN and both infinities have no JSON form, so each save is refused whole, whether the bad
    // value sits next to a good window or stands alone: no change signal, and the earlier bytes
    // stay.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        store.save(WindowLayout(WindowKindMap<WindowLayout::Entry>{{main_, {583, 289}}, {playlist, {0, bad}}}));
        store.save(WindowLayout(WindowKindMap<WindowLayout::Entry>{{equalizer, {bad, 0}}}));
    }
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(defaults.dataValue(key).value(), earlier);
    EXPECT_EQ(store.load(), good);
}

// One load row: the value put under the key beforehand, and the layout load should answer.
struct LoadCase {
    const char* id;
    QVariant stored;  // invalid: nothing stored
    std::optional<WindowLayout> layout;
};

// Wraps the text as a QByteArray inside a QVariant, the data form the store reads, unlike the
// QString in the stringNotData row.
QVariant json(const char* text)
{
    return QByteArray(text);
}

WindowLayout layoutOf(WindowKindMap<WindowLayout::Entry> windows)
{
    return WindowLayout(std::move(windows));
}

class LoadCases : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadCases, AnswersTheExactRecordOrNoneAndWritesNothing)
{
    const LoadCase& c = GetParam();
    Support::InMemoryDefaults defaults;
    if (c.stored.isValid())
        defaults.set(key, c.stored);
    // Captured after the seeding set but before the counter exists, so the seeding is neither
    // counted nor compared.
    const QVariant before = defaults.value(key);
    ChangeCounter changes(defaults);
    const WindowLayoutStore store(defaults, key);
    EXPECT_EQ(store.load(), c.layout);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(defaults.value(key), before);
}

const std::optional<WindowLayout> none;

// The version must be the number 1 (1.0 passes, while "1", 1.5 and 1e400 fail). One malformed
// known window voids the whole record even when the others are good, as in mainWithoutTop. Unknown
// names of any shape, even "Main" with another case, are dropped, and member order does not
// matter.
INSTANTIATE_TEST_SUITE_P(
    BadInput, LoadCases,
    testing::Values(
        LoadCase{"absent", {}, none},
        LoadCase{"stringNotData", QStringLiteral(R"({"version":1,"windows":{}})"), none},
        LoadCase{"notJson", json("not json"), none},
        LoadCase{"truncated", json(R"({"version":1,"windows":{"main":{"left":1,)"), none},
        LoadCase{"jsonArray", json("[1,2]"), none},
        LoadCase{"emptyObject", json("{}"), none},
        LoadCase{"version2", json(R"({"version":2,"windows":{}})"), none},
        LoadCase{"versionString", json(R"({"version":"1","windows":{}})"), none},
        LoadCase{"versionFraction", json(R"({"version":1.5,"windows":{}})"), none},
        LoadCase{"versionOnePointZero", json(R"({"version":1.0,"windows":{}})"), layoutOf({})},
        LoadCase{"versionOverflows", json(R"({"version":1e400,"windows":{}})"), none},
        LoadCase{"versionMissing", json(R"({"windows":{}})"), none},
        LoadCase{"windowsMissing", json(R"({"version":1})"), none},
        LoadCase{"windowsArray", json(R"({"version":1,"windows":[]})"), none},
        LoadCase{"windowNotAnObject", json(R"({"version":1,"windows":{"main":5}})"), none},
        LoadCase{"mainWithoutTop",
                 json(R"({"version":1,"windows":{"equalizer":{"left":1,"top":2},"main":{"left":3}}})"), none},
        LoadCase{"topAsString", json(R"({"version":1,"windows":{"main":{"left":3,"top":"4"}}})"), none},
        LoadCase{"topAsBool", json(R"({"version":1,"windows":{"main":{"left":3,"top":true}}})"), none},
        LoadCase{"topNull", json(R"({"version":1,"windows":{"main":{"left":3,"top":null}}})"), none},
        LoadCase{"leftOverflows", json(R"({"version":1,"windows":{"main":{"left":1e400,"top":4}}})"), none},
        LoadCase{"unknownWindowDropped",
                 json(R"({"version":1,"windows":{"library":{"left":9,"top":9},"main":{"left":3,"top":4}}})"),
                 layoutOf({{main_, {3, 4}}})},
        LoadCase{"unknownWindowOfAnyShapeDropped",
                 json(R"({"version":1,"windows":{"Main":7,"main":{"left":3,"top":4}}})"),
                 layoutOf({{main_, {3, 4}}})},
        LoadCase{"extraMembersIgnored",
                 json(R"({"version":1,"extra":[],"windows":{"playlist":{"width":5,"left":-3.5,"top":4,"x":{}}}})"),
                 layoutOf({{playlist, {-3.5, 4}}})},
        LoadCase{"emptyWindows", json(R"({"version":1,"windows":{}})"), layoutOf({})},
        LoadCase{"hugeButFinite", json(R"({"version":1,"windows":{"main":{"left":1e300,"top":-1e300}}})"),
                 layoutOf({{main_, {1e300, -1e300}}})},
        LoadCase{"allThree",
                 json(R"({"windows":{"playlist":{"left":583,"top":521},"main":{"left":583,"top":289},)"
                      R"("equalizer":{"left":583,"top":405}},"version":1})"),
                 layoutOf({{main_, {583, 289}}, {equalizer, {583, 405}}, {playlist, {583, 521}}})}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.id); });

} // namespace
