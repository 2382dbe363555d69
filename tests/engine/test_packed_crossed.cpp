// A packed name crossed (its given-name and surname records and token
// entries exchanged) is written into whatever store the target has: its
// own store written again where the record fits, a new one otherwise, never
// bytes it is attached to or bytes the source reads. Each result is checked
// against the crossed record put together here from the layout.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/PackedName.h"
#include "pn_scorer_fixture.h"

using onomix::questor::NameFieldType;
using pntest::PackedName;

namespace {

std::vector<unsigned char> bytesOf(const PackedName& p) {
    return std::vector<unsigned char>(p.store(), p.store() + p.size());
}

// The crossed record by the layout: the text and the whole-name record
// where they stand, the surname's record and tokens in the given name's
// place and the given name's after them.
std::vector<unsigned char> crossedByHand(const PackedName& p) {
    const unsigned char* b = p.store();
    const size_t gnAt = p.field(1) - b, snAt = p.field(2) - b, nmAt = p.field(3) - b;
    const size_t gnTokens = p.numTokens(1), snTokens = p.numTokens(2);
    std::vector<unsigned char> out(b, b + gnAt);
    out.insert(out.end(), b + snAt, b + snAt + PackedName::FieldRecordSize);
    out.insert(out.end(), b + gnAt, b + gnAt + PackedName::FieldRecordSize);
    out.insert(out.end(), b + nmAt, b + nmAt + PackedName::FieldRecordSize);
    const unsigned char* sn = p.tokens(2);
    const unsigned char* gn = p.tokens(1);
    out.insert(out.end(), sn, sn + snTokens * PackedName::TokenEntrySize);
    out.insert(out.end(), gn, gn + gnTokens * PackedName::TokenEntrySize);
    return out;
}

void expectReadsAs(const PackedName& got, const std::vector<unsigned char>& want) {
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(bytesOf(got), want);
    PackedName attached;
    attached.pack(want.data(), want.size());
    for (NameFieldType t = 1; t <= 3; ++t) {
        EXPECT_EQ(got.field(t) - got.store(), attached.field(t) - attached.store()) << t;
        EXPECT_EQ(got.tokens(t) - got.store(), attached.tokens(t) - attached.store()) << t;
        EXPECT_EQ(got.fieldText(t), attached.fieldText(t)) << t;
    }
}

}  // namespace

TEST(PackedCrossed, EveryTargetHoldsTheFieldsExchanged) {
    onomix::questor::QuestorImpl engine;
    const std::vector<std::pair<std::string, std::string>> names{
        {"OMAR SAMI", "HAMIDI"},
        {"OMAR", "FARUQ NABIL HAMIDI"},
        {"", "HAMIDI"},
        {"OMAR", ""},
        {"A B C D E F G H", "K L M N"},
        {"MUHAMMAD ABDUL", "AL RAHMAN"},
        {"BARTHOLOMEW ALEXANDER", "VANDERBILT-MONTGOMERY"},
    };
    // Targets: a record as large as any here and owning its store, one
    // owning a store too small, one attached to outside bytes, one never
    // packed.
    const PackedName large = pntest::packPerson(engine, "BARTHOLOMEW ALEXANDER MAXIMILIAN JONATHAN FREDERICK",
                                                "VANDERBILT-MONTGOMERY SMITH");
    const PackedName small = pntest::packPerson(engine, "", "LI");
    for (const auto& n : names) {
        SCOPED_TRACE(n.first + "/" + n.second);
        const PackedName from = pntest::packPerson(engine, n.first, n.second);
        const std::vector<unsigned char> fromBytes = bytesOf(from), want = crossedByHand(from);

        PackedName fresh;
        fresh.packCrossed(from);
        expectReadsAs(fresh, want);
        EXPECT_TRUE(fresh.owns());

        PackedName roomy(large);
        const unsigned char* roomyStore = roomy.store();
        ASSERT_GE(large.size(), from.size());
        roomy.packCrossed(from);
        expectReadsAs(roomy, want);
        EXPECT_EQ(roomy.store(), roomyStore);

        PackedName tight(small);
        if (small.size() < from.size()) {
            tight.packCrossed(from);
            expectReadsAs(tight, want);
            EXPECT_TRUE(tight.owns());
        }

        std::vector<unsigned char> outside = bytesOf(large);
        PackedName attached;
        attached.pack(outside.data(), outside.size());
        attached.packCrossed(from);
        expectReadsAs(attached, want);
        EXPECT_TRUE(attached.owns());
        EXPECT_EQ(outside, bytesOf(large));

        // Crossed twice: the name as it was. The source stays as it was.
        PackedName back(roomy);
        back.packCrossed(fresh);
        EXPECT_EQ(bytesOf(back), fromBytes);
        EXPECT_EQ(bytesOf(from), fromBytes);

        // A source that reads its bytes from the target's own store: the
        // crossed record lands in a store of its own, the bytes read left
        // as they were until the target lets its old store go.
        PackedName owner(from);
        PackedName view;
        view.pack(owner.store(), owner.size());
        owner.packCrossed(view);
        expectReadsAs(owner, want);
    }
}

TEST(PackedCrossed, AttachingOverAnOwnedStoreLeavesNothingOfIt) {
    // A record that owned a store and is then attached to outside bytes
    // reads only those, owns nothing, and packs its next crossed record into
    // a store of its own rather than the outside bytes.
    onomix::questor::QuestorImpl engine;
    const PackedName a = pntest::packPerson(engine, "OMAR SAMI", "HAMIDI");
    const PackedName b = pntest::packPerson(engine, "LI", "WEI MING");
    PackedName target;
    target.packCrossed(a);
    ASSERT_TRUE(target.owns());
    std::vector<unsigned char> outside = bytesOf(b);
    target.pack(outside.data(), outside.size());
    EXPECT_FALSE(target.owns());
    EXPECT_EQ(target.store(), outside.data());
    EXPECT_EQ(target.size(), b.size());
    EXPECT_EQ(target.fieldText(1), "LI");
    EXPECT_EQ(target.fieldText(2), "WEI MING");
    target.packCrossed(a);
    EXPECT_TRUE(target.owns());
    EXPECT_NE(target.store(), outside.data());
    EXPECT_EQ(outside, bytesOf(b));
    expectReadsAs(target, crossedByHand(a));
    // Attached without a check (packStored) the same way.
    target.packStored(outside.data());
    EXPECT_FALSE(target.owns());
    EXPECT_EQ(target.fieldText(2), "WEI MING");
    EXPECT_EQ(target.tokens(2) - target.store(), b.tokens(2) - b.store());
}
