// The image builder of tools/kordex: the bytes it writes, and its input.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "culture/KDX.h"
#include "culture/kdx_images.h"
#include "kordex/ImageBuilder.h"
#include "support/scratch_files.h"

using namespace onomix;
using namespace onomix::kordex;
using namespace kdxtest;

namespace {

// Drops the fixed header, so the expected bytes cover only the node area that follows it.
std::string nodes(const std::string& image) { return image.substr(kdx::HEADER_LENGTH); }

TEST(KdxBuilder, NodeBytesFollowTheFormat) {
    ImageBuilder one;
    one.add("A", 20, surname(1));
    const std::string image = one.build();
    // Root: no data, its only child A; A: one data byte length, no child,
    // then country 20 with SN code 1 and no count bytes.
    EXPECT_EQ(bytes({0x01, 0x3f, 2, 20, 0x40}), nodes(image));
    // Bytes 24 to 31 hold the image length, high byte first: the 72-byte header plus the five node
    // bytes above gives 77.
    EXPECT_EQ(bytes({0, 0, 0, 0, 0, 0, 0, 77}), image.substr(24, 8));
    // Without its length the same eight bytes stay zero, which the reader takes as no length
    // given.
    EXPECT_EQ(std::string(8, '\0'), one.build(false).substr(24, 8));
    // The header length sits after the mark 1234 as four bytes high first, 0x48 = 72, matching the
    // offset nodes() cuts at.
    EXPECT_EQ(std::string("Q.V.R.Org.\0\n1234\0\0\0\x48"
                          "20\0\n",
                          24),
              image.substr(0, 24));

    // B is added before A, yet the branch below lists A first, so children are written in letter
    // order, not in the order of the add calls.
    ImageBuilder two;
    two.add("B", 21, given(300));
    two.add("A", 20, all(2, 1, 0, 0));
    // Root: branch of two entries (one length byte each); A: SN code 2 with
    // one byte, F code 1; B: UN code 3 with three bytes.
    EXPECT_EQ(bytes({0x82, 0x01, 5, 0x02, 7, 0x3f, 3, 20, 0x90, 2, 0x3f, 5, 21, 0x03, 0, 1, 44}), nodes(two.build()));

    // A subtree over 255 bytes takes a two-byte length (size code 1).
    ImageBuilder wide;
    // 130 countries, each a two-byte record as in the first case, give AB 260 data bytes and push
    // A's subtree past 255.
    for (int c = 20; c < 150; ++c) wide.add("AB", c, surname(1));
    // A second child C turns the root into a branch, whose entries carry subtree lengths.
    wide.add("C", 20, surname(1));
    const std::string w = nodes(wide.build());
    EXPECT_EQ(0x82, static_cast<unsigned char>(w[0]));
    EXPECT_EQ(0x21, static_cast<unsigned char>(w[1]));  // A, two length bytes
    const std::size_t subtreeA = 1 + 1 + 2 + 260;       // A: header; B: header, two length bytes, 130 records
    // The two length bytes read high byte first: 1 + 1 + 2 + 260 = 264.
    EXPECT_EQ(subtreeA, static_cast<unsigned char>(w[2]) * 256u + static_cast<unsigned char>(w[3]));
}

TEST(KdxBuilder, KeysAndCountryCodes) {
    // Letters become 1 to 26 whatever their case (O=15, N=14, E=5, I=9, L=12), and the apostrophe
    // leaves nothing.
    EXPECT_EQ(bytes({15, 14, 5, 9, 12}), keyCodes("O'Neil"));
    EXPECT_EQ(bytes({10, 0, 16}), keyCodes("J-P"));
    // Each blank is its own separator 0, so two blanks give two zeros.
    EXPECT_EQ(bytes({1, 0, 0, 2}), keyCodes("a  b"));
    // The two bytes of é and the digits are dropped; only the blank remains.
    EXPECT_EQ(bytes({0}), keyCodes("\xc3\xa9 12"));
    // keyText writes separators back as '-' and letters in upper case.
    EXPECT_EQ("A--B", keyText(keyCodes("a  b")));

    struct Case {
        const char* code;
        int number;
    } cases[] = {{"GB", 75}, {"US", 237}, {"KR", 117}, {"KP", 116}, {"IS", 33}, {"AL", 20}, {"VE", 254},
                 {"XX", -1}, {"gb", -1},  {"!!", -1},  {"**", -1},  {"??", -1}, {"G", -1}};
    // Lower-case, one-letter and unknown codes all give -1.
    for (const Case& c : cases) EXPECT_EQ(c.number, countryNumber(c.code)) << c.code;
}

TEST(KdxBuilder, RowsAreSummedAndTheOrderDoesNotMatter) {
    scratch::Files files("kdx_builder_", ".csv");
    // Both files hold the same rows; O'NEIL and ONEIL fall on one key, so their surname counts add
    // up.
    const std::string a = files.write("text,field,culture,country,count\n"
                                      "O'NEIL,surname,1,IE,10000000\n"
                                      "ONEIL,surname,1,IE,10000000\n"
                                      "ONEIL,given,1,IE,3\n"
                                      "JOSE,male,4,ES,5\n"
                                      "JOSE,female,4,ES,1\n"
                                      "X,surname,0,5,1\n");
    // Only the header names the columns, so their order may differ; CRLF endings and the blank
    // line are passed over.
    const std::string b = files.write("count,country,field,text\r\n"  // other column order, CRLF
                                      "1,5,surname,X\r\n"
                                      "\r\n"
                                      "1,ES,female,JOSE\r\n"
                                      "3,IE,given,ONEIL\r\n"
                                      "10000000,IE,surname,ONEIL\r\n"
                                      "5,ES,male,JOSE\r\n"
                                      "10000000,IE,surname,O'NEIL\r\n");
    ImageBuilder first, second;
    first.addCsv(a);
    second.addCsv(b);
    // Identical images show that column order, line endings, row order and the culture column
    // leave the bytes alone.
    EXPECT_EQ(first.build(), second.build());

    // Entries are keyed by key codes, then by country number; IE is 34.
    const auto& oneil = first.entries().at(keyCodes("ONEIL")).at(34);
    EXPECT_EQ(20000000u, oneil.sn);  // summed in full; clipped only in the image
    EXPECT_EQ(3u, oneil.un);
    const std::string image = first.build();
    kdx::KDX kdx(image.data());
    Recorder r;
    ASSERT_TRUE(kdx.containsKey("ONEIL", r));
    // The 20,000,000 summed surnames are written as 16,777,215, the largest count the image holds.
    EXPECT_EQ((std::vector<std::string>{"reset", "34:16777215,0,0,3"}), r.calls);
    Recorder jose;
    ASSERT_TRUE(kdx.containsKey("JOSE", jose));
    // female counts go to F and male to M, in the order SN, F, M, UN.
    EXPECT_EQ((std::vector<std::string>{"reset", "47:0,1,5,0"}), jose.calls);
    Recorder x;
    ASSERT_TRUE(kdx.containsKey("X", x));
    EXPECT_EQ((std::vector<std::string>{"reset", "5:1,0,0,0"}), x.calls);  // a number stands as given
}

// Each error names the file and a line, counting the header line as 1.
TEST(KdxBuilder, BadInputNamesFileAndLine) {
    scratch::Files files("kdx_bad_", ".csv");
    struct Case {
        std::string csv;
        std::string error;  // after "<path>:"
    } cases[] = {
        {"", "1: no header line"},
        {"text,field,count\nA,given,1\n", "1: the header must name the columns text, field, country and count"},
        {"text,field,country,count\nA,given,GB,1\nB,given,ZZ,1\n",
         "3: country \"ZZ\" is neither a known code nor a number 0 to 255"},
        {"text,field,country,count\nA,given,256,1\n",
         "2: country \"256\" is neither a known code nor a number 0 to 255"},
        {"text,field,country,count\nA,middle,GB,1\n", "2: field \"middle\" is none of given, surname, female, male"},
        {"text,field,country,count\nA,given,GB,-5\n", "2: count \"-5\" is not a whole number"},
        {"text,field,country,count\nA,given,GB,99999999999999999999\n",
         "2: count \"99999999999999999999\" is not a whole number"},
        {"text,field,country,count\n12,given,GB,1\n", "2: the text \"12\" has no letter"},
        {"text,field,country,count\nA,given,GB\n", "2: expected 4 fields, found 3"},
    };
    for (const Case& c : cases) {
        const std::string path = files.write(c.csv);
        try {
            ImageBuilder().addCsv(path);
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(path + ":" + c.error, e.what());
        }
    }
    EXPECT_THROW(ImageBuilder().addCsv("/nonexistent/names.csv"), std::runtime_error);
    // Code 27 lies past the letters 1 to 26, so the key is refused.
    EXPECT_THROW(ImageBuilder().addKey(bytes({27}), 20, surname(1)), std::runtime_error);
    // Country numbers must lie in 0 to 255.
    EXPECT_THROW(ImageBuilder().add("A", 256, surname(1)), std::runtime_error);
}

}  // namespace
