package com.tarvel.zyl.pxs.tests;

import static com.tarvel.zyl.pxs.tests.Check.eq;
import static com.tarvel.zyl.pxs.tests.Check.isTrue;
import static com.tarvel.zyl.pxs.tests.Check.raises;
import static com.tarvel.zyl.pxs.tests.Check.test;

import com.tarvel.zyl.pxs.CategorizeData;
import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.OriginalName;
import com.tarvel.zyl.pxs.PreprocessedNameCompareData;
import com.tarvel.zyl.pxs.QueryName;
import com.tarvel.zyl.pxs.ScoringDirector;
import com.tarvel.zyl.pxs.SearchMatch;
import com.tarvel.zyl.pxs.SearchResults;
import com.tarvel.zyl.pxs.scoringSWIGJNI;
import java.lang.ref.WeakReference;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;

/** The Java side of the binding against the library, run under -Xcheck:jni. */
public final class JniTests {
    private static final String EXPLICIT = "SwigExplicitScoringDirector";

    private JniTests() {}

    // ---- the 28 callback stubs, by reflection

    /** The callback stubs of one form, in name order. */
    static List<Method> stubs(boolean explicitForm) {
        List<Method> out = new ArrayList<>();
        for (Method m : scoringSWIGJNI.class.getDeclaredMethods()) {
            String n = m.getName();
            if (!Modifier.isNative(m.getModifiers())) continue;
            if (!n.startsWith("ScoringDirector_create") && !n.startsWith("ScoringDirector_set")) continue;
            if (n.endsWith(EXPLICIT) == explicitForm) out.add(m);
        }
        out.sort(Comparator.comparing(Method::getName));
        return out;
    }

    static String callbackOf(Method stub) {
        return stub.getName().substring("ScoringDirector_".length()).replace(EXPLICIT, "");
    }

    /**
     * Arguments for a stub: the address, the director, then a distinct value
     * per parameter, so that any two values exchanged on the way show.
     */
    static Object[] argsFor(Method stub, long address, ScoringDirector director) {
        Class<?>[] types = stub.getParameterTypes();
        Object[] args = new Object[types.length];
        args[0] = address;
        args[1] = director;
        for (int i = 2; i < types.length; i++) {
            int k = i - 2;
            Class<?> t = types[i];
            if (t == int.class) {
                args[i] = k * 1000003 - 500;
            } else if (t == long.class) {
                args[i] = 0x5A5A000000000000L ^ ((long) k << 33) ^ k;
            } else if (t == boolean.class) {
                args[i] = k % 2 == 0;
            } else if (t == String.class) {
                args[i] = "s" + k + " \u00e9\uD834\uDD1E";
            } else {
                args[i] = new Object();
            }
        }
        return args;
    }

