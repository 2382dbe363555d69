// A preprocessed name's parts attached after the blob was checked whole:
// each reads as the record checked on its own at the same bytes, and a blob
// refused leaves every part as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/PreprocessedName.h"
#include "pn_scorer_fixture.h"
#include "runtime/pxexcept.h"

using onomix::questor::PackedOrigName;
using onomix::questor::PreprocessedName;
using pntest::PackedName;

TEST(PreprocessedAttach, EachPartReadsAsItsRecordCheckedAlone) {
    onomix::questor::QuestorImpl engine;
    struct Case {
        const char *gn, *sn;
        bool reg;
        const char *origFirst, *origSecond;  // null: no original name
    };
    const std::vector<Case> cases{
        {"XIAO MING", "WANG", false, nullptr, nullptr},
        {"XIAO MING", "WANG", true, "\xE7\x8E\x8B", "\xE5\xB0\x8F\xE6\x98\x8E"},
        {"MING", "LI", false, "", "\xE6\x98\x8E"},
        {"JI HOON", "KIM", true, "\xEA\xB9\x80", ""},
        {"", "ZHANG", false, "\xE5\xBC\xA0", "\xE4\xBC\x9F \xE5\xBC\xBA"},
    };
    PackedName q, reg;
    PackedOrigName orig;
    bool hasReg = false, hasOrig = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gn) + "/" + c.sn);
        const PackedName p = pntest::packPerson(engine, c.gn, c.sn);
        const PackedName r = pntest::packPerson(engine, std::string(c.gn) + "X", c.sn);
        PackedOrigName o;
        if (c.origFirst) o.pack(c.origFirst, c.origSecond, 1);
        const PreprocessedName blob =
            PreprocessedName::write(1, 0, 0, p, c.reg ? &r : nullptr, c.origFirst ? &o : nullptr);
        PreprocessedName::attach(blob.data(), blob.size(), q, reg, hasReg, orig, hasOrig);
        EXPECT_EQ(hasReg, c.reg);
        ASSERT_EQ(hasOrig, c.origFirst != nullptr);
        if (!hasOrig) continue;
        // The original name checked on its own where the blob holds it.
        const unsigned char* at = blob.data() + 5 + p.size() + 1 + (c.reg ? r.size() : 0) + 1;
        PackedOrigName alone;
        alone.pack(at, blob.data() + blob.size() - at);
        EXPECT_EQ(orig.store(), alone.store());
        EXPECT_EQ(orig.size(), alone.size());
        EXPECT_EQ(orig.size(), o.size());
        EXPECT_EQ(orig.first(), o.first());
        EXPECT_EQ(orig.second(), o.second());
        EXPECT_EQ(orig.text(), o.text());
    }

    // A blob whose original name is forged is refused whole: the parts
    // attached before stay as they were.
    const PackedName p = pntest::packPerson(engine, "XIAO MING", "WANG");
    PackedOrigName o;
    o.pack("\xE7\x8E\x8B", "\xE5\xB0\x8F\xE6\x98\x8E", 1);
    const PreprocessedName good = PreprocessedName::write(1, 0, 0, p, nullptr, &o);
    PreprocessedName::attach(good.data(), good.size(), q, reg, hasReg, orig, hasOrig);
    ASSERT_TRUE(hasOrig);
    const unsigned char* origBefore = orig.store();
    const unsigned char* packedBefore = q.store();
    for (const size_t offset : {size_t(2), size_t(4), size_t(6)}) {
        std::vector<unsigned char> forged(good.begin(), good.end());
        // The original name starts after the packed name and two zero-or-one
        // bytes (no regularized form, the flag).
        forged[5 + p.size() + 2 + offset] = 250;
        EXPECT_THROW(PreprocessedName::attach(forged.data(), forged.size(), q, reg, hasReg, orig, hasOrig),
                     onomix::Exception)
            << offset;
        EXPECT_NE(PreprocessedName::check(forged.data(), forged.size()).find("original name: "), std::string::npos)
            << offset;
        EXPECT_EQ(orig.store(), origBefore);
        EXPECT_EQ(q.store(), packedBefore);
        EXPECT_TRUE(hasOrig);
    }
}
