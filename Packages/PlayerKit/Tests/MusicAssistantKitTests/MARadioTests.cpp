// Radio records of the server: which elements of a list read and what each field becomes, the
// record's written form, and the station it maps to.
#include "MusicAssistantKit/Backend/MAMapping.h"
#include "MusicAssistantKit/Backend/MARadio.h"

#include "MusicAssistantKit/MAJSON.h"

#include "QtPrinting.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace MusicBackendKit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Parses a UTF-8 literal into a JSON value for the cases below.
MAJSON radioJSON(const char* text)
{
    return MAJSON::parse(QString::fromUtf8(text));
}

} // namespace

// Each element is wrapped alone in an array and read leniently. A rejected element leaves the list
// empty, and an accepted one must write back to the expected record.
TEST(MARadioElements, EachElementReadsByItselfAndOnlyItsRequiredFieldsFailIt)
{
    struct RadioElementCase {
        const char* id;
        const char* element;
        // The written record when it reads; nullptr when it is skipped.
        const char* written;
    };
    // item_id accepts a string, an integer or an integral double, and the number is written as a
    // string such as "42". A fraction, a value beyond 64 bits, a boolean, null or a missing id
    // rejects the element, as does a missing or non-string name or uri. Optional members of the
    // wrong type, such as favorite "yes", a string metadata, images 5 or provider 3, are dropped
    // while the record itself still reads.
    const QList<RadioElementCase> cases{
        {"string id", R"({"item_id":"7","name":"Jazz","uri":"library://radio/7"})",
         R"({"item_id":"7","name":"Jazz","uri":"library://radio/7"})"},
        {"integer id", R"({"item_id":42,"name":"Jazz","uri":"u"})", R"({"item_id":"42","name":"Jazz","uri":"u"})"},
        {"integral double id", R"({"item_id":42.0,"name":"Jazz","uri":"u"})",
         R"({"item_id":"42","name":"Jazz","uri":"u"})"},
        {"fraction id", R"({"item_id":4.5,"name":"Jazz","uri":"u"})", nullptr},
        {"id beyond 64 bits", R"({"item_id":9223372036854775808,"name":"Jazz","uri":"u"})", nullptr},
        {"boolean id", R"({"item_id":true,"name":"Jazz","uri":"u"})", nullptr},
        {"null id", R"({"item_id":null,"name":"Jazz","uri":"u"})", nullptr},
        {"no id", R"({"name":"Jazz","uri":"u"})", nullptr},
        {"no name", R"({"item_id":"1","uri":"u"})", nullptr},
        {"no uri", R"({"item_id":"1","name":"Jazz"})", nullptr},
        {"numeric name", R"({"item_id":"1","name":5,"uri":"u"})", nullptr},
        {"not an object", R"("radio")", nullptr},
        {"favorite yes", R"({"item_id":"1","name":"Jazz","uri":"u","favorite":"yes"})",
         R"({"item_id":"1","name":"Jazz","uri":"u"})"},
        {"favorite true", R"({"item_id":"1","name":"Jazz","uri":"u","favorite":true})",
         R"({"item_id":"1","name":"Jazz","uri":"u","favorite":true})"},
        {"metadata string", R"({"item_id":"1","name":"Jazz","uri":"u","metadata":"x"})",
         R"({"item_id":"1","name":"Jazz","uri":"u"})"},
        {"metadata bad images", R"({"item_id":"1","name":"Jazz","uri":"u","metadata":{"images":5}})",
         R"({"item_id":"1","name":"Jazz","uri":"u"})"},
        {"provider number", R"({"item_id":"1","provider":3,"name":"Jazz","uri":"u"})",
         R"({"item_id":"1","name":"Jazz","uri":"u"})"},
        {"every field", R"({"item_id":"1","provider":"tunein","name":"Jazz","uri":"u","metadata":{"images":[{"type":"thumb","proxy_id":"p"}]},"favorite":false})",
         R"({"item_id":"1","provider":"tunein","name":"Jazz","uri":"u","metadata":{"images":[{"type":"thumb","proxy_id":"p"}]},"favorite":false})"},
    };
    for (const RadioElementCase& row : cases) {
        SCOPED_TRACE(row.id);
        const QList<MARadio> read = MARadio::lenientList(MAJSON(MAJSON::Array{radioJSON(row.element)}));
        if (!row.written) {
            EXPECT_TRUE(read.isEmpty());
            continue;
        }
        ASSERT_EQ(read.size(), 1);
        QString out;
        // Writing the record, parsing the text back and decoding it must reproduce the same
        // record. This checks that the written form is complete.
        read[0].write(out);
        EXPECT_EQ(MAJSON::parse(out), radioJSON(row.written));
        EXPECT_EQ(MAJSON::parse(out).decode<MARadio>(), read[0]);
    }
}

// The middle element fails and drops out, and the other two keep their order. Any reply that is
// not an array, even a single valid object, yields an empty list.
TEST(MARadioElements, AListKeepsTheOrderOfWhatReadsAndAnythingButAnArrayIsEmpty)
{
    const QList<MARadio> read = MARadio::lenientList(radioJSON(
        R"([{"item_id":"1","name":"A","uri":"a"},{"bad":1},{"item_id":"3","name":"C","uri":"c"}])"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].name, u"A"_s);
    EXPECT_EQ(read[1].name, u"C"_s);
    for (const char* reply : {R"({"item_id":"1","name":"A","uri":"a"})", "null", "5", R"("x")"})
        EXPECT_TRUE(MARadio::lenientList(radioJSON(reply)).isEmpty()) << reply;
}

// Copies hash alike. Changing favorite, or removing the provider, gives a record that is unequal,
// so the set grows to three.
TEST(MARadioElements, EqualRecordsHashAlikeAndEveryFieldCounts)
{
    const MARadio base = radioJSON(R"({"item_id":"1","provider":"p","name":"A","uri":"a","favorite":true})")
                             .decode<MARadio>();
    MARadio other = base;
    EXPECT_EQ(qHash(base), qHash(other));
    QSet<MARadio> seen{base};
    other.favorite = false;
    EXPECT_NE(other, base);
    seen.insert(other);
    other = base;
    other.provider.reset();
    seen.insert(other);
    EXPECT_EQ(seen.size(), 3);
}

// The station's media id is built from the uri, not the item_id, and its artwork from the image's
// proxy_id. With no image and no favorite member, both stay empty rather than defaulting to false.
TEST(MARadioMapping, AStationCarriesTheURIArtworkAndFavouriteFlag)
{
    const MARadio full = radioJSON(
        R"({"item_id":"9","name":"Jazz FM","uri":"tunein://radio/9","metadata":{"images":[{"type":"logo","proxy_id":"img"}]},"favorite":true})")
                             .decode<MARadio>();
    EXPECT_EQ(MAMapping::libraryRadio(full),
              LibraryRadio(MediaID(MediaKind::radio, u"tunein://radio/9"_s), u"Jazz FM"_s, ArtworkRef(u"img"_s), true));
    const MARadio bare = radioJSON(R"({"item_id":"9","name":"Jazz FM","uri":"u"})").decode<MARadio>();
    EXPECT_EQ(MAMapping::libraryRadio(bare),
              LibraryRadio(MediaID(MediaKind::radio, u"u"_s), u"Jazz FM"_s, std::nullopt, std::nullopt));
}
