package com.tarvel.zyl.pxs.tests;

import static com.tarvel.zyl.pxs.tests.Check.eq;
import static com.tarvel.zyl.pxs.tests.Check.isTrue;
import static com.tarvel.zyl.pxs.tests.Check.raises;
import static com.tarvel.zyl.pxs.tests.Check.test;

import com.tarvel.zyl.pxs.CategorizeData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.QueryName;
import com.tarvel.zyl.pxs.ScoringDirector;
import com.tarvel.zyl.pxs.SearchMatch;
import com.tarvel.zyl.pxs.SearchResults;
import com.tarvel.zyl.pxs.tests.RecordingDirector.Call;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * Searches, analyses, name creation, embedded-datalist maintenance and the
 * information operations through the binding, under -Xcheck:jni from the
 * repository root (the sample configuration names its files from there).
 */
public final class SearchTests {
    private SearchTests() {}

    static final String SAMPLE = ServiceTests.SAMPLE;
    static final String DIR = "data/sample/";

    /**
     * Two embedded datalists configured as "B" (the sample watch list) and
     * "A" (the sample names list, taking additions), a strategy searching
     * persons only and one searching both; the modules of the watch list's
     * scripts (Cyrillic and Han), which the service reads its records with.
     */
    static void initializeTwoLists(ScoringDirector d) {
        String noFiles = "???????";
        d.initialize(0, true, 0.97, DIR + "filter_words.rules:" + DIR + "filter_main.rules",
                DIR + "compparms_defaults.ini", DIR + "translit/cyrillic.rules^" + DIR + "translit/han.rules", "",
                "", "B$0$$1$1$0$0$" + noFiles + "$$" + DIR + "watchlist.csv|0"
                        + "^A$0$$1$1$0$0$" + noFiles + "$$" + DIR + "names_list.csv|1",
                "Persons$50$100$1$1$-1$-1$-1$-1$$$^Both$50$100$3$1$-1$-1$-1$-1$$$", noFiles, "", "");
    }

    static SearchResults search(DefaultScoringDirector d, Name query, String datalists, String strategy) {
        return d.search(-1, query, datalists, strategy, 3, 20, -1);
    }

    static List<String> ids(SearchResults r) {
        List<String> out = new ArrayList<>();
        for (SearchMatch m : r.matches()) out.add(m.datalist() + ":" + m.nameId());
        return out;
    }

    static Set<Integer> categoriesOf(SearchResults r) {
        Set<Integer> out = new HashSet<>();
        for (SearchMatch m : r.matches()) out.add(m.category());
        return out;
    }

    static List<Call> named(RecordingDirector d, String name) {
        List<Call> out = new ArrayList<>();
        for (Call c : d.calls) {
            if (c.name().equals(name)) out.add(c);
        }
        return out;
    }

    /** The list protocol: the factory once with n, then the setter n times with its object and 0, 1, ... */
    static void checkListProtocol(RecordingDirector d, Object returned, String factory, String setter, int n) {
        eq(n + 1, d.calls.size(), "callbacks of " + factory);
        Call first = d.calls.get(0);
        eq(factory, first.name(), "first callback");
        eq(n, first.args().get(first.args().size() - 1), "count given to " + factory);
        isTrue(returned == first, factory + "'s object is returned");
        for (int i = 0; i < n; i++) {
            Call c = d.calls.get(i + 1);
            eq(setter, c.name(), "callback " + (i + 1));
            isTrue(c.args().get(0) == first, setter + " " + i + " receives the factory's object");
            eq(i, c.args().get(1), setter + " index");
        }
    }

    static Object searchFlat(ScoringDirector d, int queryId, int category, long setN, long setS, long setG,
            String surname, String givenName, String datalists, String strategy, int categorySet) {
        return d.directorSearch(queryId, category, -1, -1, -1, setN, setS, setG, "", surname, givenName, "", "", "",
                "", 0, datalists, strategy, categorySet, 20, -1);
    }

