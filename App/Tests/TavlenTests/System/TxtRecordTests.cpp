// TXT records as Avahi hands them over, read as a dictionary: the first "=" splits, the first
// occurrence of a key wins, and entries that cannot be read are skipped.
#include "System/TxtRecord.h"

#include <avahi-common/strlst.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TxtRecordCase {
    const char* id;
    std::vector<QByteArray> entries; // in record order
    QHash<QString, QString> expected;
};

void PrintTo(const TxtRecordCase& c, std::ostream* out)
{
    *out << c.id;
}

class TxtRecordTest : public ::testing::TestWithParam<TxtRecordCase> {};

// A list in record order (Avahi prepends, so the entries go in backwards).
AvahiStringList* txtRecordList(const std::vector<QByteArray>& entries)
{
    AvahiStringList* list = nullptr;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        list = avahi_string_list_add_arbitrary(list, reinterpret_cast<const uint8_t*>(entry->constData()),
                                               size_t(entry->size()));
    return list;
}

} // namespace

TEST_P(TxtRecordTest, Dictionary)
{
    AvahiStringList* list = txtRecordList(GetParam().entries);
    EXPECT_EQ(Tavlen::TxtRecord::dictionary(list), GetParam().expected);
    avahi_string_list_free(list);
}

INSTANTIATE_TEST_SUITE_P(
    TxtRecords, TxtRecordTest,
    ::testing::Values(
        TxtRecordCase{"firstOccurrenceWins", {"a=1", "a=2"}, {{QStringLiteral("a"), QStringLiteral("1")}}},
        TxtRecordCase{"withoutEquals", {"flag", "b=2"}, {{QStringLiteral("b"), QStringLiteral("2")}}},
        TxtRecordCase{"emptyKey", {"=x"}, {}},
        TxtRecordCase{"emptyValue", {"k="}, {{QStringLiteral("k"), QString()}}},
        TxtRecordCase{"valueNotUtf8", {QByteArray("v=\xff", 3)}, {}},
        TxtRecordCase{"keyNotUtf8", {QByteArray("\xff=1", 3)}, {}},
        TxtRecordCase{"unreadableFirstStillWins", {QByteArray("a=\xff", 3), "a=2"}, {}},
        TxtRecordCase{"keysCompareExactly", {"A=1", "a=2"}, {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("2")}}},
        TxtRecordCase{"splitAtTheFirstEquals",
                      {"internal_url=http://x.local:1=2"},
                      {{QStringLiteral("internal_url"), QStringLiteral("http://x.local:1=2")}}},
        TxtRecordCase{"none", {}, {}}),
    [](const ::testing::TestParamInfo<TxtRecordCase>& info) { return std::string(info.param.id); });
