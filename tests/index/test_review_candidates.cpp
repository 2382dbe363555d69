// Model checks of the candidate indexes: after random adds and removals
// (with reused ids, unknown fields, regularized forms and variant groups)
// every search returns exactly the stored names that the matching rules
// admit, worked out pair by pair over the live names. A candidate the index
// drops is a name the search never scores; an extra one only costs time, but
// means the index and its rules disagree as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Variants.h"
#include "index/BitmapSimpleFieldList.h"
#include "index/OnBitmapList.h"
#include "index/OnBitmapListInitials.h"
#include "index/PnBitmapList.h"
#include "index/StorageStats.h"
#include "test_bitmap_names.h"

using namespace onomix::questor;
using bitmaptest::field;
using bitmaptest::fieldSearch;
using bitmaptest::organisation;
using bitmaptest::person;

namespace {

// Sets of stored ids, so that model and index results compare without regard to order or repeats.
typedef std::set<unsigned> IdSet;

// Small deterministic generator, the same sequence on every platform.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    unsigned below(unsigned bound) {
        // One 64-bit linear congruential step, wrapping modulo 2^64; the result takes bits from 33
        // up because the low bits of such a generator repeat with short periods. For example,
        // below(3) yields 0, 1 or 2.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state >> 33) % bound);
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        // Draws one element of v by index, consuming one step of the generator.
        return v[below(static_cast<unsigned>(v.size()))];
    }
};

// Stem signatures of one field, or the single empty key of a field that is
// not known (a regularized list has none then).
std::vector<BitmapKeyInfo> stemKeys(const DigraphBitmapArray& a, const PackedField& f, bool regularized) {
    std::vector<BitmapKeyInfo> keys;
    // An unknown field yields one default key in a plain list, so it still takes part in key
    // comparison, and no key at all in a regularized list, where it can never match by stem.
    if (!f.known()) {
        if (!regularized) keys.push_back(BitmapKeyInfo());
        return keys;
    }
    // Only stem tokens get keys; other tokens are skipped.
    for (unsigned i = 0; i < f.numTokens(); ++i)
        if (f.isStem(i)) keys.push_back(a.keyInfo(f.token(i), false));
    return keys;
}

std::set<int> groupsOf(const Variants& v, const PackedField& f, NameFieldType type, Culture culture) {
    // Unions the variant groups of every stem of f under the type and culture; non-stem tokens add
    // nothing, and an empty set leaves the variant route closed.
    std::set<int> all;
    std::vector<int> groups;
    for (unsigned i = 0; i < f.numTokens(); ++i) {
        if (!f.isStem(i)) continue;
        v.groups(f.token(i), type, culture, groups);
        all.insert(groups.begin(), groups.end());
    }
    return all;
}

// Does one person field list hand out the stored name for the query?
bool personSideMatches(const Variants& v, const PackedName& query, const PackedName& stored, NameFieldType type,
                       bool regularized, bool compressed, bool singleToken, const BitmapFieldSearch& s) {
    // Models one field list: the name matches if any query stem key meets any stored stem key, or
    // two known fields match by their whole-field compressed keys, or a stem on each side shares a
    // variant group. Unknown fields can match only through the first route.
    const DigraphBitmapArray a(type, regularized);
    const PackedField q(query, type), e(stored, type);
    for (const BitmapKeyInfo& qk : stemKeys(a, q, regularized))
        for (const BitmapKeyInfo& ek : stemKeys(a, e, regularized))
            if (a.termKeyMatch(qk, ek, s)) return true;
    if (!q.known() || !e.known()) return false;
    // The whole-field keys, when both sides have one (compressed keys on).
    if (compressed && s.doCompressedScore && (singleToken || q.numTokens() >= 2) &&
        (singleToken || e.numTokens() >= 2)) {
        // Reached only when the list keeps compressed keys and the search asks for them; without
        // singleToken both fields need two or more tokens, so JOHN against JOHN PAUL skips this
        // route.
        const BitmapQueryKey qc = a.queryKey(q.compressedText(), true);
        if (qc.signature != 0 && a.compressedKeyMatch(qc, a.simpleKey(e.compressedText(), true), s)) return true;
    }
    // A variant group of a stored stem that is valid for the query's culture.
    const std::set<int> stored_ = groupsOf(v, e, type, AnyVariantCulture);
    for (int g : groupsOf(v, q, type, q.culture()))
        if (stored_.count(g)) return true;
    return false;
}

