#ifndef ONOMIX_TESTS_CULTURE_CLASSIFIER_FIXTURE_H
#define ONOMIX_TESTS_CULTURE_CLASSIFIER_FIXTURE_H

// A small classifier model written by hand, word by word, in the table format
// the trainer writes: the shipped culture rows with their counts, a
// dictionary of a few tokens, and the pair lists the scoring tests need.
//
// Dictionary (node: value, children):
//   SM -> ITH -> SMITH         code 3: Anglo surname and given name
//   GA -> RCI -> A  GARCIA     code 4: Hispanic surname
//   JO -> HN  JOHN             code 2: Anglo given name
//   LI  (two letters)          code 10: Chinese surname
//   SI -> EW  SIEW             value 52: VF {2, 10}, Anglo given name, Chinese surname
//   AL -> I  ALI               value 912: VF {9, 39, 51}, Arabic, Pakistani and
//                              Afghani surname and given name
// Pairs:
//   (SM, ITH)   shared list 0: Anglo surname 4, Anglo given name 1, Indian both 1
//   (QUO, UO)   inline long entry: German surname 70,000
//   (XAV, AV)   inline: Japanese given name 3
//   (XA, XAV)   inline: presence code 52 (malformed)

#include <cstdint>
#include <vector>

#include "culture/ClassifierModel.h"

namespace classifier_fixture {

using namespace onomix::classifier::data;

// Gram ids, written out from the letters.
constexpr int L(char c) { return c - 'A'; }
constexpr int bigram(const char* s) { return START_BIGRAM_BASE + 26 * L(s[0]) + L(s[1]); }
constexpr int trigram(const char* s) { return TRIGRAM_BASE + 676 * L(s[0]) + 26 * L(s[1]) + L(s[2]); }
constexpr int endBigram(const char* s) { return END_BIGRAM_BASE + 26 * L(s[0]) + L(s[1]); }
constexpr int lastLetter(char c) { return LAST_LETTER_BASE + L(c); }

// The shipped culture rows, verbatim.
inline const CultureInfo SHIPPED_CI[CULTURE_ROWS] = {
    {"eng", "Anglo", 2, 0, 1, 369, 166027, 249, 137443, 618, 303470},
    {"spa", "Hispanic", 2, 1, 4, 115, 90474, 456, 240011, 571, 330485},
    {"ara", "Arabic", 0, 2, 2, 192, 149819, 157, 114369, 349, 264188},
    {"chi", "Chinese", 1, 3, 3, 1046, 143542, 759, 152055, 1805, 295597},
    {"fre", "French", 2, 4, 7, 478, 159455, 384, 145470, 862, 304925},
    {"ger", "German", 2, 5, 8, 398, 134119, 350, 130885, 748, 265004},
    {"rus", "Russian", 3, 6, 6, 916, 216637, 248, 101165, 1164, 317802},
    {"kor", "Korean", 1, 7, 5, 537, 110927, 472, 101994, 1009, 212921},
    {"tha", "Thai", 3, 8, 9, 629, 364752, 478, 219926, 1107, 584678},
    {"per", "Farsi", 0, 9, 12, 1584, 578946, 308, 228722, 1892, 807668},
    {"jpn", "Japanese", 3, 10, 15, 254, 83820, 212, 61585, 466, 145405},
    {"_in", "Indian", 3, 11, 14, 351, 155916, 354, 232445, 705, 388361},
    {"_pk", "Pakistani", 0, 12, 13, 645, 237288, 370, 152709, 1015, 389997},
    {"_id", "Indonesian", 3, 13, 10, 346, 177008, 389, 200243, 735, 377251},
    {"yor", "Yoruban", 3, 14, 11, 106, 34191, 123, 46471, 229, 80662},
    {"_vn", "Vietnamese", 3, -1, 17, 67, 7379, 57, 6928, 124, 14307},
    {"_af", "Afghani", 0, -1, 16, 252, 124109, 455, 164533, 707, 288642},
};

const std::uint16_t INLINE = SHARED_LISTS;  // reference of the first inline list

class FixtureModel {
public:
    FixtureModel() {
        ci.assign(SHIPPED_CI, SHIPPED_CI + CULTURE_ROWS);

        vt.assign(VT_SIZE, 0);
        vt[bigram("SM")] = 1;
        vt[bigram("GA")] = 3;
        vt[bigram("JO")] = 6;
        vt[bigram("LI")] = 8;
        vt[bigram("SI")] = 9;
        vt[bigram("AL")] = 11;
        const std::uint16_t ith = trigram("ITH"), rci = trigram("RCI"), a = lastLetter('A'), hn = endBigram("HN"),
                            ew = endBigram("EW"), i = lastLetter('I');
        vn = {
            0,   0,           // 0: dummy
            0,   1, ith, 2,   // 2: node 1, SM
            3,   0,           // 6: node 2, SMITH
            0,   1, rci, 4,   // 8: node 3, GA
            0,   1, a,   5,   // 12: node 4, GA RCI
            4,   0,           // 16: node 5, GARCIA
            0,   1, hn,  7,   // 18: node 6, JO
            2,   0,           // 22: node 7, JOHN
            10,  0,           // 24: node 8, LI
            0,   1, ew,  10,  // 26: node 9, SI
            52,  0,           // 30: node 10, SIEW
            0,   1, i,   12,  // 32: node 11, AL
            912, 0,           // 36: node 12, ALI
        };
        vp = {0, 2, 6, 8, 12, 16, 18, 22, 24, 26, 30, 32, 36};
        vf.assign(863, 0);
        vf[0] = 2;  // value 52: two codes
        vf[1] = 10;
        vf[860] = 9;  // value 912: three codes
        vf[861] = 39;
        vf[862] = 51;

        sm = {1, ith, 0};
        quo = {1, std::uint16_t(endBigram("UO")), INLINE, 0x0100, 0x1001, 4464};  // code 16, 1 << 16 | 4464
        xav = {1, std::uint16_t(endBigram("AV")), INLINE, 0x0001, 0x2003};        // code 32, count 3
        xa = {1, std::uint16_t(trigram("XAV")), INLINE, 0x0001, 0x3401};          // code 52
        st.assign(ST_SIZE, nullptr);
        st[bigram("SM") - START_BIGRAM_BASE] = sm.data();
        st[trigram("QUO") - START_BIGRAM_BASE] = quo.data();
        st[trigram("XAV") - START_BIGRAM_BASE] = xav.data();
        st[bigram("XA") - START_BIGRAM_BASE] = xa.data();
        sp = {0};
        sc = {0x0003, 0x0104, 0x0201, 0x2401};
        bind();
    }
    FixtureModel(const FixtureModel&) = delete;
    FixtureModel& operator=(const FixtureModel&) = delete;

    // Points the view at the tables again after a test changed them.
    void bind() {
        view = {ci.data(), vt.data(), vp.data(), vp.size(), vn.data(), vn.size(), vf.data(),
                vf.size(), st.data(), sp.data(), sp.size(), sc.data(), sc.size()};
    }

    std::vector<CultureInfo> ci;
    std::vector<std::uint16_t> vt, vn, sm, quo, xav, xa, sc;
    std::vector<std::uint64_t> vp, sp;
    std::vector<std::uint8_t> vf;
    std::vector<const std::uint16_t*> st;
    ModelView view{};
};

}  // namespace classifier_fixture

#endif
