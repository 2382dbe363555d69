/*
 * Checks the parse tree's building blocks: how a Namephrase counts and renders its tokens, how a
 * NameField and ParsedName join their children's text, how a ParsedName indexes its fields, and
 * how reference-counted holders share, copy and free phrases and tokens. The helpers phrase, word
 * and field build small units, while plain and folded render them. The second argument of plain
 * says whether more text follows, and that decides whether trailing separators and a blank are
 * written. Each test builds its own tree, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "parser/ParseTree.h"
#include "parser_test_util.h"

using namespace onomix::parser;
using namespace parsertest;

// trimmedTokenCount drops trailing whitespace, hyphens and punctuation but keeps a trailing comma
// and leading whitespace. For example, "VAN DER ." counts VAN, blank and DER as 3, and " B" counts
// 2. wordTokenCount counts only words, numbers included, so "A 12" gives 2.
TEST(Namephrase, CountsIgnoreTrailingSeparatorsButNotCommasOrNumbers) {
    struct Case {
        NamephrasePtr p;
        uint64_t trimmed;
        uint64_t words;
    } cases[] = {
        {phrase({{"SMITH", TT_NAME}, {",", TT_COMMA}}), 2, 2},
        {phrase({{"SMITH", TT_NAME}, {"-", TT_HYPHEN}}), 1, 1},
        {phrase({{"VAN", TT_PREFIX},
                 {" ", TT_WHITESPACE},
                 {"DER", TT_PREFIX},
                 {" ", TT_WHITESPACE},
                 {".", TT_PUNCTUATION}}),
         3, 2},
        {phrase({{"A", TT_INITIAL}, {" ", TT_WHITESPACE}, {"12", TT_NUMBER}}), 3, 2},
        {phrase({{" ", TT_WHITESPACE}, {"B", TT_NAME}}), 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.trimmed, c.p->trimmedTokenCount) << plain(*c.p, true);
        EXPECT_EQ(c.words, c.p->wordTokenCount) << plain(*c.p, true);
    }
}

TEST(Namephrase, RenderingKeepsInputSpacingAndSuppliesSeparators) {
    // With notLast false, trailing hyphens and whitespace are dropped. With it true they are kept
    // as written ("JOHN  "), or a single blank is supplied after a word, though not after an
    // initial ending in a dot. A comma is written with a blank before it.
    struct Case {
        NamephrasePtr p;
        bool notLast;
        const char* text;
    } cases[] = {
        // A comma is no separator: it is kept and spaced like a word.
        {phrase({{"SMITH", TT_NAME}, {",", TT_COMMA}}), false, "SMITH ,"},
        {phrase({{"SMITH", TT_NAME}, {"-", TT_HYPHEN}}), false, "SMITH"},
        {phrase({{"SMITH", TT_NAME}, {"-", TT_HYPHEN}}), true, "SMITH-"},
        {phrase({{"J.", TT_INITIAL}}), true, "J."},
        {phrase({{"JOHN", TT_NAME}}), true, "JOHN "},
        {phrase({{"J.", TT_INITIAL}, {"R.", TT_INITIAL}}), false, "J.R."},
        {phrase({{"JOHN", TT_NAME}, {"  ", TT_WHITESPACE}}), true, "JOHN  "},
        {phrase({{"JOHN", TT_NAME}, {"  ", TT_WHITESPACE}}), false, "JOHN"},
        {phrase({{"VAN", TT_PREFIX}, {"\t", TT_WHITESPACE}, {"DER", TT_PREFIX}}), false, "VAN\tDER"},
        {phrase({{"MC", TT_PREFIX}, {"DONALD", TT_NAME}}, 1), false, "MC DONALD"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, plain(*c.p, c.notLast));
}

TEST(NameField, RendersPhrasesWithSeparatorsAndFoldsOnDemand) {
    // Plain rendering keeps the input's case and double blank; folding upper-cases the text and
    // collapses the separator to one blank.
    NameField f =
        field(FT_GIVEN_NAMES, {phrase({{"Jean", TT_NAME}, {"  ", TT_WHITESPACE}}), phrase({{"Pierre", TT_NAME}})});
    EXPECT_EQ("Jean  Pierre", plain(f));
    EXPECT_EQ("JEAN PIERRE", folded(f));
    EXPECT_EQ("JEAN PIERRE", f.getTransformedText());
    // With more text to follow, the last phrase supplies a blank.
    EXPECT_EQ("Jean  Pierre ", plain(f, true));

    // The shared empty field renders as nothing in both modes and has no type and no children.
    EXPECT_EQ("", plain(EMPTY_FIELD));
    EXPECT_EQ("", folded(EMPTY_FIELD, true));
    EXPECT_EQ(FT_NONE, EMPTY_FIELD.fieldType);
    EXPECT_EQ(0, EMPTY_FIELD.getNumChildren());
}

TEST(ParsedName, LeadingConjunctionIsLeftOutOfTheFinalText) {
    // The leading conjunction appears only when more text follows: the final rendering and the
    // transformed text both start at the given names. A new name's validity starts at
    // SCORE_NOT_AVAILABLE.
    ParsedName name({field(FT_LEADING_CONJUNCTION, {word("AND", TT_CONJUNCTION)}),
                     field(FT_GIVEN_NAMES, {word("MARY")}), field(FT_SURNAME, {phrase({{"JONES", TT_NAME}})})});
    EXPECT_EQ("MARY JONES", plain(name));
    EXPECT_EQ("AND MARY JONES ", plain(name, true));
    EXPECT_EQ("MARY JONES", name.getTransformedText());
    EXPECT_EQ(ParsedName::SCORE_NOT_AVAILABLE, name.validity);
}

TEST(ParsedName, FieldIndexNamesTheLaterOfTwoFieldsAndDecidesTheOrder) {
    // SURNAME stands at indexes 0 and 2, so fieldIndex keeps 2, and field() returns "C". An absent
    // type maps to FIELD_NOT_AVAILABLE, and field() then returns a reference to EMPTY_FIELD
    // itself.
    ParsedName twice(
        {field(FT_SURNAME, {word("A")}), field(FT_GIVEN_NAMES, {word("B")}), field(FT_SURNAME, {word("C")})});
    EXPECT_EQ(2u, twice.fieldIndex[FT_SURNAME]);
    EXPECT_EQ(1u, twice.fieldIndex[FT_GIVEN_NAMES]);
    EXPECT_EQ(ParsedName::FIELD_NOT_AVAILABLE, twice.fieldIndex[FT_TITLE]);
    EXPECT_EQ(0xFFFFFFFFu, ParsedName::FIELD_NOT_AVAILABLE);
    EXPECT_TRUE(twice.gnComesFirst());
    EXPECT_EQ("C", twice.field(FT_SURNAME).getTransformedText());
    EXPECT_EQ(&EMPTY_FIELD, &twice.field(FT_QUALIFIER));

    // gnComesFirst is true when the given names come first or stand alone, and false when they are
    // absent, including in a name with no fields at all.
    EXPECT_TRUE(ParsedName({field(FT_GIVEN_NAMES, {word("B")})}).gnComesFirst());
    EXPECT_FALSE(ParsedName({field(FT_SURNAME, {word("B")})}).gnComesFirst());
    EXPECT_FALSE(ParsedName({field(FT_SURNAME, {word("A")}), field(FT_GIVEN_NAMES, {word("B")})}).gnComesFirst());
    EXPECT_FALSE(ParsedName(std::vector<NameField>()).gnComesFirst());
}

TEST(ParseTree, ChildrenAndBadIndexes) {
    // getChild indexes a phrase's tokens, a field's phrases, a name's fields, a ParsedNames' names
    // and a NameStats' phrases.
    NamephrasePtr p = phrase({{"J.", TT_INITIAL}, {"R.", TT_INITIAL}});
    NameField f = field(FT_GIVEN_NAMES, {p});
    ParsedName name({f});
    ParsedNames names("J.R.", {name});
    NameStats stats("J.R.", NamephraseVector{p});

    EXPECT_EQ(p->tokens[1].get(), p->getChild(1));
    EXPECT_EQ(p.get(), f.getChild(0));
    EXPECT_EQ("J.R.", plain(*names.getChild(0)->getChild(0)));
    EXPECT_EQ(p.get(), stats.getChild(0));
    EXPECT_EQ("J.R.", plain(names));
    EXPECT_EQ("J.R.", plain(stats, true));

    // Every unit rejects a negative index, and an index past the end throws as well. A token has
    // no children, so even index 0 throws, with the message "Out of range".
    const ParsedNameUnit* units[] = {p.get(), p->tokens[0].get(), &f, &name, &names, &stats};
    for (const ParsedNameUnit* u : units) EXPECT_THROW(u->getChild(-1), std::out_of_range);
    EXPECT_THROW(p->getChild(2), std::out_of_range);
    EXPECT_THROW(name.getChild(1), std::out_of_range);
    try {
        p->tokens[0]->getChild(0);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("Out of range", e.what());
    }
}

TEST(RefCountedPtr, HoldersShareAndCopyOnWrite) {
    // The count of 2 on the token comes from the phrase's tokens vector plus the local holder. The
    // phrase from word() also carries a whitespace token at index 1.
    NamephrasePtr a = word("SMITH");
    EXPECT_EQ(1, a->refCount);
    NameTokenPtr token = a->tokens[0];
    EXPECT_EQ(2, token->refCount);
    {
        NamephrasePtr b = a;
        EXPECT_EQ(2, a->refCount);
        // makeUnique on a shared holder gives b its own phrase, which drops a back to 1. The copy
        // shares a's tokens, so the token count rises to 3.
        b.makeUnique();
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(1, a->refCount);
        EXPECT_EQ(1, b->refCount);
        // The private phrase shares the tokens until one of them changes.
        EXPECT_EQ(3, token->refCount);
        // setTokenTypes changes only b's copy. It copies the shared token before writing, and it
        // leaves the whitespace token as it is.
        b->setTokenTypes(TT_TITLE);
        EXPECT_EQ(TT_NAME, a->tokens[0]->type);
        EXPECT_EQ(TT_TITLE, b->tokens[0]->type);
        EXPECT_EQ(TT_WHITESPACE, b->tokens[1]->type);
    }
    // Leaving the scope frees b's phrase along with its hold on the token.
    EXPECT_EQ(2, token->refCount);

    // push_back copies the object instead of sharing it.
    NamephraseVector v;
    // The vector's new holder owns a fresh phrase with a count of 1, but that phrase still points
    // at a's tokens.
    v.push_back(*a);
    EXPECT_NE(a.get(), v[0].get());
    EXPECT_EQ(1, v[0]->refCount);
    EXPECT_EQ(a->tokens[0].get(), v[0]->tokens[0].get());
    // An unshared holder makes no copy.
    Namephrase* before = v[0].get();
    v[0].makeUnique();
    EXPECT_EQ(before, v[0].get());
}

TEST(RefCountedPtr, PhraseOutlivesTheTreeItCameFrom) {
    NamephrasePtr kept;
    {
        NamephrasePtr p = word("JONES");
        // Once the tree and p are gone, kept is the phrase's only holder, so its count is 1 and
        // its tokens are still readable.
        auto names =
            std::make_unique<ParsedNames>("JONES", std::vector<ParsedName>{ParsedName({field(FT_SURNAME, {p})})});
        kept = names->names[0].fields[0].phrases[0];
    }
    // Under the sanitizer a freed phrase or token would be reported here.
    EXPECT_EQ(1, kept->refCount);
    EXPECT_EQ("JONES", kept->getTransformedText());
}

TEST(Namephrase, MergeKeepsTheMeaningfulStem) {
    // A prefix merged into a word leaves the word's stem and counts.
    NamephrasePtr w = word("BERG", TT_NAME, 5, 70);
    w->mergeWith(*phrase({{"VAN", TT_PREFIX}}, 0, 1, 2));
    EXPECT_EQ(0u, w->stemIndex);
    EXPECT_EQ(5, w->gnCount);
    EXPECT_EQ(70, w->snCount);
    EXPECT_EQ(3u, w->trimmedTokenCount);
    EXPECT_EQ(2u, w->wordTokenCount);

    // A word merged into a leading particle takes over stem, counts and hyphen.
    NamephrasePtr van = phrase({{"VAN", TT_PREFIX}, {" ", TT_WHITESPACE}, {"DER", TT_PREFIX}, {" ", TT_WHITESPACE}}, 2);
    NamephrasePtr berg = phrase({{"BERG", TT_NAME}, {"-", TT_HYPHEN}}, 0, 5, 70, true);
    van->mergeWith(*berg);
    EXPECT_EQ("VAN DER BERG", van->getTransformedText());
    EXPECT_EQ(4u, van->stemIndex);
    EXPECT_EQ(5u, van->trimmedTokenCount);
    EXPECT_EQ(3u, van->wordTokenCount);
    EXPECT_EQ(70, van->snCount);
    EXPECT_TRUE(van->hyphenated);
    // The merged tokens are copies.
    EXPECT_NE(berg->tokens[0].get(), van->tokens[4].get());

    // Punctuation only lends its tokens.
    NamephrasePtr smith = phrase({{"SMITH", TT_NAME}}, 0, 1, 90);
    smith->mergeWith(*phrase({{",", TT_PUNCTUATION}}));
    EXPECT_EQ(2u, smith->tokens.size());
    EXPECT_EQ(0u, smith->stemIndex);
    EXPECT_EQ(1u, smith->trimmedTokenCount);
    EXPECT_EQ(90, smith->snCount);
    EXPECT_EQ("SMITH", smith->getTransformedText());

    // A stem outside its phrase is refused.
    NamephrasePtr bad = word("X");
    bad->stemIndex = 7;
    EXPECT_THROW(smith->mergeWith(*bad), std::out_of_range);
}

TEST(Namephrase, FixStemTypeOnlyForUncountedNameWords) {
    // fixStemType turns a TT_NAME stem with both counts at zero into TT_UNKNOWN. A nonzero given
    // or surname count keeps it TT_NAME, and other types are untouched whatever their counts.
    struct Case {
        TokenType type;
        int gn, sn;
        TokenType expected;
    } cases[] = {
        {TT_NAME, 0, 0, TT_UNKNOWN}, {TT_NAME, 1, 0, TT_NAME},        {TT_NAME, 0, 3, TT_NAME},
        {TT_TITLE, 0, 0, TT_TITLE},  {TT_INITIAL, 0, -1, TT_INITIAL},
    };
    for (const Case& c : cases) {
        NamephrasePtr p = word("W", c.type, c.gn, c.sn);
        p->fixStemType();
        EXPECT_EQ(c.expected, p->stemType()) << c.type << " " << c.gn << " " << c.sn;
    }
}