// A stored or query name with its optional regularized form; reg counts only when hasReg is set.
struct PersonEntry {
    PackedName name;
    PackedName reg;
    bool hasReg;
};

// Random person names from a small pool, so that near misses, shared keys,
// initials and variant partners occur often.
struct PersonMaker {
    // The pools hold spelling neighbours (JON/JOHN, SMYTH/SMITH), one-letter initials, multi-token
    // entries and the pairs listed in addVariants.
    std::vector<std::string> given = {"JOHN", "JON", "JOAN", "JOHAN",   "MARY",  "MARIE",  "ANN",   "ANNA",  "J",
                                      "M",    "A",   "BILL", "WILLIAM", "PETER", "PIETER", "AL BO", "JO ANN"};
    std::vector<std::string> surnames = {"SMITH", "SMYTH", "SMITHE", "JONES",  "JONAS", "VAN DYKE", "VANDYKE",
                                         "BROWN", "BRAUN", "MILLER", "MULLER", "LEE",   "LI",       "DE LA CRUZ"};
    Random& rnd;

    explicit PersonMaker(Random& r) : rnd(r) {}

    NameFieldInfo makeField(int type) {
        // Cultures 41 and 42 are drawn at random; the variants below are all filed for 41.
        const int culture = rnd.below(2) ? 41 : 42;
        // One field in twelve is unknown with empty text; one in five of the rest gets a second
        // word from the same pool.
        if (rnd.below(12) == 0) return field(type, "", culture, FIELD_UNKNOWN);
        std::string text = rnd.pick(type == 1 ? given : surnames);
        if (rnd.below(5) == 0) text += " " + rnd.pick(type == 1 ? given : surnames);
        return field(type, text, culture);
    }

    PersonEntry make() {
        PersonEntry e;
        e.name = person(makeField(1), makeField(2));
        // One name in three carries a regularized form, itself a fresh random name rather than a
        // transform of the first.
        e.hasReg = rnd.below(3) == 0;
        if (e.hasReg) e.reg = person(makeField(1), makeField(2));
        return e;
    }
};

// Variant groups for given names (type 1), surnames (2) and organisation words (3), each filed for
// culture 41. A failed ASSERT inside this void helper only returns from it, so the failure is
// recorded and the caller continues.
void addVariants(Variants& v) {
    ASSERT_TRUE(v.add(std::vector<std::string>{"BILL", "WILLIAM"}, 1, {41}, 0.9));
    ASSERT_TRUE(v.add(std::vector<std::string>{"ANN", "ANNA", "JOAN"}, 1, {41}, 0.9));
    ASSERT_TRUE(v.add(std::vector<std::string>{"MILLER", "MULLER"}, 2, {41}, 0.9));
    ASSERT_TRUE(v.add(std::vector<std::string>{"INTL", "INTERNATIONAL"}, 3, {41}, 0.9));
    ASSERT_TRUE(v.add(std::vector<std::string>{"CORP", "CORPORATION", "CO"}, 3, {41}, 0.9));
}

}  // namespace