    static Object call(Method stub, Object... args) throws Throwable {
        try {
            return stub.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    // ---- flat names

    static Object[] flat(Name n) {
        return new Object[] {n.category(), n.nameCulture(), n.surnameCulture(), n.givenNameCulture(),
                n.nameCultureSet(), n.surnameCultureSet(), n.givenNameCultureSet(), n.fullName(), n.surname(),
                n.givenName(), n.givenNameTaq(), n.surnameTaq(), n.originalSurname(), n.originalGivenName(),
                n.scriptType()};
    }

    static Name name(String surname) {
        return new Name(1, 4, 3, 7, 0x18L, 1L << 60, 0x80L, "Dr Juan " + surname + " Jr", surname, "Juan", "Dr",
                "Jr", "\u5f20", "\u4f1f", 1);
    }

    static Object createName(long address, ScoringDirector d, Name n) {
        return scoringSWIGJNI.ScoringDirector_createName(address, d, n.category(), n.nameCulture(),
                n.surnameCulture(), n.givenNameCulture(), n.nameCultureSet(), n.surnameCultureSet(),
                n.givenNameCultureSet(), n.fullName(), n.surname(), n.givenName(), n.givenNameTaq(), n.surnameTaq(),
                n.originalSurname(), n.originalGivenName(), n.scriptType());
    }

    static Object createCategorizeData(long address, ScoringDirector d) {
        return scoringSWIGJNI.ScoringDirector_createCategorizeData(address, d, 2, "ORG_SUFFIX", 90);
    }

    public static void main(String[] argv) {
        test("every first-form stub hands its values to the Java callback in order and returns its object", () -> {
            List<Method> first = stubs(false);
            eq(14, first.size(), "number of first-form stubs");
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            for (Method stub : first) {
                Object[] args = argsFor(stub, p, d);
                Object result = call(stub, args);
                RecordingDirector.Call c = d.last();
                isTrue(c != null, stub.getName() + " reached no callback");
                eq(callbackOf(stub), c.name(), "callback reached by " + stub.getName());
                eq(Arrays.asList(args).subList(2, args.length), c.args(), "arguments of " + c.name());
                if (stub.getReturnType() == Object.class) {
                    isTrue(result == c, stub.getName() + " returns the callback's object");
                }
            }
            eq(14, d.calls.size(), "callbacks reached");
            d.delete();
        });

        test("explicit stubs convert their strings but call no Java callback", () -> {
            List<Method> explicit = stubs(true);
            eq(14, explicit.size(), "number of explicit stubs");
            RecordingDirector d = new RecordingDirector();
            for (Method stub : explicit) {
                eq(null, call(stub, argsFor(stub, ScoringDirector.getCPtr(d), d)), stub.getName());
            }
            eq(0, d.calls.size(), "callbacks reached");
            d.delete();
        });

        test("every stub given address 0 or that of a deleted director raises \"null director\"", () -> {
            RecordingDirector d = new RecordingDirector();
            long deleted = ScoringDirector.getCPtr(d);
            d.delete();
            for (long address : new long[] {0, deleted}) {
                for (boolean explicitForm : new boolean[] {false, true}) {
                    for (Method stub : stubs(explicitForm)) {
                        raises(NullPointerException.class, "null director",
                                () -> call(stub, argsFor(stub, address, d)));
                    }
                }
            }
            eq(0, d.calls.size(), "callbacks reached");
        });

        test("a null String in any position of any stub raises \"null std::wstring\" and calls nothing", () -> {
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            int cases = 0;
            for (boolean explicitForm : new boolean[] {false, true}) {
                for (Method stub : stubs(explicitForm)) {
                    Class<?>[] types = stub.getParameterTypes();
                    for (int i = 2; i < types.length; i++) {
                        if (types[i] != String.class) continue;
                        Object[] args = argsFor(stub, p, d);
                        args[i] = null;
                        raises(NullPointerException.class, "null std::wstring", () -> call(stub, args));
                        cases++;
                    }
                }
            }
            // 7 + 1 + 1 + 1 + 5 + 5 + 4 + 15 + 7 Strings, in both forms
            eq(2 * 46, cases, "String positions tried");
            eq(0, d.calls.size(), "callbacks reached");
            // A null String also comes before the director test.
            raises(NullPointerException.class, "null std::wstring",
                    () -> scoringSWIGJNI.ScoringDirector_createCategorizeData(0, null, 1, null, 2));
            d.delete();
        });

        test("explicit setQueryName: a null surname raises, all Strings present do nothing", () -> {
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            raises(NullPointerException.class, "null std::wstring",
                    () -> scoringSWIGJNI.ScoringDirector_setQueryNameSwigExplicitScoringDirector(p, d, null, 0, 1,
                            -1, -1, -1, 0, 0, 0, 80, false, "John Smith", null, "John", "", "", "", "", 0));
            scoringSWIGJNI.ScoringDirector_setQueryNameSwigExplicitScoringDirector(p, d, null, 0, 1, -1, -1, -1, 0,
                    0, 0, 80, false, "John Smith", "Smith", "John", "", "", "", "", 0);
            eq(0, d.calls.size(), "callbacks reached");
            d.delete();
        });

        test("Strings come back from the callback exactly as given", () -> {
            String[] texts = {"", "\uD834\uDD1E", "G\uD834\uDD1E\uD83D\uDE00x", "\uD800", "\uDC00", "\uDC00\uD800",
                    "a\u0000b", "\uFFFF\uFFFE", "\u00e9\u4f1f\u0645", "x".repeat(100000)};
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            for (String t : texts) {
                createName(p, d, name(t));
                eq(t, d.last().args().get(8), "surname " + t.codePoints().limit(8).boxed().toList());
            }
            d.delete();
        });

        test("a director never connected makes no Java call", () -> {
            long p = scoringSWIGJNI.new_ScoringDirector();
            try {
                // Its callbacks answer as the base does; were the flags unset
                // rather than false, this would try to reach a Java object
                // that does not exist.
                eq(null, createName(p, null, name("Smith")), "createName");
                eq(null, createCategorizeData(p, null), "createCategorizeData");
                scoringSWIGJNI.ScoringDirector_setDatalistName(p, null, null, 0, "names");
            } finally {
                scoringSWIGJNI.delete_ScoringDirector(p);
            }
        });

        test("a Java exception thrown by a callback reaches the stub's caller", () -> {
            ThrowingDirector d = new ThrowingDirector();
            long p = ScoringDirector.getCPtr(d);
            raises(IllegalStateException.class, "createSearchResults refused",
                    () -> scoringSWIGJNI.ScoringDirector_createSearchResults(p, d, 7, 1, -1, -1, -1, 0, 0, 0,
                            "John Smith", "Smith", "John", "", "", 0, 3));
            raises(IllegalStateException.class, "createName refused", () -> createName(p, d, name("Smith")));
            // The director still works afterwards.
            scoringSWIGJNI.ScoringDirector_setSearchMatch(p, d, null, 0, 1, 90, 90, 90, 1, false, false,
                    "John Smith", "Smith", "John", 1, 1, "id1", "names");
            eq(1, d.setterCalls, "setter calls");
            d.delete();
        });

        test("the default director builds lists and value objects", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            long p = ScoringDirector.getCPtr(d);
            Name n1 = name("Garc\u00eda");
            Name n2 = new Name(2, 0, 0, 0, 0, 0, 0, "ACME CORP", "", "", "", "", "ACME", "", 0);

            @SuppressWarnings("unchecked")
            List<QueryName> queries = (List<QueryName>) scoringSWIGJNI.ScoringDirector_createQueryNameList(p, d, 2);
            scoringSWIGJNI.ScoringDirector_setQueryName(p, d, queries, 1, n1.category(), n1.nameCulture(),
                    n1.surnameCulture(), n1.givenNameCulture(), n1.nameCultureSet(), n1.surnameCultureSet(),
                    n1.givenNameCultureSet(), 85, true, n1.fullName(), n1.surname(), n1.givenName(),
                    n1.givenNameTaq(), n1.surnameTaq(), n1.originalSurname(), n1.originalGivenName(),
                    n1.scriptType());
            eq(Arrays.asList(null, new QueryName(n1, 85, true)), queries, "query names");

            for (boolean datalists : new boolean[] {true, false}) {
                @SuppressWarnings("unchecked")
                List<String> names = (List<String>) (datalists
                        ? scoringSWIGJNI.ScoringDirector_createDatalistNameList(p, d, 2)
                        : scoringSWIGJNI.ScoringDirector_createSearchStrategyNameList(p, d, 2));
                for (int i = 0; i < 2; i++) {
                    if (datalists) {
                        scoringSWIGJNI.ScoringDirector_setDatalistName(p, d, names, i, "list" + i);
                    } else {
                        scoringSWIGJNI.ScoringDirector_setSearchStrategyName(p, d, names, i, "list" + i);
                    }
                }
                eq(List.of("list0", "list1"), names, datalists ? "datalist names" : "strategy names");
            }

            SearchResults results = (SearchResults) scoringSWIGJNI.ScoringDirector_createSearchResults(p, d, 42,
                    n1.category(), n1.nameCulture(), n1.surnameCulture(), n1.givenNameCulture(), n1.nameCultureSet(),
                    n1.surnameCultureSet(), n1.givenNameCultureSet(), n1.fullName(), n1.surname(), n1.givenName(),
                    n1.originalSurname(), n1.originalGivenName(), n1.scriptType(), 1);
            scoringSWIGJNI.ScoringDirector_setSearchMatch(p, d, results, 0, 1, 95, 97, 91, 2, false, true,
                    "Juan Garcia", "Garcia", "Juan", 4, 4, "id-7", "people");
            eq(new SearchResults(42,
                       new Name(n1.category(), n1.nameCulture(), n1.surnameCulture(), n1.givenNameCulture(),
                               n1.nameCultureSet(), n1.surnameCultureSet(), n1.givenNameCultureSet(),
                               n1.fullName(), n1.surname(), n1.givenName(), "", "", n1.originalSurname(),
                               n1.originalGivenName(), n1.scriptType()),
                       List.of(new SearchMatch(1, 95, 97, 91, 2, false, true, "Juan Garcia", "Garcia", "Juan", 4, 4,
                               "id-7", "people"))),
                    results, "search results");

            @SuppressWarnings("unchecked")
            List<OriginalName> originals =
                    (List<OriginalName>) scoringSWIGJNI.ScoringDirector_createOriginalNamesList(p, d, 1);
            scoringSWIGJNI.ScoringDirector_setOriginalName(p, d, originals, 0, 2, true, false, "ACME CORP", "", "",
                    0, 0, "org-1");
            eq(List.of(new OriginalName(2, true, false, "ACME CORP", "", "", 0, 0, "org-1")), originals,
                    "original names");

            List<Object> compareArgs = new ArrayList<>(List.of(ScoringDirector.getCPtr(d), d));
            compareArgs.addAll(Arrays.asList(flat(n1)));
            compareArgs.addAll(Arrays.asList(flat(n2)));
            compareArgs.addAll(List.of(12, 0, 34, false, "{\"log\":1}"));
            Method compare = stubs(false).stream()
                                     .filter(m -> m.getName().equals("ScoringDirector_createCompareData"))
                                     .findFirst()
                                     .orElseThrow();
            eq(new CompareData(n1, n2, 12, 0, 34, false, "{\"log\":1}"), call(compare, compareArgs.toArray()),
                    "compare data");
            eq(new PreprocessedNameCompareData(50, 60, 70),
                    scoringSWIGJNI.ScoringDirector_createPreprocessedNameCompareData(p, d, 50, 60, 70),
                    "preprocessed-name compare data");
            eq(new CategorizeData(2, "ORG_SUFFIX", 90), createCategorizeData(p, d), "categorize data");
            eq(n1, createName(p, d, n1), "name");
            // A setter index outside its list is the director's own error.
            raises(IndexOutOfBoundsException.class, null,
                    () -> scoringSWIGJNI.ScoringDirector_setDatalistName(p, d, new ArrayList<String>(), 0, "x"));
            d.delete();
        });

        test("deletion tells the Java object once; later deletions and deletion of 0 do nothing", () -> {
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            isTrue(p != 0, "a new director has an address");
            scoringSWIGJNI.delete_ScoringDirector(0);
            d.delete();
            eq(1, d.disconnects, "disconnects");
            eq(0L, ScoringDirector.getCPtr(d), "address after delete");
            d.delete();
            scoringSWIGJNI.delete_ScoringDirector(p);
            eq(1, d.disconnects, "disconnects after deleting again");
        });

        test("connecting twice changes nothing", () -> {
            RecordingDirector first = new RecordingDirector();
            RecordingDirector second = new RecordingDirector();
            long p = ScoringDirector.getCPtr(first);
            scoringSWIGJNI.ScoringDirector_director_connect(second, p, true, true);
            createCategorizeData(p, second);
            eq(1, first.calls.size(), "calls reaching the first object");
            eq(0, second.calls.size(), "calls reaching the second object");
            // Connection, change of ownership and deletion with 0 do nothing.
            scoringSWIGJNI.ScoringDirector_director_connect(second, 0, true, true);
            scoringSWIGJNI.ScoringDirector_change_ownership(second, 0, false);
            first.delete();
            second.delete();
        });

        test("a weak reference lets the Java object go; a release keeps it alive, a take lets it go again", () -> {
            long weak = scoringSWIGJNI.new_ScoringDirector();
            long released = scoringSWIGJNI.new_ScoringDirector();
            try {
                // memOwn and weakGlobal false: a weak reference; take changes nothing.
                RecordingDirector r = new RecordingDirector();
                scoringSWIGJNI.ScoringDirector_director_connect(r, weak, false, false);
                scoringSWIGJNI.ScoringDirector_change_ownership(r, weak, true);
                WeakReference<RecordingDirector> w = new WeakReference<>(r);
                r = null;
                isTrue(Check.collectUntil(() -> w.get() == null), "weakly held object collected");
                raises(NullPointerException.class, "null upcall object", () -> createCategorizeData(weak, null));

                RecordingDirector s = new RecordingDirector();
                scoringSWIGJNI.ScoringDirector_director_connect(s, released, false, false);
                scoringSWIGJNI.ScoringDirector_change_ownership(s, released, false);
                WeakReference<RecordingDirector> ws = new WeakReference<>(s);
                s = null;
                isTrue(!Check.collectUntil(() -> ws.get() == null), "object kept alive by the native director");
                Object made = createCategorizeData(released, null);
                isTrue(made == ws.get().last(), "callback reaches the object kept alive");
                scoringSWIGJNI.ScoringDirector_change_ownership(ws.get(), released, true);
                made = null;
                isTrue(Check.collectUntil(() -> ws.get() == null), "object collected after a take");
            } finally {
                scoringSWIGJNI.delete_ScoringDirector(weak);
                scoringSWIGJNI.delete_ScoringDirector(released);
            }
        });

        test("a director collected without delete() is deleted by its cleaner", () -> {
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            d = null;
            boolean deleted = Check.collectUntil(() -> {
                try {
                    createCategorizeData(p, null);
                    return false;
                } catch (NullPointerException e) {
                    return "null director".equals(e.getMessage());
                }
            });
            isTrue(deleted, "native director deleted after collection");
        });

        test("a director deleted inside its own callback lives until the stub returns", () -> {
            RecordingDirector d = new RecordingDirector() {
                @Override
                public Object createCategorizeData(int category, String rule, int score) {
                    Object made = super.createCategorizeData(category, rule, score);
                    delete();
                    return made;
                }
            };
            long p = ScoringDirector.getCPtr(d);
            Object made = createCategorizeData(p, d);
            isTrue(made == d.last(), "the callback's object comes back");
            eq(1, d.disconnects, "disconnects");
            raises(NullPointerException.class, "null director", () -> createCategorizeData(p, d));
        });

        Check.finish();
    }
}
