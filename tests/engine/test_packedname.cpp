// Packed names, packed original names and the preprocessed-name blob: the
// byte layouts, packing from parse records, the dumps, and the checks that
// keep forged or cut bytes from being read past their end.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/PreprocessedName.h"
#include "engine/Questor.h"
#include "runtime/pxexcept.h"
#include "support/packed_names.h"

using namespace onomix::questor;
using onomix::Exception;

namespace {

// Parse records as the parser leaves them, written by hand.
using packtest::field;
using packtest::organisationInfo;
using packtest::personInfo;

// JOHN (culture 7, with variants) DOE (culture 4, a term): the four-letter
// given name and three-letter surname of the layout's worked example.
NameInfo johnDoe() {
    // The hasVars flag set here and the isTerm flag on DOE below show up in JohnDoeBytes as the
    // fourth and fifth bytes of the two token entries: 1,0 for JOHN at 42 and 0,1 for DOE at 47.
    NameFieldInfo gn = field(1, 7, "JOHN");
    gn.tokens[0].hasVars = true;
    NameFieldInfo sn = field(2, 4, "DOE");
    sn.tokens[0].isTerm = true;
    return personInfo(gn, sn);
}

// Sizes add up as 3 header bytes, the 8 text bytes at 3 to 10, the 0 byte at 11 (whose position
// the third header byte gives), three 10-byte field records at 12, 22 and 32, and two 5-byte token
// entries at 42 and 47, making 52. Each field record carries its text span, for example 8 to 11
// for DOE and 3 to 11 for the whole name.
const std::vector<unsigned char> JohnDoeBytes = {1,   3,  11, 'J', 'O', 'H', 'N', ' ', 'D', 'O',
                                                 'E', 0,                                        // header, text, 0 byte
                                                 7,   1,  0,  1,   1,   3,   7,   3,   7,   1,  // given name at 12
                                                 4,   1,  0,  1,   1,   8,   11,  8,   11,  1,  // surname at 22
                                                 0,   1,  0,  2,   2,   3,   11,  3,   11,  2,  // whole name at 32
                                                 3,   7,  1,  1,   0,                           // JOHN at 42
                                                 8,   11, 1,  0,   1};                          // DOE at 47

// Only the size() bytes from store() are copied, so records can be compared by content wherever
// their bytes live, whether owned or attached; it serves both packed names and packed original
// names.
std::vector<unsigned char> bytesOf(const PackedData& p) {
    return std::vector<unsigned char>(p.store(), p.store() + p.size());
}

// Bytes in a heap block of exactly their size, so that the address checker
// reports any read past their end.
struct ExactBytes {
    // An empty input still gets a one-byte block while n stays 0, so a real heap address is handed
    // on and any read of it lies past the reported size.
    explicit ExactBytes(const std::vector<unsigned char>& v)
        : n(v.size()), p(new unsigned char[v.empty() ? 1 : v.size()]) {
        std::copy(v.begin(), v.end(), p.get());
    }
    size_t n;
    std::unique_ptr<unsigned char[]> p;
};

// The records a blob attaches to, and what it says it holds.
struct Attached {
    // attach fills q with the packed name, qr with the regularized form and qo with the original
    // name, and sets the two flags to what the blob says it holds.
    PackedName q, qr;
    PackedOrigName qo;
    bool hasReg = false, hasOrig = false;
    void attach(const ExactBytes& bytes) {
        PreprocessedName::attach(bytes.p.get(), bytes.n, q, qr, hasReg, qo, hasOrig);
    }
};

// A forged or cut copy of a good record: the byte at `offset` set to
// `value` (-1 leaves the bytes alone), then the copy cut or grown to
// `length` bytes.
struct Forgery {
    const char* label;
    size_t offset;
    int value;
    size_t length;
};

ExactBytes forged(const std::vector<unsigned char>& good, const Forgery& f) {
    std::vector<unsigned char> v = good;
    // A negative value leaves every byte as it was, so a forgery can be a pure cut or growth of
    // the good record.
    if (f.value >= 0) v[f.offset] = static_cast<unsigned char>(f.value);
    // resize both cuts and grows: growing appends 0 bytes, which is how "one byte too many" gets
    // its extra trailing byte.
    v.resize(f.length);
    return ExactBytes(v);
}

// The engine error the call raises, checked to be component H.
int engineError(const std::function<void()>& call, std::string* text = nullptr) {
    // A call that throws nothing returns 0, so a test expecting an error code fails when the call
    // succeeds. Exceptions other than the engine's propagate.
    try {
        call();
    } catch (const Exception& e) {
        EXPECT_EQ(e.module(), 'H') << e.what();
        if (text) *text = e.what();
        return e.code();
    }
    return 0;
}

std::string readFixture(const std::string& name) {
    // The file is read in binary mode so the dump comparison is byte for byte; a missing file
    // gives an empty string along with the failed check.
    std::ifstream in(std::string(ONOMIX_TEST_DATA) + "/engine/pack/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte's high bits: below 0x80 one byte, 110 two,
        // 1110 three, 11110 four, anything else 0 and invalid. For example 0xE4 shifted right by 4
        // is 14, so three bytes.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A sequence that runs past the end of the string counts as invalid, so a part cut in the
        // middle of a character fails here.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// n words of `len` letters joined by blanks.
std::string words(size_t n, size_t len, char first = 'A') {
    // Words cycle through the alphabet from first, so words(3, 2) is "AA BB CC"; the length is n *
    // (len + 1) - 1.
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += std::string(len, static_cast<char>(first + i % 26));
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- packing

TEST(PackedName, PersonOfFourAndThreeLettersMatchesTheLayout) {
    PackedName p;
    p.pack(johnDoe());
    // 52 is 3 header bytes + 8 text bytes + 1 zero byte + 3 field records of 10 + 2 token entries
    // of 5.
    EXPECT_EQ(p.size(), 52u);
    EXPECT_TRUE(p.owns());
    EXPECT_EQ(bytesOf(p), JohnDoeBytes);
    // Offsets are measured from store(), so they hold whether the record owns its bytes or reads
    // them from elsewhere.
    EXPECT_EQ(p.field(1) - p.store(), 12);
    EXPECT_EQ(p.field(2) - p.store(), 22);
    EXPECT_EQ(p.field(3) - p.store(), 32);
    EXPECT_EQ(p.tokens(1) - p.store(), 42);
    EXPECT_EQ(p.tokens(2) - p.store(), 47);
    EXPECT_EQ(p.nameText(), "JOHN DOE");
    EXPECT_EQ(p.fieldText(2), "DOE");
    // Index 1 of the whole name lands on DOE because the surname's entry at 47 follows JOHN's at
    // 42 with nothing between them.
    EXPECT_EQ(p.tokenText(3, 1), "DOE");  // the whole name reads both token arrays
}

// gnText and snText are the text begin and end bytes of the given-name and surname records;
// wholeComp is the whole name's comp span. All offsets count from the start of the record.
struct LayoutCase {
    const char* label;
    NameInfo info;
    std::string text;
    size_t size;
    unsigned gnText[2], snText[2], wholeComp[2];
};

TEST(PackedName, FieldPositionsFollowTheTextsPresent) {
    // Each size is 34 (header, zero byte and three field records) plus the text length plus 5 per
    // token: SMITH 34+5+5=44, MARY 34+4+5=43, no text and no token 34, DR ANN LEE 34+10+15=59, THE
    // ACME CO 34+11+15=60. An empty field sits at the position where the text around it leaves
    // off, for example 7 for MARY's empty surname.
    std::vector<LayoutCase> cases = {
        {"empty given name", personInfo(field(1, 0, ""), field(2, 1, "SMITH")), "SMITH", 44, {3, 3}, {3, 8}, {3, 8}},
        {"empty surname", personInfo(field(1, 1, "MARY"), field(2, 0, "")), "MARY", 43, {3, 7}, {7, 7}, {3, 7}},
        {"both empty", personInfo(field(1, 0, ""), field(2, 0, "")), "", 34, {3, 3}, {3, 3}, {3, 3}},
        {"title before the given name",
         personInfo(field(1, 1, "DR ANN", {5, 1}), field(2, 1, "LEE")),
         "DR ANN LEE",
         59,
         {3, 9},
         {10, 13},
         {6, 13}},
        // The organisation's whole-name span ends at its own span end plus 3,
        // not at an offset from the (empty) surname text.
        {"organisation",
         organisationInfo(field(3, 0, "THE ACME CO", {9, 1, 12})),
         "THE ACME CO",
         60,
         {3, 14},
         {14, 14},
         {7, 14}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.label);
        PackedName p;
        p.pack(c.info);
        EXPECT_EQ(p.nameText(), c.text);
        EXPECT_EQ(p.size(), c.size);
        // The third header byte holds the text's end, 3 plus its length, and the byte at that
        // position must be the 0 that ends the text.
        EXPECT_EQ(p.store()[2], 3 + c.text.size());
        EXPECT_EQ(p.store()[3 + c.text.size()], 0);
        EXPECT_EQ(p.fieldByte(1, PackedName::fieldTextBeg), c.gnText[0]);
        EXPECT_EQ(p.fieldByte(1, PackedName::fieldTextEnd), c.gnText[1]);
        EXPECT_EQ(p.fieldByte(2, PackedName::fieldTextBeg), c.snText[0]);
        EXPECT_EQ(p.fieldByte(2, PackedName::fieldTextEnd), c.snText[1]);
        EXPECT_EQ(p.fieldByte(3, PackedName::fieldTextBeg), 3u);
        EXPECT_EQ(p.fieldByte(3, PackedName::fieldTextEnd), 3 + c.text.size());
        EXPECT_EQ(p.fieldByte(3, PackedName::fieldCompTextBeg), c.wholeComp[0]);
        EXPECT_EQ(p.fieldByte(3, PackedName::fieldCompTextEnd), c.wholeComp[1]);
    }
}

TEST(PackedName, OrganisationTokensAndCountsAreWritten) {
    PackedName p;
    // Although the parse record is a type 3 field, the expected values below show its three tokens
    // and counts in field 1's record, with field 2 left empty.
    p.pack(organisationInfo(field(3, 0, "THE ACME CO", {9, 1, 12})));
    EXPECT_EQ(p.nameCategory(), 2);
    EXPECT_EQ(p.numTokens(1), 3u);
    EXPECT_EQ(p.numTokens(2), 0u);
    EXPECT_EQ(p.numTokens(3), 3u);
    EXPECT_EQ(p.fieldByte(1, PackedName::fieldHasTaqs), 1u);
    EXPECT_EQ(p.fieldByte(1, PackedName::fieldNumStems), 1u);
    EXPECT_EQ(p.fieldByte(1, PackedName::fieldNumCompTokens), 2u);
    EXPECT_EQ(p.compText(1), "ACME CO");
    EXPECT_EQ(p.compText(3), "ACME CO");
    const unsigned char* t = p.tokens(1);
    // Three 5-byte entries: THE at 3 to 6, ACME at 7 to 11 and CO at 12 to 14, each followed by
    // the value given to field for it (9, 1, 12) and two zero flag bytes. The comp span 7 to 14
    // leaves THE out.
    const unsigned char expected[15] = {3, 6, 9, 0, 0, 7, 11, 1, 0, 0, 12, 14, 12, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(t, t + 15), std::vector<unsigned char>(expected, expected + 15));
}

TEST(PackedName, UnknownFieldWithItsEmptyTokenPacks) {
    // FNU: one empty stem token at offset 0, state 0.
    NameFieldInfo gn = field(1, 1, "FNU");
    // Token offsets in the parse record are relative to the field's text, and packing adds the
    // field's start, 3 for the given name, so textEnd 0 becomes an empty token at 3 to 3.
    gn.state = FIELD_UNKNOWN;
    gn.tokens[0].textEnd = 0;
    PackedName p;
    p.pack(personInfo(gn, field(2, 1, "DOE")));
    EXPECT_EQ(p.fieldByte(1, PackedName::fieldState), 0u);
    EXPECT_EQ(p.token(1, 0)[PackedName::tokenTextBeg], 3u);
    EXPECT_EQ(p.token(1, 0)[PackedName::tokenTextEnd], 3u);
    EXPECT_EQ(p.tokenText(1, 0), "");
}

TEST(PackedName, LongestParsedPersonFitsEveryPosition) {
    // What the parser can hand over at most: two 120-byte fields of 16 tokens.
    std::string gnText = words(16, 6);  // 16 * 7 - 1 = 111 bytes
    // 16 six-letter words take 16 * 7 - 1 = 111 bytes; a blank and eight Z's bring the given name
    // to 120.
    gnText += " " + std::string(8, 'Z');
    std::string snText = words(15, 6) + " " + std::string(15, 'Y');
    ASSERT_EQ(snText.size(), 120u);
    ASSERT_EQ(gnText.size(), 120u);
    NameFieldInfo gn = field(1, 1, gnText);
    NameFieldInfo sn = field(2, 1, snText);
    // field made one token per word, 17 here; dropping the last and stretching the sixteenth to
    // 120 puts the Z run inside it.
    gn.tokens.pop_back();  // keep 16 tokens, the last one running to the end
    gn.tokens.back().textEnd = 120;
    gn.numTokens = gn.numStems = gn.numCompTokens = 16;
    ASSERT_EQ(sn.numTokens, 16u);
    PackedName p;
    p.pack(personInfo(gn, sn));
    // 435 = 3 header + 241 text (120 + blank + 120) + 1 zero byte + 30 field records + 32 tokens *
    // 5.
    EXPECT_EQ(p.size(), 435u);
    // The text end is 3 + 241 = 244, and the surname starts at 3 + 120 + 1 = 124.
    EXPECT_EQ(p.store()[2], 244);
    EXPECT_EQ(p.fieldByte(2, PackedName::fieldTextBeg), 124u);
    EXPECT_EQ(p.token(2, 15)[PackedName::tokenTextEnd], 244u);
    EXPECT_EQ(p.tokenText(2, 15), std::string(15, 'Y'));
}

TEST(PackedName, TwentyWordFieldAsParsedKeepsSixteenTokens) {
    // The parser tokenizes at most 16 words but keeps the text that fits.
    std::string text = words(20, 5);  // 119 bytes
    NameFieldInfo gn = field(1, 1, text);
    gn.tokens.resize(16);
    gn.numTokens = gn.numStems = gn.numCompTokens = 16;
    PackedName p;
    p.pack(personInfo(gn, field(2, 1, "DOE")));
    EXPECT_EQ(p.numTokens(1), 16u);
    // 119 text bytes + blank + DOE make 123; the 17 tokens are 16 given-name tokens and one
    // surname token, each 5 bytes.
    EXPECT_EQ(p.size(), 34 + 123 + 5 * 17u);
    EXPECT_EQ(p.fieldText(1), text);
}

TEST(PackedName, ParseRecordsThatDoNotFitAreRefused) {
    struct Bad {
        const char* label;
        std::function<void(NameInfo&)> spoil;
    };
    // Worked limits: 249 A's + blank + DOE end at 3 + 253 = 256, one past what a byte can hold;
    // twenty words exceed 16 tokens; the whole name has only 1 + 1 tokens to count; JOHN DOE is 8
    // bytes, so a span to 9 overruns; 300 and 256 do not fit a byte; 0xFFFFFFFF wraps when the
    // field's start is added.
    const std::vector<Bad> bad = {
        {"500-byte given name", [](NameInfo& i) { i.gn = field(1, 1, std::string(500, 'A')); }},
        {"text one byte over", [](NameInfo& i) { i.gn = field(1, 1, std::string(249, 'A')); }},
        {"twenty tokens", [](NameInfo& i) { i.gn = field(1, 1, words(20, 3)); }},
        {"count differs from the list", [](NameInfo& i) { i.gn.numTokens = 2; }},
        {"token past its text", [](NameInfo& i) { i.sn.tokens[0].textEnd = 4; }},
        {"token ending before it begins", [](NameInfo& i) { i.gn.tokens[0].textBeg = 3, i.gn.tokens[0].textEnd = 2; }},
        {"span past its text", [](NameInfo& i) { i.gn.compTextEnd = 5; }},
        {"span inside out", [](NameInfo& i) { i.gn.compTextBeg = 3, i.gn.compTextEnd = 1; }},
        {"whole-name count beyond the lists", [](NameInfo& i) { i.name.numTokens = 3; }},
        {"whole-name span past the text", [](NameInfo& i) { i.name.compTextEnd = 9; }},
        {"stem count over a byte", [](NameInfo& i) { i.gn.numStems = 300; }},
        {"culture over a byte", [](NameInfo& i) { i.sn.culture = 256; }},
        {"huge offset that would wrap", [](NameInfo& i) { i.gn.compTextEnd = 0xFFFFFFFFu; }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.label);
        NameInfo info = johnDoe();
        b.spoil(info);
        PackedName p;
        // p first holds a good record so the check below can show that a refused pack leaves its
        // bytes as they were.
        p.pack(johnDoe());
        std::string text;
        // Every refusal has the same engine code and message prefix, whatever the reason.
        EXPECT_EQ(engineError([&] { p.pack(info); }, &text), PackedRecordRefused.code);
        EXPECT_EQ(text.rfind("QLMH080E ", 0), 0u) << text;
        // The record keeps what it held.
        EXPECT_EQ(bytesOf(p), JohnDoeBytes);
    }
}

TEST(PackedName, NotGivenCultureIsStoredAs255) {
    NameInfo info = johnDoe();
    // -1 is the culture a parse record has when none is given; its byte must not take the low byte
    // of -1 by chance, so the value checked is spelled out.
    info.gn.culture = -1;
    PackedName p;
    p.pack(info);
    EXPECT_EQ(p.fieldByte(1, PackedName::fieldCulture), 255u);
}

// ---------------------------------------------------------------- attaching

TEST(PackedName, AttachingToPackedBytesGivesTheSamePositions) {
    NameInfo infos[] = {johnDoe(), organisationInfo(field(3, 0, "THE ACME CO", {9, 1, 12})),
                        personInfo(field(1, 0, ""), field(2, 2, "AL HASAN", {3, 1}))};
    for (const NameInfo& info : infos) {
        PackedName built;
        built.pack(info);
        std::vector<unsigned char> copy = bytesOf(built);
        PackedName attached;
        // Given only a pointer, pack finds the length from the record's header and reads the bytes
        // where they lie, without copying or owning them.
        attached.pack(copy.data());
        EXPECT_FALSE(attached.owns());
        EXPECT_EQ(attached.store(), copy.data());
        EXPECT_EQ(attached.size(), built.size());
        for (NameFieldType t = 1; t <= 3; ++t) {
            EXPECT_EQ(attached.field(t) - attached.store(), built.field(t) - built.store());
            EXPECT_EQ(attached.tokens(t) - attached.store(), built.tokens(t) - built.store());
        }
        PackedName sized;
        // The sized attach is given the byte count and must arrive at the same size as the header
        // gives.
        sized.pack(static_cast<const unsigned char*>(copy.data()), copy.size());
        EXPECT_EQ(sized.size(), built.size());
        // The unchecked attach of stored records finds the same length and
        // positions from the header alone.
        PackedName stored;
        stored.packStored(copy.data());
        EXPECT_FALSE(stored.owns());
        EXPECT_EQ(stored.size(), built.size());
        for (NameFieldType t = 1; t <= 3; ++t) {
            EXPECT_EQ(stored.field(t) - stored.store(), built.field(t) - built.store());
            EXPECT_EQ(stored.tokens(t) - stored.store(), built.tokens(t) - built.store());
        }
    }
}

TEST(PackedName, CopiesOwnTheirBytesAndFreeStoreEmpties) {
    std::vector<unsigned char> raw = JohnDoeBytes;
    PackedName attached;
    attached.pack(raw.data());
    // Copying an attached record gives the copy bytes of its own, so it outlives and ignores the
    // outside buffer.
    PackedName copy(attached);
    EXPECT_TRUE(copy.owns());
    EXPECT_NE(copy.store(), raw.data());
    // Byte 3 is the first letter of the text, as in JohnDoeBytes.
    raw[3] = 'X';  // the attached record sees the change, the copy does not
    EXPECT_EQ(attached.nameText(), "XOHN DOE");
    EXPECT_EQ(copy.nameText(), "JOHN DOE");

    PackedName assigned;
    assigned.pack(organisationInfo(field(3, 0, "ACME")));
    assigned = copy;
    EXPECT_EQ(bytesOf(assigned), JohnDoeBytes);
    EXPECT_EQ(assigned.tokens(2) - assigned.store(), 47);
    // Self-assignment must leave the bytes whole rather than free the store before copying from
    // it.
    assigned = assigned;
    EXPECT_EQ(bytesOf(assigned), JohnDoeBytes);

    PackedName moved(std::move(assigned));
    // A moved-from record is left empty, not pointing at the store the new record now holds.
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(bytesOf(moved), JohnDoeBytes);

    // freeStore returns a record to the empty state, so it no longer owns anything and has size 0.
    moved.freeStore();
    EXPECT_TRUE(moved.empty());
    EXPECT_FALSE(moved.owns());
    EXPECT_EQ(moved.size(), 0u);
    PackedName emptyCopy(moved);
    EXPECT_TRUE(emptyCopy.empty());
}

TEST(PackedName, AssignmentWritesItsOwnStoreAgainWhereTheRecordFits) {
    PackedName person, organisation;
    person.pack(johnDoe());
    organisation.pack(organisationInfo(field(3, 0, "ACME")));
    ASSERT_LT(organisation.size(), person.size());
    const std::vector<unsigned char> personBytes = bytesOf(person), organisationBytes = bytesOf(organisation);

    // Smaller, then as large as the store: written into it, each record
    // whole, its fields where its own bytes put them.
    PackedName target(person);
    const unsigned char* store = target.store();
    // The organisation's record is smaller than the person's store, so the same block is written
    // again and only size and positions change.
    target = organisation;
    EXPECT_EQ(target.store(), store);
    EXPECT_TRUE(target.owns());
    EXPECT_EQ(bytesOf(target), organisationBytes);
    EXPECT_EQ(target.nameCategory(), 2);
    EXPECT_EQ(target.fieldText(3), "ACME");
    target = person;
    EXPECT_EQ(target.store(), store);
    EXPECT_EQ(bytesOf(target), personBytes);
    EXPECT_EQ(target.tokens(2) - target.store(), 47);
    EXPECT_EQ(target.fieldText(2), "DOE");
    // The records assigned from stay as they were.
    EXPECT_EQ(bytesOf(person), personBytes);
    EXPECT_EQ(bytesOf(organisation), organisationBytes);

    // Larger than the store: a store of its own, the source's untouched.
    PackedName small(organisation);
    // The organisation-sized store is too small for the person, so a new block is taken; the
    // address check shows it is not the source's block shared.
    small = person;
    EXPECT_TRUE(small.owns());
    EXPECT_NE(small.store(), person.store());
    EXPECT_EQ(bytesOf(small), personBytes);

    // A record attached to outside bytes gets a store of its own, not
    // the outside bytes written over.
    std::vector<unsigned char> raw = personBytes;
    PackedName attached;
    // attached reads raw without owning it; assigning to it must not write into raw.
    attached.pack(raw.data());
    attached = organisation;
    EXPECT_TRUE(attached.owns());
    EXPECT_NE(attached.store(), raw.data());
    EXPECT_EQ(raw, personBytes);
    EXPECT_EQ(bytesOf(attached), organisationBytes);
}

TEST(PackedName, ForgedOrCutRecordsAreRefused) {
    // Offsets point into JohnDoeBytes: 1 the text start, 2 the text end, 11 the zero byte, 16 the
    // given-name token count, 36 the whole-name count, 17 to 20 the given name's text and span
    // bytes, 43 JOHN's end, 47 and 48 DOE's begin and end. For example a count of 2 at 16 needs
    // three entries, 42 + 15 = 57 bytes, past 52.
    const std::vector<Forgery> forgeries = {
        {"cut short by one byte", 0, -1, 51},
        {"cut inside the header", 0, -1, 2},
        {"cut inside the field records", 0, -1, 30},
        {"name text not at 3", 1, 4, 52},
        {"text end past the bytes", 2, 200, 52},
        {"text end before its begin", 2, 2, 52},
        {"no 0 byte after the text", 11, 'X', 52},
        {"seventeen given-name tokens", 16, 17, 52},
        {"token count beyond the bytes", 16, 2, 52},
        {"whole-name count beyond the arrays", 36, 3, 52},
        {"field text past the name text", 18, 12, 52},
        {"field text before position 3", 17, 2, 52},
        {"span inside out", 19, 8, 52},
        {"span outside the field", 20, 8, 52},
        {"token offset past the end", 43, 60, 52},
        {"token outside its field", 43, 9, 52},
        {"token before its field", 47, 7, 52},
        {"token ending before it begins", 48, 7, 52},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.label);
        const ExactBytes bytes = forged(JohnDoeBytes, f);
        std::vector<unsigned char> good = JohnDoeBytes;
        PackedName p;
        // p starts attached to a good copy so the refused attach can be seen to keep it.
        p.pack(good.data());
        EXPECT_EQ(engineError([&] { p.pack(static_cast<const unsigned char*>(bytes.p.get()), bytes.n); }),
                  PackedRecordRefused.code);
        EXPECT_EQ(p.store(), good.data()) << "a refused attach keeps the previous record";
        // check returns a reason string for a refused record and nullptr for a good one; the
        // static form gives the same verdict as attaching.
        EXPECT_NE(PackedName::check(bytes.p.get(), bytes.n, nullptr), nullptr);
    }
    // The unsized attach checks the record against its own header.
    std::vector<unsigned char> v = JohnDoeBytes;
    // JOHN's end set to 60 lies past the 52 bytes the header gives.
    v[43] = 60;
    PackedName p;
    EXPECT_EQ(engineError([&] { p.pack(v.data()); }), PackedRecordRefused.code);
    EXPECT_TRUE(p.empty());
}

// The bytes of a person record as a caller would hand them in: a given name
// and a surname of one-letter words, every position consistent, whatever
// the number of tokens.
std::vector<unsigned char> personRecord(size_t gnWords, size_t snWords) {
    // Words are single letters cycling through 20 letters from first, so n words take 2n - 1 bytes
    // and word i starts at 2i within its field.
    auto words = [](size_t n, char first) {
        std::string t;
        for (size_t i = 0; i < n; ++i) {
            if (i) t += ' ';
            t += static_cast<char>(first + i % 20);
        }
        return t;
    };
    const std::string gn = words(gnWords, 'A'), sn = words(snWords, 'F');
    // The surname starts after the given name and its blank, and zero is both the text end and the
    // position of the 0 byte. Example: 2 and 1 words give "A B", g 3, s0 7, zero 8.
    const size_t g = gn.size(), s0 = 4 + g, zero = s0 + sn.size();
    std::vector<unsigned char> b = {1, 3, static_cast<unsigned char>(zero)};
    b.insert(b.end(), gn.begin(), gn.end());
    b.push_back(' ');
    b.insert(b.end(), sn.begin(), sn.end());
    b.push_back(0);
    auto fieldRecord = [&b](size_t tokens, size_t beg, size_t end) {
        const unsigned char n = static_cast<unsigned char>(tokens);
        const unsigned char bg = static_cast<unsigned char>(beg), e = static_cast<unsigned char>(end);
        // The record's bytes: three zeros and ones as in the layout, the count twice, the text
        // span twice, and the count again, as in the field records of JohnDoeBytes.
        b.insert(b.end(), {0, 1, 0, n, n, bg, e, bg, e, n});
    };
    fieldRecord(gnWords, 3, 3 + g);
    fieldRecord(snWords, s0, zero);
    fieldRecord(gnWords + snWords, 3, zero);
    // Token entries give begin and end within the text; the whole-name record above counts both
    // lists together.
    for (size_t i = 0; i < gnWords; ++i)
        b.insert(b.end(), {static_cast<unsigned char>(3 + 2 * i), static_cast<unsigned char>(4 + 2 * i), 1, 0, 0});
    for (size_t i = 0; i < snWords; ++i)
        b.insert(b.end(),
                 {static_cast<unsigned char>(s0 + 2 * i), static_cast<unsigned char>(s0 + 1 + 2 * i), 1, 0, 0});
    return b;
}

// Sixteen tokens a field is what the parser keeps and what the TAQ
// comparison's arrays hold: a record with more must be refused before a
// scorer reads it, whether it is attached directly or arrives in a blob.
TEST(PackedName, MoreThanSixteenTokensInAFieldAreRefusedFromOutside) {
    // other is a blob built by the engine, used as the second side of a comparison with the
    // hand-made one.
    Questor engine;
    Name wei;
    wei.category = 1;
    wei.gn = "A B";
    wei.sn = "F";
    const PreprocessedName other = engine.createPreprocessedName(wei);
    struct Case {
        const char* what;
        size_t gnWords, snWords;
        bool accepted;
    };
    const Case cases[] = {
        {"sixteen given names", 16, 1, true},
        {"sixteen surnames", 1, 16, true},
        {"seventeen given names", 17, 1, false},
        {"seventeen surnames", 1, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> record = personRecord(c.gnWords, c.snWords);
        const ExactBytes bytes(record);
        const char* why = PackedName::check(bytes.p.get(), bytes.n, nullptr);
        PackedName p;
        // Blob header by the layout the write tests show: version 1, category 1, two zero bytes,
        // then the record's length; the record must stay within 255 bytes to fit.
        std::vector<unsigned char> blobBytes = {1, 1, 0, 0, static_cast<unsigned char>(record.size())};
        blobBytes.insert(blobBytes.end(), record.begin(), record.end());
        // A regularized length of 0 and an original flag of 0: the blob holds only the packed
        // name.
        blobBytes.insert(blobBytes.end(), {0, 0});
        const PreprocessedName blob(blobBytes.begin(), blobBytes.end());
        if (c.accepted) {
            EXPECT_EQ(why, nullptr) << why;
            p.pack(bytes.p.get(), bytes.n);
            EXPECT_EQ(p.numTokens(1) + p.numTokens(2), c.gnWords + c.snWords);
            // A blob that passes the check must be scored without fault, with the name score
            // inside 0 to 1.
            const ScoreInfo s = engine.compare(blob, other, nullptr, nullptr);
            EXPECT_GE(s.nmScore, 0.0);
            EXPECT_LE(s.nmScore, 1.0);
        } else {
            ASSERT_NE(why, nullptr);
            EXPECT_STREQ(why, "more than 16 tokens in a field");
            EXPECT_EQ(engineError([&] { p.pack(bytes.p.get(), bytes.n); }), PackedRecordRefused.code);
            EXPECT_TRUE(p.empty());
            std::string text;
            EXPECT_EQ(engineError([&] { engine.compare(blob, other, nullptr, nullptr); }, &text),
                      PackedRecordRefused.code);
            // The blob is checked whichever side of the comparison it is passed on.
            EXPECT_EQ(engineError([&] { engine.compare(other, blob, nullptr, nullptr); }), PackedRecordRefused.code);
            EXPECT_NE(text.find("more than 16 tokens"), std::string::npos) << text;
        }
    }
}

TEST(PackedName, EveryCutOfAValidRecordIsRefused) {
    // n runs from 0, so the empty record is included; every proper prefix must be refused.
    for (size_t n = 0; n < JohnDoeBytes.size(); ++n) {
        ExactBytes bytes(std::vector<unsigned char>(JohnDoeBytes.begin(), JohnDoeBytes.begin() + n));
        PackedName p;
        EXPECT_EQ(engineError([&] { p.pack(static_cast<const unsigned char*>(bytes.p.get()), bytes.n); }),
                  PackedRecordRefused.code)
            << n;
    }
}

// ---------------------------------------------------------------- dumps

TEST(PackedName, DumpListsHeaderFieldsAndTokens) {
    PackedName p;
    p.pack(johnDoe());
    std::ostringstream os;
    p.print(os);
    // The dump must match the fixture file byte for byte.
    EXPECT_EQ(os.str(), readFixture("john_doe.dump"));
}

TEST(PackedName, RawDumpWritesEveryByte) {
    PackedName p;
    p.pack(johnDoe());
    std::ostringstream os;
    p.printRaw(os);
    // Each byte is written in decimal followed by a dash, and the dump ends with one newline.
    EXPECT_EQ(os.str(),
              "1-3-11-74-79-72-78-32-68-79-69-0-7-1-0-1-1-3-7-3-7-1-4-1-0-1-1-8-11-8-11-1-0-1-0-2-2-3-11-3-11-2-3-7-1-"
              "1-0-8-11-1-0-1-\n");
    PackedName none;
    std::ostringstream empty;
    none.print(empty);
    none.printRaw(empty);
    // The two dumps of an empty record together write a single newline.
    EXPECT_EQ(empty.str(), "\n");
}

// ---------------------------------------------------------------- original names

TEST(PackedOrigName, EmptyFirstPartAndTwoByteSecondPart) {
    PackedOrigName o;
    o.pack("", "\xC3\xA9", 1);
    // The original-name layout as the numbers show it: category, text start 7, text length, first
    // part start and length, second part start and length, the text, and a 0. Here the empty first
    // part stays at 7 with length 0, and no blank is written.
    const std::vector<unsigned char> expected = {1, 7, 2, 7, 0, 7, 2, 0xC3, 0xA9, 0};
    EXPECT_EQ(bytesOf(o), expected);
    EXPECT_EQ(o.size(), 10u);
    EXPECT_EQ(o.first(), "");
    EXPECT_EQ(o.second(), "\xC3\xA9");
}

TEST(PackedOrigName, BothPartsAreJoinedByOneBlank) {
    PackedOrigName o;
    // 3 + blank + 6 bytes give a text length of 10; the first part sits at 7 with length 3, the
    // second at 11 with length 6.
    o.pack("\xE7\x8E\x8B", "\xE5\xB0\x8F\xE6\x98\x8E", 1);  // surname first, then given name
    const std::vector<unsigned char> expected = {1,    7,   10,   7,    3,    11,   6,    0xE7, 0x8E,
                                                 0x8B, ' ', 0xE5, 0xB0, 0x8F, 0xE6, 0x98, 0x8E, 0};
    EXPECT_EQ(bytesOf(o), expected);
    EXPECT_EQ(o.text(), "\xE7\x8E\x8B \xE5\xB0\x8F\xE6\x98\x8E");
    std::ostringstream os;
    o.print(os);
    EXPECT_EQ(os.str(), "name          = \xE7\x8E\x8B \xE5\xB0\x8F\xE6\x98\x8E\n"
                        "category      = 1\n"
                        "nameTextBeg   = 7\n"
                        "nameTextEnd   = 17\n"
                        "  field          = \xE7\x8E\x8B\n"
                        "  fieldTextBeg   = 7\n"
                        "  fieldTextEnd   = 10\n"
                        "  field          = \xE5\xB0\x8F\xE6\x98\x8E\n"
                        "  fieldTextBeg   = 11\n"
                        "  fieldTextEnd   = 17\n");
    std::ostringstream raw;
    o.printRaw(raw);
    EXPECT_EQ(raw.str(), "1-7-10-7-3-11-6-231-142-139-32-229-176-143-230-152-142-0-\n");
}

TEST(PackedOrigName, LongPartsAreCutAtCharacterBoundariesWithinTheLengthByte) {
    const std::string cjk = "\xE4\xB8\xAD";  // three bytes
    struct Case {
        const char* label;
        std::string first, second;
        size_t firstLen, secondLen;
    };
    // The expected lengths show a part alone capped at 240 bytes and backed off to a character's
    // start: A plus 79 three-byte characters is 238. With two long parts, the 254 bytes left by
    // the blank are split: A plus 42 characters is 127, and 42 characters is 126. A shorter part
    // is kept whole and the other takes the rest: 254 - 30 = 224, backed off to 222.
    const std::vector<Case> cases = {
        // 80 characters end exactly at byte 240.
        {"aligned first part", repeat(cjk, 100), "", 240, 0},
        // One ASCII byte shifts the characters: the 80th ends at 241.
        {"first part cut back", "A" + repeat(cjk, 100), "", 238, 0},
        // Both over half of the 254 bytes left by the blank: 127 bytes each.
        {"both long", "A" + repeat(cjk, 100), repeat(cjk, 100), 127, 126},
        // The shorter part is kept whole, the longer takes what is left.
        {"short first, long second", repeat(cjk, 10), repeat(cjk, 100), 30, 222},
        {"long first, short second", repeat(cjk, 100), repeat(cjk, 10), 222, 30},
        {"shorter part of exactly half", repeat("A", 127), repeat(cjk, 100), 127, 126},
        {"shorter part one past half", repeat("A", 128), repeat(cjk, 100), 127, 126},
        {"both fit", repeat(cjk, 40), repeat(cjk, 44), 120, 132},
        {"four-byte characters", repeat("\xF0\xA0\x80\x80", 70), "", 240, 0},
        {"four-byte characters shifted", "AB" + repeat("\xF0\xA0\x80\x80", 70), "", 238, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PackedOrigName o;
        o.pack(c.first, c.second, 1);
        EXPECT_EQ(o.first().size(), c.firstLen);
        EXPECT_EQ(o.second().size(), c.secondLen);
        EXPECT_TRUE(validUtf8(o.first()));
        EXPECT_TRUE(validUtf8(o.second()));
        EXPECT_EQ(o.first(), c.first.substr(0, c.firstLen));
        EXPECT_EQ(o.second(), c.second.substr(0, c.secondLen));
        EXPECT_LE(o.text().size(), 255u);
        // A record is its text length plus 7 header bytes and the 0 byte.
        EXPECT_EQ(o.size(), o.store()[2] + 8u);
        EXPECT_EQ(PackedOrigName::check(o.store(), o.size(), nullptr), nullptr);
    }
}

// The blob puts the surname first, the name store the given name: both must
// keep the same bytes of each part, or a blob and a list entry of one name
// would compare differently.
TEST(PackedOrigName, TheCutDoesNotDependOnWhichPartComesFirst) {
    const std::string cjk = "\xE4\xB8\xAD";
    // Sizes on both sides of half the room, equal halves, four-byte characters and bytes that do
    // not form UTF-8 at all are all tried.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {repeat(cjk, 90), repeat(cjk, 10)},
        {repeat(cjk, 90), repeat(cjk, 85)},
        {"A" + repeat(cjk, 90), repeat(cjk, 90)},
        {repeat(cjk, 80), "B"},
        {repeat(cjk, 200), ""},
        {repeat("\xF0\xA0\x80\x80", 70), repeat(cjk, 5)},
        {repeat(cjk, 43), repeat(cjk, 42)},
        {std::string(300, '\x80'), "AB"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p.first.size()) + "+" + std::to_string(p.second.size()));
        PackedOrigName ab, ba;
        ab.pack(p.first, p.second, 1);
        ba.pack(p.second, p.first, 1);
        // Swapping the parts must swap the kept bytes, so the surname's cut is the same whichever
        // position it has.
        EXPECT_EQ(ab.first(), ba.second());
        EXPECT_EQ(ab.second(), ba.first());
        EXPECT_LE(ab.text().size(), 255u);
        std::string first = p.first, second = p.second;
        // cutToRecord works on the two strings in place and must keep exactly what pack keeps.
        PackedOrigName::cutToRecord(first, second);
        EXPECT_EQ(first, ab.first());
        EXPECT_EQ(second, ab.second());
    }
}

TEST(PackedOrigName, InvalidUtf8IsStoredAsAWellFormedRecord) {
    // Lone continuation bytes, 0xFF, a character cut at the start and one cut at the end are all
    // covered.
    const std::vector<std::string> texts = {std::string(300, '\x80'), std::string(300, '\xFF'),
                                            "\xE4\xB8" + std::string(298, 'A'), std::string(239, 'A') + "\xE4\xB8"};
    for (const std::string& t : texts) {
        PackedOrigName o;
        o.pack(t, t, 1);
        size_t size = 0;
        EXPECT_EQ(PackedOrigName::check(o.store(), o.size(), &size), nullptr);
        EXPECT_EQ(size, o.size());
        // With both parts long, each gets about half of 254 bytes; backing off over bytes that
        // never start a character stops within three bytes.
        EXPECT_GE(o.first().size(), 124u);  // half of the room, backed off at most three bytes
        EXPECT_LE(o.text().size(), 255u);
    }
}

TEST(PackedOrigName, AttachChecksTheRecord) {
    PackedOrigName built;
    built.pack("\xE7\x8E\x8B", "\xE5\xB0\x8F", 1);
    const std::vector<unsigned char> good = bytesOf(built);
    // The good record is {1,7,7,7,3,11,3} followed by the six text bytes and a 0, 15 bytes in all.
    // Offset 4 set to 8 runs the first part past the 7-byte text, offset 6 set to 4 ends the
    // second part at 15, and offset 5 set to 8 starts it inside the first.
    const std::vector<Forgery> forgeries = {
        {"cut short by one byte", 0, -1, good.size() - 1},
        {"cut inside the header", 0, -1, 5},
        {"text not at 7", 1, 8, good.size()},
        {"first part not at 7", 3, 6, good.size()},
        {"text length past the bytes", 2, 200, good.size()},
        {"no 0 byte", good.size() - 1, 'X', good.size()},
        {"first part past the text", 4, 8, good.size()},
        {"second part past the text", 6, 4, good.size()},
        {"second part over the first", 5, 8, good.size()},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.label);
        const ExactBytes bytes = forged(good, f);
        PackedOrigName o;
        // o holds text of its own so the refused attach can be seen to keep it.
        o.pack("X", "", 2);
        EXPECT_EQ(engineError([&] { o.pack(static_cast<const unsigned char*>(bytes.p.get()), bytes.n); }),
                  PackedRecordRefused.code);
        EXPECT_EQ(o.text(), "X");
    }
    std::vector<unsigned char> v = good;
    PackedOrigName attached;
    attached.pack(v.data());
    EXPECT_EQ(attached.store(), v.data());
    EXPECT_EQ(attached.size(), good.size());
    EXPECT_EQ(attached.second(), "\xE5\xB0\x8F");
}

TEST(PackedOrigName, CopiesFollowTheirOwnBuffer) {
    PackedOrigName a;
    a.pack("AB", "CD", 1);
    // b owns its own copy, so packing a again leaves b's text alone.
    PackedOrigName b(a);
    a.pack("XY", "", 2);
    EXPECT_EQ(b.text(), "AB CD");
    EXPECT_NE(b.store(), a.store());
    PackedOrigName c;
    c = b;
    b.pack("Q", "", 1);
    EXPECT_EQ(c.text(), "AB CD");

    std::vector<unsigned char> raw = bytesOf(c);
    PackedOrigName attached;
    attached.pack(raw.data());
    PackedOrigName d(attached);
    // Unlike a copied PackedName, which gets bytes of its own, a copy of an attached original name
    // keeps reading the same outside bytes.
    EXPECT_EQ(d.store(), raw.data()) << "a copy of an attached record stays attached";
}

// ---------------------------------------------------------------- blobs

TEST(PreprocessedName, PersonWithoutOtherFormsEndsWithTwoZeroBytes) {
    PackedName p;
    p.pack(johnDoe());
    PreprocessedName blob = PreprocessedName::write(1, 4, 7, p, nullptr, nullptr);
    // Header: version 1, then the three arguments' 1, 4 and 7, then the packed length 52; the two
    // trailing zeros are the regularized length and the original flag.
    std::vector<unsigned char> expected = {1, 1, 4, 7, 52};
    expected.insert(expected.end(), JohnDoeBytes.begin(), JohnDoeBytes.end());
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(std::vector<unsigned char>(blob.begin(), blob.end()), expected);
    EXPECT_EQ(PreprocessedName::version(), 1);

    PackedName q, reg;
    PackedOrigName orig;
    bool hasReg = true, hasOrig = true;
    // The flags start true so the attach has to set them false; the blob holds no regularized form
    // and no original.
    PreprocessedName::attach(blob, q, reg, hasReg, orig, hasOrig);
    EXPECT_FALSE(hasReg);
    EXPECT_FALSE(hasOrig);
    // q reads the packed name where it lies in the blob, after the five header bytes.
    EXPECT_EQ(q.store(), blob.data() + 5);
    EXPECT_EQ(bytesOf(q), JohnDoeBytes);
    EXPECT_TRUE(reg.empty());
    EXPECT_TRUE(orig.empty());
}

TEST(PreprocessedName, AllThreeRecordsRoundTrip) {
    PackedName p, r;
    p.pack(personInfo(field(1, 3, "XIAO MING"), field(2, 3, "WANG")));
    r.pack(personInfo(field(1, 3, "XIAOMING"), field(2, 3, "WANG")));
    PackedOrigName o;
    o.pack("\xE7\x8E\x8B", "\xE5\xB0\x8F\xE6\x98\x8E", 1);
    PreprocessedName blob = PreprocessedName::write(1, 3, 3, p, &r, &o);
    // Besides the three records, the blob has five header bytes, the regularized length byte and
    // the original flag byte.
    EXPECT_EQ(blob.size(), 7 + p.size() + r.size() + o.size());
    EXPECT_EQ(blob[4], p.size());
    EXPECT_EQ(blob[5 + p.size()], r.size());
    EXPECT_EQ(blob[6 + p.size() + r.size()], 1);

    ExactBytes bytes(std::vector<unsigned char>(blob.begin(), blob.end()));
    Attached a;
    a.attach(bytes);
    EXPECT_TRUE(a.hasReg);
    EXPECT_TRUE(a.hasOrig);
    EXPECT_EQ(bytesOf(a.q), bytesOf(p));
    EXPECT_EQ(bytesOf(a.qr), bytesOf(r));
    EXPECT_EQ(a.qo.first(), "\xE7\x8E\x8B");
    EXPECT_EQ(a.qo.second(), "\xE5\xB0\x8F\xE6\x98\x8E");
    // An empty reason means the blob passed.
    EXPECT_EQ(PreprocessedName::check(bytes.p.get(), bytes.n), "");
}

TEST(PreprocessedName, LongMultiTokenPersonIsRefusedNotWrapped) {
    // 16 + 16 tokens in two long fields: far more than 255 bytes packed.
    NameFieldInfo gn = field(1, 4, words(16, 6));
    NameFieldInfo sn = field(2, 4, words(16, 6, 'K'));
    PackedName p;
    p.pack(personInfo(gn, sn));
    // Two fields of 111 bytes and 32 tokens give 3 + 223 + 1 + 30 + 160 = 417 bytes, too many for
    // the blob's length byte.
    ASSERT_GT(p.size(), 255u);
    std::string text;
    EXPECT_EQ(engineError([&] { PreprocessedName::write(1, 4, 4, p, nullptr, nullptr); }, &text),
              NameTooLongForBlob.code);
    // The message gives the packed size after its code, so the cause can be read from it.
    EXPECT_EQ(text.rfind("QLMH081E " + std::to_string(p.size()) + ":", 0), 0u) << text;

    // A name that fits keeps fitting when only its regularized form is long.
    PackedName small;
    small.pack(johnDoe());
    // The regularized form has its own length byte, so it is refused on its own size.
    EXPECT_EQ(engineError([&] { PreprocessedName::write(1, 4, 4, small, &p, nullptr); }), NameTooLongForBlob.code);

    // The largest packed name that fits is written with its length byte 255.
    NameFieldInfo g2 = field(1, 4, words(8, 10));  // 87 bytes, 8 tokens
    NameFieldInfo s2 = field(2, 4, words(5, 10));  // 54 bytes, 5 tokens
    PackedName edge;
    edge.pack(personInfo(g2, s2));
    // 87 + 1 + 54 is the text; 13 tokens of 5 bytes follow the 34 fixed bytes, 241 in all.
    ASSERT_EQ(edge.size(), 34 + 87 + 1 + 54 + 5 * 13u);
    PreprocessedName blob = PreprocessedName::write(1, 4, 4, edge, nullptr, nullptr);
    EXPECT_EQ(blob[4], 241);
    // Eight 12-letter words take 103 bytes; cutting to 102 keeps eight tokens and gives 34 + 157 +
    // 65 = 256, one over a byte.
    NameFieldInfo g3 = field(1, 4, words(8, 12).substr(0, 102));
    PackedName over;
    over.pack(personInfo(g3, s2));
    ASSERT_EQ(over.size(), 256u);
    EXPECT_EQ(engineError([&] { PreprocessedName::write(1, 4, 4, over, nullptr, nullptr); }), NameTooLongForBlob.code);
    NameFieldInfo g4 = field(1, 4, words(8, 12).substr(0, 101));
    PackedName at;
    at.pack(personInfo(g4, s2));
    ASSERT_EQ(at.size(), 255u);
    // One byte less, 255, is the largest length the blob can hold, and it is written as is.
    EXPECT_EQ(PreprocessedName::write(1, 4, 4, at, nullptr, nullptr)[4], 255);
}

TEST(PreprocessedName, LongCjkNameIsShortenedToFit) {
    const std::string cjk = "\xE7\x8E\x8B";
    PackedName p;
    p.pack(personInfo(field(1, 3, "DA WEI"), field(2, 3, "WANG")));
    PackedOrigName o;
    // Both parts exceed half of the 254 bytes, so they are cut to 127 (A and 42 characters) and
    // 126 (42 characters), a record of 254 + 8 bytes.
    o.pack("A" + repeat(cjk, 120), repeat(cjk, 120), 1);
    PreprocessedName blob = PreprocessedName::write(1, 3, 3, p, nullptr, &o);
    PackedName q, reg;
    PackedOrigName qo;
    bool hasReg = false, hasOrig = false;
    PreprocessedName::attach(blob, q, reg, hasReg, qo, hasOrig);
    ASSERT_TRUE(hasOrig);
    EXPECT_EQ(qo.first().size(), 127u);
    EXPECT_EQ(qo.second().size(), 126u);
    EXPECT_TRUE(validUtf8(qo.first()));
    EXPECT_TRUE(validUtf8(qo.second()));
    EXPECT_EQ(blob.size(), 7 + p.size() + 254 + 8);
}

TEST(PreprocessedName, WriteRefusesWhatHasNoByte) {
    PackedName none;
    // An empty record has nothing to write, so it is refused instead of giving a length of 0.
    EXPECT_EQ(engineError([&] { PreprocessedName::write(1, 0, 0, none, nullptr, nullptr); }), PackedRecordRefused.code);
    PackedName p;
    p.pack(johnDoe());
    // 300 cannot be stored in the category byte it goes to.
    EXPECT_EQ(engineError([&] { PreprocessedName::write(1, 300, 0, p, nullptr, nullptr); }), PackedRecordRefused.code);
    // -1 is stored as 255, in the same way as an unknown culture in a field record.
    EXPECT_EQ(PreprocessedName::write(1, -1, 0, p, nullptr, nullptr)[2], 255);
}

TEST(PreprocessedName, ForgedOrCutBlobsAreRefused) {
    PackedName p, r;
    p.pack(johnDoe());
    r.pack(personInfo(field(1, 7, "JON"), field(2, 4, "DOE")));
    PackedOrigName o;
    o.pack("\xE7\x8E\x8B", "", 1);
    const PreprocessedName blob = PreprocessedName::write(1, 4, 7, p, &r, &o);
    // The offsets below follow from these lengths: the packed name at 5, the regularized length at
    // 5 + l1, its record at 6 + l1, the original flag at 6 + l1 + l2 and the original record after
    // it.
    const size_t l1 = p.size(), l2 = r.size();
    const std::vector<unsigned char> good(blob.begin(), blob.end());
    // Each case breaks one of these: the version, the total length, a length byte, a record's own
    // checks, the flag, or an original record's text.
    const std::vector<Forgery> forgeries = {
        {"empty", 0, -1, 0},
        {"version 2", 0, 2, blob.size()},
        {"version 0", 0, 0, blob.size()},
        {"cut short by one byte", 0, -1, blob.size() - 1},
        {"cut inside the header", 0, -1, 4},
        {"cut inside the packed name", 0, -1, 20},
        {"one byte too many", 0, -1, blob.size() + 1},
        {"L1 past the end", 4, 250, blob.size()},
        {"L1 one short", 4, static_cast<int>(l1 - 1), blob.size()},
        {"L1 zero", 4, 0, blob.size()},
        {"token offset past its end", 5 + 43, 200, blob.size()},
        {"token count too high", 5 + 16, 17, blob.size()},
        {"L2 past the end", 5 + l1, 250, blob.size()},
        {"L2 one too many", 5 + l1, static_cast<int>(l2 + 1), blob.size()},
        {"regularized token past its field", 6 + l1 + 42, 20, blob.size()},
        {"flag 2", 6 + l1 + l2, 2, blob.size()},
        {"flag 0 with a record behind it", 6 + l1 + l2, 0, blob.size()},
        {"original text length past the end", 7 + l1 + l2 + 2, 40, blob.size()},
        {"original part outside its text", 7 + l1 + l2 + 4, 9, blob.size()},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.label);
        const ExactBytes bytes = forged(good, f);
        PackedName q, qr;
        PackedOrigName qo;
        std::vector<unsigned char> kept = JohnDoeBytes;
        // q starts attached to outside bytes so a refusal can be seen to leave it where it was.
        q.pack(kept.data());
        bool hasReg = false, hasOrig = false;
        std::string text;
        EXPECT_EQ(
            engineError([&] { PreprocessedName::attach(bytes.p.get(), bytes.n, q, qr, hasReg, qo, hasOrig); }, &text),
            PackedRecordRefused.code);
        // Every blob refusal names the blob in its message, followed by the reason.
        EXPECT_EQ(text.rfind("QLMH080E bad preprocessed name: ", 0), 0u) << text;
        EXPECT_EQ(q.store(), kept.data()) << "a refused blob leaves the records alone";
        EXPECT_TRUE(qr.empty());
        EXPECT_TRUE(qo.empty());
        EXPECT_NE(PreprocessedName::check(bytes.p.get(), bytes.n), "");
    }
}

TEST(PreprocessedName, RegularizedFormWrittenAsThePackedNameIsCheckedAsWell) {
    // Most names regularize to themselves: the blob then holds the packed
    // record twice, and a forgery of either copy must still be refused.
    PackedName p;
    p.pack(johnDoe());
    // Passing p for both forms writes the same record twice, each copy with its own length byte.
    const PreprocessedName blob = PreprocessedName::write(1, 4, 7, p, &p, nullptr);
    const size_t l1 = p.size();
    ASSERT_EQ(blob[5 + l1], l1);
    const std::vector<unsigned char> good(blob.begin(), blob.end());
    {
        ExactBytes bytes(good);
        Attached a;
        // hasOrig starts true so the attach must clear it.
        a.hasOrig = true;  // the blob must say it holds none
        a.attach(bytes);
        EXPECT_TRUE(a.hasReg);
        EXPECT_FALSE(a.hasOrig);
        EXPECT_EQ(a.qr.store(), bytes.p.get() + 6 + l1);
        EXPECT_EQ(bytesOf(a.qr), bytesOf(p));
        EXPECT_EQ(bytesOf(a.q), bytesOf(p));
    }
    struct Case {
        const char* label;
        size_t offset;  // in the packed record
        unsigned char value;
        bool packedCopy, regularizedCopy;
        const char* refusedAs;  // the start of the reason
    };
    // When both copies are forged the reason names the packed copy, which is checked first; only a
    // regularized copy forged alone names that copy.
    const Case cases[] = {
        {"token offset past its end in both copies", 43, 200, true, true, "packed name: "},
        {"token count too high in both copies", 16, 17, true, true, "packed name: "},
        {"token offset past its end in the regularized copy", 43, 200, false, true, "regularized packed name: "},
        {"token count too high in the regularized copy", 16, 17, false, true, "regularized packed name: "},
        {"token offset past its end in the packed copy", 43, 200, true, false, "packed name: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<unsigned char> v = good;
        if (c.packedCopy) v[5 + c.offset] = c.value;
        if (c.regularizedCopy) v[6 + l1 + c.offset] = c.value;
        const ExactBytes bytes(v);
        // The reason starts with the part that failed, so the prefix tells which copy was refused.
        EXPECT_EQ(PreprocessedName::check(bytes.p.get(), bytes.n).rfind(c.refusedAs, 0), 0u)
            << PreprocessedName::check(bytes.p.get(), bytes.n);
        Attached a;
        EXPECT_EQ(engineError([&] { a.attach(bytes); }), PackedRecordRefused.code);
        EXPECT_TRUE(a.q.empty());
        EXPECT_TRUE(a.qr.empty());
    }
}

TEST(PreprocessedName, EveryCutIsRefusedAndNoMutationReadsPastTheEnd) {
    PackedName p, r;
    p.pack(personInfo(field(1, 7, "DR JOHN PAUL", {5, 1, 1}), field(2, 4, "VAN DER BERG JR", {3, 3, 1, 6})));
    r.pack(personInfo(field(1, 7, "JON PAUL"), field(2, 4, "BERG")));
    PackedOrigName o;
    o.pack("\xE7\x8E\x8B", "\xE5\xB0\x8F", 1);
    const PreprocessedName blob = PreprocessedName::write(1, 4, 7, p, &r, &o);
    // n stops one short of the full size, so each proper prefix, the empty one included, is
    // checked.
    for (size_t n = 0; n < blob.size(); ++n) {
        ExactBytes bytes(std::vector<unsigned char>(blob.begin(), blob.begin() + n));
        EXPECT_NE(PreprocessedName::check(bytes.p.get(), bytes.n), "") << n;
    }
    // Random single and double byte changes: each is refused, or it attaches
    // and every position it holds can be read (the address checker watches
    // the exact-size block).
    std::uint32_t seed = 12345;
    // A fixed seed keeps the run the same each time. The low bits of such a generator repeat
    // quickly, so they are shifted away.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int accepted = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<unsigned char> v(blob.begin(), blob.end());
        // Rounds alternate between one and two changed bytes; a change can write the value a byte
        // already had, leaving the blob valid.
        int changes = 1 + round % 2;
        for (int k = 0; k < changes; ++k) v[next() % v.size()] = static_cast<unsigned char>(next());
        ExactBytes bytes(v);
        PackedName q, qr;
        PackedOrigName qo;
        bool hasReg = false, hasOrig = false;
        try {
            PreprocessedName::attach(bytes.p.get(), bytes.n, q, qr, hasReg, qo, hasOrig);
        } catch (const Exception& e) {
            EXPECT_EQ(e.code(), PackedRecordRefused.code);
            ++refused;
            continue;
        }
        ++accepted;
        std::ostringstream sink;
        q.print(sink);
        q.printRaw(sink);
        if (hasReg) qr.print(sink);
        if (hasOrig) qo.print(sink);
        // Every comp text and token text is read, so any position an accepted forgery holds that
        // points past the block is caught by the address checker.
        for (NameFieldType t = 1; t <= 3; ++t) {
            sink << q.compText(t);
            for (unsigned i = 0; i < q.numTokens(t); ++i) sink << q.tokenText(t, i);
        }
        EXPECT_FALSE(sink.str().empty());
    }
    // Both outcomes must occur, or the loop would not be testing refusal and reading at once.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}