TEST(CandidateModel, PersonIndexReturnsExactlyTheNamesMatchingOnBothSides) {
    // One list and search configuration: compressed and singleToken build the index, and the other
    // three flags and the threshold go into each field search.
    struct Setting {
        bool compressed, singleToken, doCompressed, initialOnInitial, initialOnToken;
        double threshold;
    };
    const Setting settings[] = {
        {true, true, true, true, true, 0.4899},
        {true, false, true, false, false, 0.8},
        {false, true, true, false, true, 0.6},
        {true, true, false, true, false, 0.95},
    };
    // Each setting gets a fresh index and its own seed, so the runs share no state.
    for (size_t si = 0; si < sizeof(settings) / sizeof(settings[0]); ++si) {
        const Setting& set = settings[si];
        Variants variants;
        addVariants(variants);
        StorageStats stats;
        PnBitmapList index(&variants, set.compressed, set.singleToken, stats, pnIndexKey, pnIndexId);
        Random rnd(1000 + si);
        PersonMaker maker(rnd);
        std::map<unsigned, PersonEntry> live;
        std::vector<unsigned> freed;
        unsigned next = 0;
        for (int step = 0; step < 300; ++step) {
            // About one step in three removes a random live entry; the rest add, and half of those
            // reuse the oldest freed id, so an id is filed again after its old filing was removed.
            if (!live.empty() && rnd.below(3) == 0) {
                auto it = live.begin();
                std::advance(it, rnd.below(static_cast<unsigned>(live.size())));
                index.remove(it->first, it->second.name, it->second.reg, it->second.hasReg);
                freed.push_back(it->first);
                live.erase(it);
            } else {
                // Ids come back after removal, as location slots do.
                unsigned id = next;
                if (!freed.empty() && rnd.below(2)) {
                    id = freed.front();
                    freed.erase(freed.begin());
                } else {
                    ++next;
                }
                PersonEntry e = maker.make();
                index.add(e.name, e.reg, e.hasReg, id);
                live[id] = e;
            }
        }

        // The query maker keeps drawing from the same generator, so the queries are fixed by the
        // seed as well.
        for (int n = 0; n < 150; ++n) {
            const PersonEntry q = maker.make();
            BitmapSearch search;
            // Even fields are given-name searches and odd ones surname searches; fields 2 and 3
            // serve the regularized forms.
            for (int f = 0; f < 4; ++f)
                search.fields[f] = fieldSearch(f % 2 == 0 ? 1 : 2, set.threshold, set.doCompressed,
                                               set.initialOnInitial, set.initialOnToken);
            // The model reads its parameters from this copy, made before search() runs, so
            // whatever the search writes into search.fields cannot shift the expected set.
            const BitmapSearch prepared = search;
            index.search(q.name, q.reg, q.hasReg, search);

            EXPECT_TRUE(std::is_sorted(search.ids.begin(), search.ids.end()));
            const IdSet got(search.ids.begin(), search.ids.end());
            IdSet expected;
            for (const auto& kv : live) {
                const PersonEntry& e = kv.second;
                // The regularized route counts only when both the query and the stored name carry
                // a regularized form.
                const bool reg = q.hasReg && e.hasReg;
                const bool gn = personSideMatches(variants, q.name, e.name, 1, false, set.compressed, set.singleToken,
                                                  prepared.fields[0]) ||
                                (reg && personSideMatches(variants, q.reg, e.reg, 1, true, set.compressed,
                                                          set.singleToken, prepared.fields[2]));
                const bool sn = personSideMatches(variants, q.name, e.name, 2, false, set.compressed, set.singleToken,
                                                  prepared.fields[1]) ||
                                (reg && personSideMatches(variants, q.reg, e.reg, 2, true, set.compressed,
                                                          set.singleToken, prepared.fields[3]));
                // A name is a candidate only if its given-name side and its surname side each
                // match by some route.
                if (gn && sn) expected.insert(kv.first);
            }
            // With compressed keys off, the lists hold none to match.
            if (!set.compressed) {
                ASSERT_TRUE(index.givenNames().compressedKeys().empty());
            }
            EXPECT_EQ(expected, got) << "setting " << si << ", query " << n << ": " << q.name.nameText();
        }
    }
}