    public static void main(String[] argv) {
        test("a search reports the validated query, then each match in rank order, to the results object", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            SearchResults r = search(d, Name.person("THONGSUK", "SOMCHAI"), "sample", "");
            isTrue(!r.matches().isEmpty(), "matches");
            SearchMatch best = r.matches().get(0);
            eq(List.of("sample", "2", 100, "THONGSUK", "SOMCHAI", 1), List.of(best.datalist(), best.nameId(),
                    best.nameScore(), best.surname(), best.givenName(), best.category()), "best match");
            for (int i = 1; i < r.matches().size(); i++) {
                isTrue(r.matches().get(i - 1).nameScore() >= r.matches().get(i).nameScore(), "rank order at " + i);
            }
            eq("THONGSUK", r.queryName().surname(), "validated query");
            eq(1, r.queryName().category(), "query category");
            d.delete();
        });

        test("three matches: one createSearchResults with 3, then setSearchMatch 0, 1, 2 with its object", () -> {
            RecordingDirector d = new RecordingDirector();
            d.initialize(SAMPLE);
            Object r = d.directorSearch(42, 1, -1, -1, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, "sample",
                    "Screening", 3, 3, 0);
            checkListProtocol(d, r, "createSearchResults", "setSearchMatch", 3);
            List<Object> head = d.calls.get(0).args();
            eq(42, head.get(0), "a query id given is kept");
            eq(List.of(1, "SMITH", "JOHN"), List.of(head.get(1), head.get(9), head.get(10)), "query values");
            List<Object> first = d.calls.get(1).args();
            eq("sample", first.get(15), "datalist of the match, last");
            isTrue((Integer) first.get(3) >= (Integer) d.calls.get(3).args().get(3), "best first");
            d.delete();
        });

        test("query id -1 reports the id the search took; an empty datalist text searches nothing", () -> {
            RecordingDirector d = new RecordingDirector();
            d.initialize(SAMPLE);
            searchFlat(d, -1, 1, 0, 0, 0, "SMITH", "JOHN", "sample", "", 3);
            int first = (Integer) d.calls.get(0).args().get(0);
            isTrue(first >= 0, "an id of the count: " + first);
            d.calls.clear();
            Object none = searchFlat(d, -1, 1, 0, 0, 0, "SMITH", "JOHN", "", "", 3);
            checkListProtocol(d, none, "createSearchResults", "setSearchMatch", 0);
            eq(first + 1, d.calls.get(0).args().get(0), "the next id");
            d.delete();
        });

