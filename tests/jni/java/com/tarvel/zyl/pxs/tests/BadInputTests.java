package com.tarvel.zyl.pxs.tests;

import static com.tarvel.zyl.pxs.tests.Check.eq;
import static com.tarvel.zyl.pxs.tests.Check.isTrue;
import static com.tarvel.zyl.pxs.tests.Check.raises;
import static com.tarvel.zyl.pxs.tests.Check.test;

import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.SearchMatch;
import com.tarvel.zyl.pxs.SearchResults;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Texts a Java caller may hand the service that hold something that is no
 * character (a NUL, a surrogate standing alone, a non-character): each entry
 * point refuses them with its error, and nothing stored changes. Run from the
 * repository root (the modules are the sample's).
 */
public final class BadInputTests {
    private BadInputTests() {}

    /** A value a text cannot hold, the value the refusal names and how a quoted text shows it. */
    record Bad(String kind, String value, String named, String shown) {}

    static final List<Bad> BADS = List.of(
            new Bad("NUL", "\0", "U+0000", "<U+0000>"),
            new Bad("lone high surrogate", "\uD800", "U+D800", "<U+D800>"),
            new Bad("lone high surrogate U+DBFF", "\uDBFF", "U+DBFF", "<U+DBFF>"),
            new Bad("lone low surrogate", "\uDC00", "U+DC00", "<U+DC00>"),
            new Bad("reversed pair", "\uDE00\uD83D", "U+DE00", "<U+DE00><U+D83D>"),
            new Bad("U+FFFE", "\uFFFE", "U+FFFE", "<U+FFFE>"),
            new Bad("U+FFFF", "\uFFFF", "U+FFFF", "<U+FFFF>"),
            new Bad("U+FDD0", "\uFDD0", "U+FDD0", "<U+FDD0>"),
            new Bad("U+FDEF", "\uFDEF", "U+FDEF", "<U+FDEF>"),
            new Bad("U+1FFFE", "\uD83F\uDFFE", "U+1FFFE", "<U+1FFFE>"),
            new Bad("U+1FFFF", "\uD83F\uDFFF", "U+1FFFF", "<U+1FFFF>"),
            new Bad("U+10FFFF", "\uDBFF\uDFFF", "U+10FFFF", "<U+10FFFF>"));

    static final String MODULES = "data/sample/translit/cyrillic.rules^data/sample/translit/han.rules";
    static final String NO_FILES = "???????";

    /** A service with the datalist "people" of the list file given (additions allowed) and the strategy "Plain". */
    static void initialize(DefaultScoringDirector d, Path list) {
        d.initialize(0, true, -1.0, "", "", MODULES, "", "", "people$0$$1$1$0$0$" + NO_FILES + "$$" + list + "|1",
                "Plain$-1$-1$3$1$-1$-1$-1$-1$$$", NO_FILES, "", "");
    }

    /** What datalist "people" holds: each id with the names it is stored under. */
    static String stored(DefaultScoringDirector d) {
        StringBuilder all = new StringBuilder();
        for (Name query : List.of(Name.person("Brandt", "Erik"), Name.person("Weber", "Lena"))) {
            SearchResults r = d.search(-1, d.createName(query.surname(), query.givenName(), "", "", -1, -1),
                    "people", "", 3, 50, 0);
            for (SearchMatch m : r.matches())
                all.append(m.nameId()).append(':').append(m.surname()).append(',').append(m.givenName()).append(';');
        }
        return all.toString();
    }

    interface Call {
        void run() throws Throwable;
    }

    record Entry(String name, Call call, String error) {}

    public static void main(String[] args) throws Exception {
        System.load(System.getProperty("onomix.library"));
        Path list = Files.createTempFile("bad_input_", ".csv");
        Files.writeString(list, "1,P,BRANDT,ERIK,1,1\n2,P,WEBER,LENA,1,1\n", StandardCharsets.UTF_8);

        test("values that are no characters are refused by every entry point, nothing stored changes", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initialize(d, list);
            String before = stored(d);
            isTrue(before.contains("1:BRANDT,ERIK;") && before.contains("2:WEBER,LENA;"), "stored: " + before);
            Name good = d.createName("Erik Brandt");
            String packed = d.createPreprocessedName(good);
            for (Bad b : BADS) {
                String v = b.value();
                // In a name between two words (cut there, or without the value,
                // they would be stored as one), and wherever the value follows
                // something that exists ("1", "people", "Plain", FIELD_THRESH,
                // 0.5, a date), which the text would name cut or without it.
                String t = "KOWAL" + v + "CZYK";
                String invalid = "QLMW031E: invalid character in name: " + b.named();
                List<Entry> entries = new ArrayList<>(List.of(
                        new Entry("createName", () -> d.createName(t), invalid),
                        new Entry("createName (value first)", () -> d.createName(v + "BRANDT"), invalid),
                        new Entry("createName of a category", () -> d.createName(1, t), invalid),
                        new Entry("createName of parts", () -> d.createName(t, "ERIK", "", "", -1, -1), invalid),
                        new Entry("createName of parts (title)", () -> d.createName("BRANDT", "ERIK", t, "", -1, -1),
                                invalid),
                        new Entry("analyzeForSearch", () -> d.analyzeForSearch(t, 50), invalid),
                        new Entry("analyzeForSearch of parts", () -> d.analyzeForSearch("BRANDT", t, 50), invalid),
                        new Entry("categorize", () -> d.categorize(t), invalid),
                        new Entry("compare", () -> d.compare(Name.person(t, "ERIK"), good, "", false), invalid),
                        new Entry("createPreprocessedName", () -> d.createPreprocessedName(Name.person("BRANDT", t)),
                                invalid),
                        new Entry("search", () -> d.search(-1, Name.person(t, "ERIK"), "people", "", 3, 10, 0),
                                invalid),
                        new Entry("addName (name)", () -> d.addName("people", Name.person(t, "ERIK"), "90", false),
                                invalid),
                        new Entry("updateName (name)",
                                () -> d.updateName("people", "1", Name.person("BRANDT", t), "1", false), invalid),
                        // Ids.
                        new Entry("addName (id)", () -> d.addName("people", good, "2" + v, false), invalid),
                        new Entry("updateName (new id)", () -> d.updateName("people", "1", good, "2" + v, false),
                                invalid),
                        new Entry("updateName (record id)", () -> d.updateName("people", "1" + v, good, "1", false),
                                invalid),
                        new Entry("deleteName", () -> d.deleteName("people", "1" + v), invalid),
                        new Entry("deleteName (value first)", () -> d.deleteName("people", v + "1"), invalid),
                        new Entry("dataFetch", () -> d.dataFetch("people", "1" + v), invalid),
                        // Datalist names, alone and among others.
                        new Entry("search (datalist)", () -> d.search(-1, good, "people" + v, "", 3, 10, 0), invalid),
                        new Entry("search (second datalist)", () -> d.search(-1, good, "people^people" + v, "", 3, 10,
                                0), invalid),
                        new Entry("addName (datalist)", () -> d.addName("people" + v, good, "90", false), invalid),
                        new Entry("updateName (datalist)", () -> d.updateName("people" + v, "1", good, "1", false),
                                invalid),
                        new Entry("deleteName (datalist)", () -> d.deleteName("people" + v, "1"), invalid),
                        new Entry("dataFetch (datalist)", () -> d.dataFetch("people" + v, "1"), invalid),
                        // Strategy names.
                        new Entry("compare (strategy)", () -> d.compare(good, good, "Plain" + v, false), invalid),
                        new Entry("compare of preprocessed names (strategy)",
                                () -> d.compare(packed, packed, "Plain" + v), invalid),
                        new Entry("search (strategy)", () -> d.search(-1, good, "people", "Plain" + v, 3, 10, 0),
                                invalid),
                        // Override keys and values, refused as a C++ caller's are.
                        new Entry("compare (override key)",
                                () -> d.compare(good, good, "", "FIELD_THRESH" + v + "=0.5", "", false),
                                "QLMW037E: FIELD_THRESH" + b.shown() + "=0.5"),
                        new Entry("compare (override number)",
                                () -> d.compare(good, good, "", "FIELD_THRESH=0.5" + v + "9", "", false),
                                "QLMW038E: FIELD_THRESH=0.5" + b.shown() + "9"),
                        new Entry("compare (override number, second item)",
                                () -> d.compare(good, good, "FIELD_THRESH=0.6^FIELD_THRESH_ADJ=0.5" + v, "", "",
                                        false), "QLMW038E: FIELD_THRESH_ADJ=0.5" + b.shown()),
                        new Entry("compare of preprocessed names (override number)",
                                () -> d.compare(packed, packed, "FIELD_THRESH=0.5" + v, "", ""),
                                "QLMW038E: FIELD_THRESH=0.5" + b.shown()),
                        new Entry("search (override key)",
                                () -> d.search(-1, good, "people", "", "", "FIELD_THRESH" + v + "=0.5", 3, 10, 0),
                                "QLMW037E: FIELD_THRESH" + b.shown() + "=0.5"),
                        new Entry("search (override number)",
                                () -> d.search(-1, good, "people", "FIELD_THRESH=0.5" + v, "", "", 3, 10, 0),
                                "QLMW038E: FIELD_THRESH=0.5" + b.shown()),
                        // Dates: refused, not read as malformed (-1), nor cut short.
                        new Entry("dateCompare", () -> d.directorDateCompare("20240131" + v, "20240131"), invalid),
                        new Entry("dateCompare (second)", () -> d.directorDateCompare("20240131", v + "20240131"),
                                invalid),
                        new Entry("dateDifference", () -> d.directorDateDifference("20240131", "20240131" + v),
                                invalid)));
                for (Entry e : entries) {
                    try {
                        raises(RuntimeException.class, e.error(), () -> e.call().run());
                    } catch (AssertionError failure) {
                        throw new AssertionError(b.kind() + ": " + e.name() + ": " + failure.getMessage());
                    }
                }
            }
            eq(before, stored(d), "what the datalist holds");
            d.delete();
        });

        test("an initialisation holding a value that is no character is refused; the service stays", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initialize(d, list);
            String before = stored(d);
            for (Bad b : BADS) {
                String v = b.value();
                String invalid = "QLMW031E: invalid character in name: " + b.named();
                String people = "people$0$$1$1$0$0$" + NO_FILES + "$$" + list + "|1";
                List<Entry> entries = List.of(
                        new Entry("configuration path", () -> d.initialize("data/sample/onomix.cfg" + v), invalid),
                        new Entry("module path", () -> d.initialize(0, true, -1.0, "", "", MODULES + v, "", "",
                                people, "", NO_FILES, "", ""), invalid),
                        new Entry("list path", () -> d.initialize(0, true, -1.0, "", "", MODULES, "", "", people + v,
                                "", NO_FILES, "", ""), invalid),
                        new Entry("datalist name", () -> d.initialize(0, true, -1.0, "", "", MODULES, "", "",
                                "people" + v + people.substring(6), "", NO_FILES, "", ""), invalid),
                        new Entry("strategy", () -> d.initialize(0, true, -1.0, "", "", MODULES, "", "", people,
                                "Plain$-1$-1$3$1$-1$-1$-1$-1$FIELD_THRESH=0.5" + v + "$$", NO_FILES, "", ""), invalid));
                for (Entry e : entries) {
                    try {
                        raises(RuntimeException.class, e.error(), () -> e.call().run());
                    } catch (AssertionError failure) {
                        throw new AssertionError(b.kind() + ": " + e.name() + ": " + failure.getMessage());
                    }
                }
            }
            eq(before, stored(d), "the service the director kept");
            d.delete();
        });

        test("initialisation strings refuse a number that is not a number, naming its field", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            raises(RuntimeException.class, "QLMW031E: strategy Fast: MinScore=abc: not a number",
                    () -> d.initialize(0, true, -1.0, "", "", "", "", "", "", "Fast$abc$10$3$1$-1$-1$-1$-1$$$",
                            NO_FILES, "", ""));
            raises(RuntimeException.class, "QLMW031E: date rule ESS=9O: not a number",
                    () -> d.initialize(0, true, -1.0, "", "", "", "", "ESS=9O", "", "", NO_FILES, "", ""));
            raises(RuntimeException.class, "QLMW031E: datalist people: server port=70OO: not a number",
                    () -> d.initialize(0, true, -1.0, "", "", "", "", "", "people$1$$$$$$$h|70OO|0$", "", NO_FILES,
                            "", ""));
            d.delete();
        });

        test("an update the list refuses leaves the record it would replace, saying why", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initialize(d, list);
            String before = stored(d);
            Name digits = d.createName("1", "2", "", "", -1, -1);
            Name good = d.createName("Erik Brandt");
            String longId = "k".repeat(999_999);
            String noLetter = "QLMW027E: Datalist add: surname and given name: no letter to store";
            List<Entry> entries = List.of(
                    new Entry("a person of digits", () -> d.updateName("people", "1", digits, "3", false), noLetter),
                    new Entry("a person of digits, same id", () -> d.updateName("people", "1", digits, "1", false),
                            noLetter),
                    new Entry("a new id too long to store", () -> d.updateName("people", "1", good, longId, false),
                            "QLMW027E: Datalist add: id: too long to store: 999999 bytes, at most 999998"));
            for (Entry e : entries) {
                try {
                    RuntimeException thrown = null;
                    try {
                        e.call().run();
                    } catch (RuntimeException r) {
                        thrown = r;
                    }
                    isTrue(thrown != null, "refused");
                    eq(e.error(), thrown.getMessage(), "the refusal");
                    eq(before, stored(d), "what the datalist holds");
                } catch (Throwable failure) {
                    throw new AssertionError(e.name() + ": " + failure.getMessage());
                }
            }
            d.updateName("people", "1", Name.person("BRANDT", "ERICH"), "1", false);
            String after = stored(d);
            isTrue(after.contains("1:BRANDT,ERICH;") && !after.contains("1:BRANDT,ERIK;"), "replaced: " + after);
            d.delete();
        });

        test("characters beyond the first plane stay accepted in ids", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initialize(d, list);
            Name good = d.createName("Erik Brandt");
            String id = "9\uD83D\uDE00";
            d.addName("people", good, id, false);
            isTrue(d.search(-1, good, "people", "", 3, 50, 0).matches().stream().anyMatch(m -> m.nameId().equals(id)),
                    "the id with U+1F600 found whole");
            d.deleteName("people", id);
            isTrue(d.search(-1, good, "people", "", 3, 50, 0).matches().stream().noneMatch(m -> m.nameId().equals(id)),
                    "deleted");
            eq(-1, d.directorDateCompare("2024013\uD83D\uDE00", "20240131"), "a date with a pair is malformed");
            d.delete();
        });

        Files.deleteIfExists(list);
        Check.finish();
    }
}