TEST(CandidateModel, OrganisationIndexKeepsExactlyTheNamesThatPassTheStemRule) {
    // Short, overlapping words: prefixes (ACM, TRADIN), the variant pairs of addVariants, symbols
    // and a single letter.
    const std::vector<std::string> words = {
        "ACME",   "ACM",  "CORP",  "CORPORATION", "CO",  "INTL", "INTERNATIONAL", "TRADING",
        "TRADIN", "BANK", "BANKS", "GLOBAL",      "A&B", "3M",   "AT&T",          "X"};
    for (int round = 0; round < 3; ++round) {
        // Round 1 turns compressed keys off; round 2 raises the threshold.
        const bool compressed = round != 1;
        const double threshold = round == 2 ? 0.8 : 0.5499;
        Variants variants;
        addVariants(variants);
        StorageStats stats;
        OnBitmapList index(&variants, compressed, stats, onIndexKey, onIndexId);
        Random rnd(77 + round);
        auto make = [&]() {
            const int culture = rnd.below(2) ? 41 : 42;
            // One name in fifteen is an unknown field with empty text.
            if (rnd.below(15) == 0) return organisation(field(3, "", culture, FIELD_UNKNOWN));
            std::string text;
            // One to four words, drawn with repeats allowed.
            const unsigned n = 1 + rnd.below(4);
            for (unsigned i = 0; i < n; ++i) text += (i ? " " : "") + rnd.pick(words);
            // A token of another type now and then: it counts for ordinals only.
            std::vector<int> types;
            if (n > 1 && rnd.below(4) == 0) types = {rnd.below(2) ? 1 : 7, 1};
            return organisation(field(3, text, culture, FIELD_KNOWN, types));
        };
        std::map<unsigned, PackedName> live;
        unsigned next = 0;
        for (int step = 0; step < 250; ++step) {
            if (!live.empty() && rnd.below(3) == 0) {
                auto it = live.begin();
                std::advance(it, rnd.below(static_cast<unsigned>(live.size())));
                index.remove(it->first, it->second, PackedName(), false);
                live.erase(it);
            } else {
                const unsigned id = next++;
                live[id] = make();
                index.add(live[id], PackedName(), false, id);
            }
        }

        // The initials and abbreviation hits (tested on their own) bypass
        // the stem rule too: those of a list filed afresh with the live
        // names, so that removals must have taken every filing.
        StorageStats freshStats;
        OnBitmapListInitials fresh(&variants, freshStats, onIndexKey, onIndexId);
        // Only names that are still live are filed here, so a hit on a removed name in the main
        // index shows up as an extra id.
        for (const auto& kv : live) fresh.add(kv.second, kv.first);

        const DigraphBitmapArray a(3, false);
        for (int n = 0; n < 150; ++n) {
            const PackedName q = make();
            BitmapSearch search;
            for (int f = 0; f < 4; ++f) search.fields[f] = fieldSearch(3, threshold, true, true, true);
            const BitmapFieldSearch s = search.fields[0];
            index.search(q, PackedName(), false, search);
            const IdSet got(search.ids.begin(), search.ids.end());

            const PackedField qf(q, 3);
            // The stem count comes from the packed field byte, as stored in the name, rather than
            // from counting stems in qf.
            const unsigned queryStems = q.fieldByte(3, PackedName::fieldNumStems);
            const std::vector<BitmapKeyInfo> queryKeys = stemKeys(a, qf, false);
            // An unknown query has no variant groups; its only key is the default one from
            // stemKeys.
            const std::set<int> queryGroups = qf.known() ? groupsOf(variants, qf, 3, qf.culture()) : std::set<int>();
            std::vector<unsigned> initials;
            fresh.search(q, initials);
            IdSet expected(initials.begin(), initials.end());
            for (const auto& kv : live) {
                const PackedField e(kv.second, 3);
                // The whole-field keys bypass the stem rule.
                if (compressed && qf.known() && e.known() &&
                    a.compressedKeyMatch(a.queryKey(qf.compressedText(), true), a.simpleKey(e.compressedText(), true),
                                         s)) {
                    expected.insert(kv.first);
                    continue;
                }
                // The ordinals of the stored stems that matched.
                std::set<unsigned> ordinals;
                unsigned storedStems = 0;
                if (!e.known()) {
                    // An unknown stored name matches at ordinal 0 whenever the query has any key.
                    if (!queryKeys.empty()) ordinals.insert(0);
                } else {
                    storedStems = e.numStems();
                    std::vector<int> groups;
                    for (unsigned i = 0; i < e.numTokens(); ++i) {
                        if (!e.isStem(i)) continue;
                        const BitmapKeyInfo k = a.keyInfo(e.token(i), false);
                        for (const BitmapKeyInfo& qk : queryKeys)
                            if (a.termKeyMatch(qk, k, s)) ordinals.insert(i);
                        // Stored stems take their groups in any culture and the query in its own,
                        // as in personSideMatches.
                        variants.groups(e.token(i), 3, AnyVariantCulture, groups);
                        for (int g : groups)
                            if (queryGroups.count(g)) ordinals.insert(i);
                    }
                }
                if (ordinals.empty()) continue;
                // The stem rule: when both sides have two or more stems, two distinct stored
                // tokens must match. For example, a 2-stem query against a 3-stem stored name
                // where only token 0 matched is dropped, while against a 1-stem name the same
                // single hit is kept.
                if (queryStems < 2 || storedStems < 2 || ordinals.size() >= 2) expected.insert(kv.first);
            }
            EXPECT_EQ(expected, got) << "round " << round << ", query " << n << ": " << q.nameText();
        }
    }
}