        test("datalists joined by \"^\" are both searched; names come in catalogue order", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initializeTwoLists(d);
            eq(List.of("A", "B"), d.datalistNames(), "datalist names");
            eq(List.of("Both", "Persons"), d.strategyNames(), "strategy names");
            Name smith = Name.person("SMITH", "JOHN");
            d.addName("A", smith, "A1", false);
            Set<String> lists = new HashSet<>();
            for (SearchMatch m : search(d, smith, "A^B", "Both").matches()) lists.add(m.datalist());
            eq(Set.of("A", "B"), lists, "datalists of the matches");
            eq(Set.of("B"), new HashSet<>(search(d, smith, "B", "Both").matches().stream()
                    .map(SearchMatch::datalist).toList()), "one datalist");
            // Every piece names a datalist, the empty one too.
            raises(RuntimeException.class, "QLMW021E", () -> search(d, smith, "B^", "Both"));
            raises(RuntimeException.class, "QLMW021E: C", () -> search(d, smith, "C^B", "Both"));
            raises(RuntimeException.class, "QLMW024E: Nope", () -> search(d, smith, "B", "Nope"));

            RecordingDirector r = new RecordingDirector();
            initializeTwoLists(r);
            Object list = r.directorGetDatalistNames();
            checkListProtocol(r, list, "createDatalistNameList", "setDatalistName", 2);
            eq(List.of("A", "B"), List.of(r.calls.get(1).args().get(2), r.calls.get(2).args().get(2)), "names");
            d.delete();
            r.delete();
        });

        test("categories: the query keeps two bits of 7; a category set of 4 is 0, the strategy's or both", () -> {
            RecordingDirector d = new RecordingDirector();
            initializeTwoLists(d);
            searchFlat(d, -1, 7, 0, 0, 0, "SMITH", "JOHN", "B", "Both", 3);
            eq(3, d.calls.get(0).args().get(1), "query category");

            DefaultScoringDirector s = new DefaultScoringDirector();
            initializeTwoLists(s);
            Name acme = Name.organization("ACME TRADING LTD");
            // Persons searches persons only: 4 leaves 0, which takes that;
            // 6 leaves 2, organisations. The override form takes both
            // categories for 0; 5 leaves persons.
            isTrue(!categoriesOf(s.search(-1, acme, "A^B", "Persons", 4, 20, 0)).contains(2), "4 under Persons");
            isTrue(categoriesOf(s.search(-1, acme, "A^B", "Persons", 6, 20, 0)).contains(2), "6 under Persons");
            isTrue(categoriesOf(s.search(-1, acme, "A^B", "", "", "", 4, 20, 0)).contains(2), "4 with overrides");
            isTrue(!categoriesOf(s.search(-1, acme, "A^B", "", "", "", 5, 20, 0)).contains(2), "5 with overrides");
            d.delete();
            s.delete();
        });

        test("a culture set with a bit outside the cultures fails before the service; overrides are checked", () -> {
            RecordingDirector d = new RecordingDirector();
            d.initialize(SAMPLE);
            long[][] bad = {{1L << 21, 0, 0}, {0, 1L << 21, 0}, {0, 0, 1L << 40}, {0, 0, 1L << 61}, {0, -1L, 0}};
            for (long[] sets : bad) {
                raises(RuntimeException.class, "QLMW031E: invalid culture set",
                        () -> searchFlat(d, -1, 1, sets[0], sets[1], sets[2], "SMITH", "JOHN", "sample", "", 3));
                // Even an unknown datalist is not looked at before.
                raises(RuntimeException.class, "QLMW031E: invalid culture set",
                        () -> searchFlat(d, -1, 1, sets[0], sets[1], sets[2], "SMITH", "JOHN", "nowhere", "", 3));
            }
            raises(RuntimeException.class, "QLMW031E: invalid surname culture code: 25",
                    () -> d.directorSearch(-1, 1, -1, 25, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0,
                            "sample", "", 3, 20, -1));
            eq(0, d.calls.size(), "callbacks reached");
            // Custom cultures (bits 41 to 60) are cultures.
            searchFlat(d, -1, 1, 1L << 60, 1L << 41, 1, "SMITH", "JOHN", "sample", "", 3);
            eq("createSearchResults", d.calls.get(0).name(), "searched");

            DefaultScoringDirector s = new DefaultScoringDirector();
            s.initialize(SAMPLE);
            Name smith = Name.person("SMITH", "JOHN");
            // The key is refused as a comparison refuses it, once.
            String refused = raises(RuntimeException.class, null,
                    () -> s.search(-1, smith, "sample", "NO_SUCH_KEY=1", "", "", 3, 10, 50)).getMessage();
            eq("QLMW037E: NO_SUCH_KEY=1", refused, "refused key");
            SearchResults plain = s.search(-1, smith, "sample", "", "", "", 3, 10, 50);
            SearchResults empty = s.search(-1, smith, "sample", "^", "", "^^", 3, 10, 50);
            eq(ids(plain), ids(empty), "empty override items are passed over");
            raises(RuntimeException.class, "QLMW037E: X",
                    () -> s.search(-1, smith, "sample", "X^A=1", "", "", 3, 10, 50));
            isTrue(plain.matches().size() <= 10 && !plain.matches().isEmpty(), "cut to 10: " + plain.matches().size());
            d.delete();
            s.delete();
        });

        test("callbacks: a throwing factory or setter ends the report, a null results object gets every match",
                () -> {
                    ThrowingDirector t = new ThrowingDirector();
                    t.initialize(SAMPLE);
                    raises(IllegalStateException.class, "createSearchResults refused",
                            () -> searchFlat(t, -1, 1, 0, 0, 0, "SMITH", "JOHN", "sample", "", 3));
                    raises(IllegalStateException.class, "createQueryNameList refused",
                            () -> t.directorAnalyzeForSearch("John Smith", 0));
                    eq(0, t.setterCalls, "setters after a throwing factory");
                    raises(IllegalStateException.class, "createName refused", () -> t.directorCreateName("John Smith"));
                    t.delete();

                    int[] calls = {0};
                    DefaultScoringDirector third = new DefaultScoringDirector() {
                        @Override
                        public void setSearchMatch(Object results, int index, int category, int nameScore,
                                int surnameScore, int givenNameScore, int nameCount, boolean altParse, boolean isReg,
                                String fullName, String surname, String givenName, int surnameCulture,
                                int givenNameCulture, String nameId, String datalist) {
                            if (++calls[0] == 3) throw new IllegalArgumentException("third");
                        }
                    };
                    third.initialize(SAMPLE);
                    raises(IllegalArgumentException.class, "third",
                            () -> third.search(-1, Name.person("SMITH", "JOHN"), "sample", "Screening", 3, 10, 0));
                    eq(3, calls[0], "setters reached");
                    third.delete();

                    RecordingDirector nulls = new RecordingDirector() {
                        @Override
                        public Object createSearchResults(int queryId, int category, int nameCulture,
                                int surnameCulture, int givenNameCulture, long nameCultureSet,
                                long surnameCultureSet, long givenNameCultureSet, String fullName, String surname,
                                String givenName, String originalSurname, String originalGivenName, int scriptType,
                                int matchCount) {
                            super.createSearchResults(queryId, category, nameCulture, surnameCulture,
                                    givenNameCulture, nameCultureSet, surnameCultureSet, givenNameCultureSet,
                                    fullName, surname, givenName, originalSurname, originalGivenName, scriptType,
                                    matchCount);
                            return null;
                        }
                    };
                    nulls.initialize(SAMPLE);
                    eq(null, nulls.directorSearch(-1, 1, -1, -1, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "",
                            0, "sample", "Screening", 3, 4, 0), "result");
                    eq(5, nulls.calls.size(), "factory and four setters");
                    for (int i = 1; i < 5; i++) eq(null, nulls.calls.get(i).args().get(0), "list given to setter");
                    nulls.delete();

                    DefaultScoringDirector nullList = new DefaultScoringDirector() {
                        @Override
                        public Object createQueryNameList(int count) {
                            return null;
                        }
                    };
                    nullList.initialize(SAMPLE);
                    eq(null, nullList.analyzeForSearch("John Smith", 0), "the default setters accept null");
                    nullList.delete();
                });

        test("analysis reports every reading; none still calls the list factory with 0", () -> {
            RecordingDirector d = new RecordingDirector();
            d.initialize(SAMPLE);
            Object list = d.directorAnalyzeForSearch("John Smith", 0);
            int n = named(d, "setQueryName").size();
            isTrue(n >= 1, "readings: " + n);
            checkListProtocol(d, list, "createQueryNameList", "setQueryName", n);
            d.calls.clear();
            // Digits alone, read as a person: no name in them.
            Object none = d.directorAnalyzeForSearch(1, "123", 0);
            checkListProtocol(d, none, "createQueryNameList", "setQueryName", 0);
            d.calls.clear();
            raises(RuntimeException.class, "QLMW031E: blank name", () -> d.directorAnalyzeForSearch(" .,", 0));
            eq(0, d.calls.size(), "a refused text reports nothing");

            DefaultScoringDirector s = new DefaultScoringDirector();
            s.initialize(SAMPLE);
            List<QueryName> readings = s.analyzeForSearch("SMITH", "JOHN", 0);
            isTrue(!readings.isEmpty(), "readings of surname and given name");
            QueryName first = readings.get(0);
            eq(List.of("SMITH", "JOHN", 1), List.of(first.name().surname(), first.name().givenName(),
                    first.name().category()), "first reading");
            isTrue(first.parseScore() >= 0 && first.parseScore() <= 100, "parse score " + first.parseScore());
            for (QueryName q : s.analyzeForSearch(2 | 4, "Acme Trading Ltd", 0)) {
                eq(2, q.name().category(), "a text of category 6 reads as an organisation");
            }
            for (QueryName q : s.analyzeForSearch(1, "Acme Trading Ltd", 0)) {
                eq(1, q.name().category(), "a text of category 1 reads as a person");
            }
            d.delete();
            s.delete();
        });

        test("name creation: from text, with a category, from parts", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            Name john = d.createName("Dr. John Smith");
            eq(List.of(1, "SMITH", "JOHN"), List.of(john.category(), john.surname(), john.givenName()),
                    "parsed person");
            eq("DR", john.givenNameTaq(), "title");
            eq(2, d.createName(2, "John Smith").category(), "organisation asked for");
            eq(2, d.createName(2 | 8, "John Smith").category(), "two low bits of 10");
            Name parts = d.createName("Smith", "John", "Dr", "Jr", 1, 1);
            eq(List.of("SMITH", "JOHN", 1, 1), List.of(parts.surname(), parts.givenName(), parts.surnameCulture(),
                    parts.givenNameCulture()), "from parts");
            raises(RuntimeException.class, "QLMW031E: invalid surname culture code: 25",
                    () -> d.createName("Smith", "John", "", "", 25, 1));
            d.delete();
        });

        test("embedded datalists: add, update and delete by id; fetch is for name servers only", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initializeTwoLists(d);
            Name query = Name.person("QUIXOTEMAN", "ZEBEDIAH");
            eq(List.of(), ids(search(d, query, "A", "Both")), "not there before");
            d.addName("A", new Name(7, -1, -1, -1, 0, 0, 0, "", "QUIXOTEMAN", "ZEBEDIAH", "", "", "", "", 0), "Z1",
                    false);
            SearchResults found = search(d, query, "A", "Both");
            eq(List.of("A:Z1"), ids(found), "added");
            eq(100, found.matches().get(0).nameScore(), "score of the added name");
            raises(RuntimeException.class, "QLMW031E: invalid surname culture code: 25",
                    () -> d.directorAddName("A", 1, -1, 25, -1, "", "QUIXOTEMAN", "ZEBEDIAH", "", "", "", "", 0,
                            "Z2", false));
            eq(List.of("A:Z1"), ids(search(d, query, "A", "Both")), "nothing added by the refused call");

            d.updateName("A", "Z1", Name.person("QUIXOTEMAN", "ZACHARIAH"), "Z3", false);
            eq(List.of("A:Z3"), ids(search(d, Name.person("QUIXOTEMAN", "ZACHARIAH"), "A", "Both")), "updated");
            raises(NullPointerException.class, "null std::wstring", () -> d.deleteName("A", null));
            eq(1, search(d, Name.person("QUIXOTEMAN", "ZACHARIAH"), "A", "Both").matches().size(),
                    "a null record id deletes nothing");
            d.deleteName("A", "Z3");
            eq(List.of(), ids(search(d, Name.person("QUIXOTEMAN", "ZACHARIAH"), "A", "Both")), "deleted");

            RecordingDirector r = new RecordingDirector();
            initializeTwoLists(r);
            raises(RuntimeException.class, "QLMW039E: A", () -> r.directorDataFetch("A", "1"));
            raises(RuntimeException.class, "QLMW021E: C", () -> r.directorDataFetch("C", "1"));
            raises(RuntimeException.class, "QLMW021E: C", () -> r.directorDeleteName("C", "1"));
            eq(0, r.calls.size(), "callbacks reached");
            d.delete();
            r.delete();
        });

        test("information: version, culture texts, defined cultures, strategies, categories, dates", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            eq(1, ScoringDirector.directorPreprocessedNameVersion(), "preprocessed-name version");
            isTrue(d.directorGetVersion().matches(".*\\d+\\.\\d+.*"), "version text: " + d.directorGetVersion());
            eq("Alpine", d.directorGetCultureNameText(41), "configured culture text");
            eq("Anglo", d.directorGetCultureNameText(1), "built-in culture text");
            long defined = d.directorGetDefinedCultureSet();
            isTrue((defined & (1L << 41)) != 0, "the custom culture is defined: " + Long.toHexString(defined));
            isTrue((defined & ~0x1ffffe00001fffffL) == 0, "only cultures: " + Long.toHexString(defined));
            eq(List.of("Screening", "Strict"), d.strategyNames(), "strategies");
            eq(List.of("sample"), d.datalistNames(), "datalists");
            CategorizeData org = d.categorize("Acme Trading Ltd");
            eq(2, org.category(), "organisation: " + org);
            isTrue(!org.rule().isEmpty(), "a deciding rule");
            eq(99, d.directorDateCompare("19800312", "19801203"), "month and day swapped");
            eq(2, d.directorDateDifference("20000228", "20000301"), "days");
            raises(NullPointerException.class, "null std::wstring", () -> d.directorDateCompare("19800312", null));
            d.delete();
        });

        Check.finish();
    }
}
