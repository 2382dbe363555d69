package com.tarvel.zyl.pxs.tests;

import static com.tarvel.zyl.pxs.tests.Check.eq;
import static com.tarvel.zyl.pxs.tests.Check.isTrue;
import static com.tarvel.zyl.pxs.tests.Check.raises;
import static com.tarvel.zyl.pxs.tests.Check.test;

import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.PreprocessedNameCompareData;
import com.tarvel.zyl.pxs.ScoringDirector;
import com.tarvel.zyl.pxs.scoringSWIGJNI;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The service through the binding, run under -Xcheck:jni from the
 * repository root (the sample configuration names its files from there):
 * both initialisations, the compares and the preprocessed form.
 */
public final class ServiceTests {
    private ServiceTests() {}

    static final String SAMPLE = "data/sample/onomix.cfg";

    /** The sample configuration written as the ten strings, without its file. */
    static void initializeFromStrings(ScoringDirector d) {
        String dir = "data/sample/";
        String modules = String.join("^", List.of("cyrillic", "greek", "arabic", "hebrew", "devanagari", "thai",
                "hangul", "kana", "han").stream().map(m -> dir + "translit/" + m + ".rules").toList());
        d.initialize(0, true, 0.97, dir + "filter_words.rules:" + dir + "filter_main.rules",
                dir + "compparms_defaults.ini", modules, "HRH=TITLE^ESQ=QUALIFIER", "EII=60^VII=45^XII=30", "",
                "Screening$70$100$3$1$-1$-1$-1$-1$FIELD_THRESH=0.55$INITIAL_TOKEN_SCORE=0.9;FIELD_THRESH_ADJ=0.8"
                        + "$FIELD_THRESH=0.7^"
                        + "Strict$90$10$3$0$-1$-1$-1$-1$FIELD_THRESH=0.85;OOPS_FACTOR_ADJ=0.8"
                        + "$INITIAL_TOKEN_SCORE=0.5;MATCH_VARIANTS=no$FIELD_THRESH=0.9",
                dir + "taqs.txt?" + dir + "organisation_terms.txt?" + dir + "surnames.txt?" + dir
                        + "given_names.txt?" + dir + "organisations.txt?"
                        + String.join("*", List.of("Arabic", "Farsi", "Pakistani", "Afghani", "SouthwestAsian").stream()
                                .map(c -> c + "=" + dir + "arabic_spellings.rules").toList())
                        + "?Generic=" + dir + "organisation_forms.rules?CHINESESCRIPT=" + dir + "native_variants.txt",
                "Custom1=Alpine", dir + "custom_cultures.ini");
    }

    /** A service without reference files. */
    static void initializeEmpty(ScoringDirector d) {
        d.initialize(0, true, -1.0, "", "", "", "", "", "", "", "???????", "", "");
    }

    static final Name SMITH = Name.person("Smith", "John");
    static final Name SMYTH = new Name(Name.PERSONAL, -1, -1, -1, 0, 0, 0, "", "SMYTH", "JON", "DR", "", "", "", 0);
    static final List<Name[]> PAIRS = List.of(new Name[] {SMITH, SMITH}, new Name[] {SMITH, SMYTH},
            new Name[] {SMYTH, Name.person("Smith", "J")},
            new Name[] {Name.organization("Acme Trading Ltd"), Name.organization("ACME TRADING LIMITED")},
            new Name[] {SMITH, Name.organization("Smith & Sons Ltd")},
            new Name[] {Name.person("\u041f\u0435\u0442\u0440\u043e\u0432", "\u0418\u0432\u0430\u043d"),
                    Name.person("Petrov", "Ivan")},
            new Name[] {Name.person("\u5f20", "\u4f1f"), Name.person("\u5f35", "\u5049")});

    // ---- the operation exports, by reflection

    static List<Method> operations() {
        List<Method> out = new ArrayList<>();
        for (Method m : scoringSWIGJNI.class.getDeclaredMethods()) {
            String n = m.getName();
            // Every operation on a director: all but the version of the
            // preprocessed form, which needs none.
            if (Modifier.isNative(m.getModifiers()) && (n.startsWith("ScoringDirector_initialize")
                    || (n.startsWith("ScoringDirector_director") && !n.equals("ScoringDirector_director_connect")
                            && !n.equals("ScoringDirector_directorPreprocessedNameVersion")))) {
                out.add(m);
            }
        }
        out.sort(Comparator.comparing(Method::getName));
        return out;
    }

    /** Arguments that would pass every check but the one a test is after. */
    static Object[] argsFor(Method m, long address, ScoringDirector d) {
        Class<?>[] types = m.getParameterTypes();
        Object[] args = new Object[types.length];
        args[0] = address;
        args[1] = d;
        for (int i = 2; i < types.length; i++) {
            Class<?> t = types[i];
            if (t == int.class) {
                args[i] = 0;
            } else if (t == long.class) {
                args[i] = 0L;
            } else if (t == boolean.class) {
                args[i] = false;
            } else if (t == double.class) {
                args[i] = -1.0;
            } else {
                args[i] = "";
            }
        }
        return args;
    }

    static Object call(Method m, Object... args) throws Throwable {
        try {
            return m.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    static CompareData compare(DefaultScoringDirector d, Name[] pair, String strategy, boolean explain) {
        return d.compare(pair[0], pair[1], strategy, explain);
    }

    public static void main(String[] argv) {
        test("a null String in any position of an operation raises \"null std::wstring\" and changes nothing", () -> {
            List<Method> ops = operations();
            eq(27, ops.size(), "operation exports");
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            int cases = 0;
            for (Method m : ops) {
                Class<?>[] types = m.getParameterTypes();
                for (int i = 2; i < types.length; i++) {
                    if (types[i] != String.class) continue;
                    Object[] args = argsFor(m, p, d);
                    args[i] = null;
                    raises(NullPointerException.class, "null std::wstring", () -> call(m, args));
                    cases++;
                }
            }
            // initialize 1 + 10, flat compares 14 + 1 and 14 + 3, preprocessed 3 and 5, preprocessed form 7;
            // searches 7 + 2 and 7 + 4, analyses 1, 1 and 2, name creation 1, 1 and 4, addition 1 + 7 + 1,
            // update 2 + 7 + 1, deletion and fetch 2 each, categorisation 1, the two date operations 2 each
            eq(11 + 15 + 17 + 3 + 5 + 7 + 9 + 11 + 4 + 6 + 9 + 10 + 2 + 2 + 1 + 4, cases, "String positions tried");
            eq(0, d.calls.size(), "callbacks reached");
            // A null eighth string initialised nothing.
            raises(RuntimeException.class, "QLMW031E: director not initialised",
                    () -> d.directorCompare("", "", ""));
            d.delete();
        });

        test("before an initialisation every operation is refused; a deleted director is no director", () -> {
            RecordingDirector d = new RecordingDirector();
            long p = ScoringDirector.getCPtr(d);
            for (Method m : operations()) {
                if (m.getName().contains("initialize")) continue;
                raises(RuntimeException.class, "QLMW031E: director not initialised", () -> call(m, argsFor(m, p, d)));
            }
            d.delete();
            for (Method m : operations()) {
                raises(NullPointerException.class, "null director", () -> call(m, argsFor(m, p, d)));
                raises(NullPointerException.class, "null director", () -> call(m, argsFor(m, 0L, d)));
            }
            eq(1, scoringSWIGJNI.ScoringDirector_directorPreprocessedNameVersion(), "needs no director");
            eq(0, d.calls.size(), "callbacks reached");
        });

        test("the sample configuration scores alike from its file and from the ten strings", () -> {
            DefaultScoringDirector file = new DefaultScoringDirector();
            DefaultScoringDirector strings = new DefaultScoringDirector();
            file.initialize(SAMPLE);
            initializeFromStrings(strings);
            int compared = 0;
            for (String strategy : new String[] {"", "Screening", "Strict"}) {
                for (Name[] pair : PAIRS) {
                    CompareData a = compare(file, pair, strategy, true);
                    eq(a, compare(strings, pair, strategy, true), strategy + " " + pair[0] + " / " + pair[1]);
                    compared++;
                }
            }
            eq(3 * PAIRS.size(), compared, "pairs compared");
            // The strings reached the service: Strict, unlike the default,
            // leaves the title out of the given name.
            eq("DR JON", compare(strings, PAIRS.get(1), "", false).name2().givenName(), "default strategy");
            eq("JON", compare(strings, PAIRS.get(1), "Strict", false).name2().givenName(), "Strict");
            file.delete();
            strings.delete();
        });

        test("the default director builds CompareData of the validated names", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            CompareData same = compare(d, PAIRS.get(0), "", true);
            eq(List.of(100, 100, 100, true), List.of(same.nameScore(), same.surnameScore(), same.givenNameScore(),
                    same.sameCategory()), "scores of a name with itself");
            eq("SMITH", same.name1().surname(), "validated surname");
            isTrue(same.log().startsWith("{") || same.log().startsWith("["), "explanation is JSON: " + same.log());
            eq("", compare(d, PAIRS.get(0), "", false).log(), "no explanation unless asked for");

            CompareData mixed = compare(d, PAIRS.get(4), "", false);
            isTrue(!mixed.sameCategory(), "person against organisation");
            CompareData chinese = compare(d, PAIRS.get(6), "", false);
            eq(1, chinese.name1().scriptType(), "Chinese script");
            eq("\u5f20", chinese.name1().originalSurname(), "original surname");
            eq("\u5f35", chinese.name2().originalSurname(), "second name's original surname");
            isTrue(chinese.nameScore() > 90, "traditional and simplified forms: " + chinese.nameScore());

            CompareData reversed = d.compare(SMYTH, SMITH, "", false);
            CompareData forward = compare(d, PAIRS.get(1), "", false);
            eq(forward.name1(), reversed.name2(), "names come back in their order");
            raises(RuntimeException.class, "QLMW024E: Nope", () -> compare(d, PAIRS.get(0), "Nope", false));
            d.delete();
        });

        test("blank, overlong and marked texts: refused or read as the service does", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            Name blank = Name.person(" ", ".");
            raises(RuntimeException.class, "QLMW031E: blank name", () -> d.createName(""));
            raises(RuntimeException.class, "QLMW031E: blank name", () -> d.createName(1, "\u200f"));
            raises(RuntimeException.class, "QLMW031E: blank name", () -> d.createName(" ", "", "", "", -1, -1));
            raises(RuntimeException.class, "QLMW031E: blank name", () -> d.compare(blank, SMITH, "", false));
            raises(RuntimeException.class, "QLMW031E: blank name",
                    () -> d.search(-1, blank, "sample", "", 0, 10, -1));
            String overlong = "JOHN SMITH ".repeat(400);
            raises(RuntimeException.class, "QLMW031E: name too long", () -> d.createName(overlong));
            raises(RuntimeException.class, "QLMW031E: name too long",
                    () -> d.compare(Name.person(overlong, "John"), SMITH, "", false));
            // A NUL is refused wherever it stands, never read as the end.
            String nul = "QLMW031E: invalid character in name: U+0000";
            raises(RuntimeException.class, nul, () -> d.createName("JOHN\0SMITH"));
            raises(RuntimeException.class, nul, () -> d.createName("\0SMITH, JOHN"));
            raises(RuntimeException.class, nul, () -> d.createName("SMITH", "JO\0HN", "", "", -1, -1));
            raises(RuntimeException.class, nul, () -> d.compare(Name.person("SMITH", "JOHN\0"), SMITH, "", false));
            raises(RuntimeException.class, nul,
                    () -> d.search(-1, Name.person("SM\0ITH", "JOHN"), "sample", "", 0, 10, -1));
            raises(RuntimeException.class, nul, () -> d.addName("sample", SMITH, "A\0B", false));
            // A right-to-left mark in front of an Arabic name changes nothing.
            String arabic = "\u0645\u062d\u0645\u062f \u0639\u0644\u064a";
            Name latin = d.createName("Mohammed Ali");
            eq(d.compare(d.createName(arabic), latin, "", false),
                    d.compare(d.createName("\u200f" + arabic), latin, "", false), "compared with and without the mark");
            d.delete();
        });

        test("override strings: an item without '=' is refused, keys checked by the service", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            CompareData plain = d.compare(SMITH, SMYTH, "", "", "", false);
            eq(plain, d.compare(SMITH, SMYTH, "^^", "", "^", false), "empty items");
            raises(RuntimeException.class, "QLMW037E: NO_EQUALS",
                    () -> d.compare(SMITH, SMYTH, "NO_EQUALS^^", "", "", false));
            raises(RuntimeException.class, "QLMW037E: x", () -> d.compare(SMITH, SMYTH, "", "", "x^", false));
            raises(RuntimeException.class, "QLMW037E: A=B=C",
                    () -> d.compare(SMITH, SMYTH, "A=B=C", "", "", false));
            raises(RuntimeException.class, "QLMW037E: NO_SUCH_KEY=1",
                    () -> d.compare(SMITH, SMYTH, "", "NO_SUCH_KEY=1", "", false));
            CompareData strict = d.compare(SMITH, SMYTH, "", "MATCH_VARIANTS=no", "", false);
            isTrue(strict.givenNameScore() <= plain.givenNameScore(), "variants off cannot raise the score");
            d.delete();
        });

        test("preprocessed names: hexadecimal out, one character per byte in", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            Name n = PAIRS.get(1)[1];
            String hex = d.directorCreatePreprocessedName(n.category(), n.nameCulture(), n.surnameCulture(),
                    n.givenNameCulture(), n.nameCultureSet(), n.surnameCultureSet(), n.givenNameCultureSet(),
                    n.fullName(), n.surname(), n.givenName(), n.givenNameTaq(), n.surnameTaq(), n.originalSurname(),
                    n.originalGivenName(), n.scriptType());
            isTrue(hex.matches("01([0-9a-f]{2}){3,}"), "lower-case hexadecimal of a version-1 form: " + hex);
            String bytes = ScoringDirector.preprocessedName(hex);
            eq(hex.length() / 2, bytes.length(), "one character per byte");
            eq(bytes, d.createPreprocessedName(n), "createPreprocessedName");

            String smith = d.createPreprocessedName(SMITH);
            eq(new PreprocessedNameCompareData(100, 100, 100), d.compare(smith, smith, ""), "a name with itself");
            PreprocessedNameCompareData other = d.compare(smith, bytes, "Strict");
            isTrue(other.nameScore() < 100, "different names: " + other);
            eq(other, d.compare(smith, bytes, "FIELD_THRESH=0.85;OOPS_FACTOR_ADJ=0.8".replace(';', '^'),
                    "INITIAL_TOKEN_SCORE=0.5^MATCH_VARIANTS=no", "FIELD_THRESH=0.9"), "Strict's overrides given");
            raises(RuntimeException.class, "QLMW031E: invalid preprocessed name", () -> d.compare(hex, hex, ""));
            raises(RuntimeException.class, "QLMW031E: invalid preprocessed name",
                    () -> d.compare(smith, "\u0001\u0001", "", "", ""));
            raises(IllegalArgumentException.class, null, () -> ScoringDirector.preprocessedName("0g"));
            d.delete();
        });

        test("a culture set with bit 21 fails before the service, with no callback", () -> {
            RecordingDirector d = new RecordingDirector();
            initializeEmpty(d);
            long bad = 1L << 21;
            raises(RuntimeException.class, "QLMW031E: invalid culture set",
                    () -> d.directorCompare(1, -1, -1, -1, bad, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, 1, -1,
                            -1, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, "", false));
            raises(RuntimeException.class, "QLMW031E: invalid culture set",
                    () -> d.directorCreatePreprocessedName(1, -1, -1, -1, 0, bad, 0, "", "SMITH", "JOHN", "", "", "",
                            "", 0));
            eq(0, d.calls.size(), "callbacks reached");
            // The same names with bit 60 (Custom20) are compared.
            Object made = d.directorCompare(1, -1, -1, -1, 1L << 60, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0,
                    1, -1, -1, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, "", false);
            isTrue(made == d.last(), "the callback's object comes back");
            eq("createCompareData", d.last().name(), "callback");
            d.delete();
        });

        test("a callback not overridden gives null; the exception of a throwing one reaches the caller", () -> {
            ScoringDirector plain = new ScoringDirector();
            initializeEmpty(plain);
            String smith = ScoringDirector.preprocessedName(plain.directorCreatePreprocessedName(1, -1, -1,
                    -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0));
            eq(null, plain.directorCompare(smith, smith, ""), "preprocessed compare");
            eq(null, plain.directorCompare(1, -1, -1, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, 1,
                    -1, -1, -1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, "", true), "compare");
            plain.delete();

            DefaultScoringDirector throwing = new DefaultScoringDirector() {
                @Override
                public Object createPreprocessedNameCompareData(int n, int s, int g) {
                    throw new IllegalStateException("refused " + n);
                }
            };
            initializeEmpty(throwing);
            raises(IllegalStateException.class, "refused 100", () -> throwing.compare(smith, smith, ""));
            eq(100, throwing.compare(SMITH, SMITH, "", false).nameScore(), "the director works on");
            throwing.delete();
        });

        test("re-initialising: a failure keeps the service, a success replaces it", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(SAMPLE);
            CompareData strict = compare(d, PAIRS.get(1), "Strict", false);
            raises(RuntimeException.class, "QLMW031E: term type name",
                    () -> d.initialize(0, true, -1.0, "", "", "", "X=Title", "", "", "", "???????", "", ""));
            raises(RuntimeException.class, null, () -> d.initialize("no/such/onomix.cfg"));
            eq(strict, compare(d, PAIRS.get(1), "Strict", false), "after failed initialisations");
            initializeEmpty(d);
            raises(RuntimeException.class, "QLMW024E: Strict", () -> compare(d, PAIRS.get(1), "Strict", false));

            // Re-initialised from inside one of its own callbacks: the call
            // finishes on the service it started with.
            AtomicInteger reinitialised = new AtomicInteger();
            DefaultScoringDirector inner = new DefaultScoringDirector() {
                @Override
                public Object createCompareData(int c1, int nc1, int sc1, int gc1, long ns1, long ss1, long gs1,
                        String f1, String s1, String g1, String gt1, String st1, String os1, String og1, int sct1,
                        int c2, int nc2, int sc2, int gc2, long ns2, long ss2, long gs2, String f2, String s2,
                        String g2, String gt2, String st2, String os2, String og2, int sct2, int nameScore,
                        int surnameScore, int givenNameScore, boolean sameCategory, String log) {
                    if (reinitialised.getAndIncrement() == 0) initializeEmpty(this);
                    return super.createCompareData(c1, nc1, sc1, gc1, ns1, ss1, gs1, f1, s1, g1, gt1, st1, os1, og1,
                            sct1, c2, nc2, sc2, gc2, ns2, ss2, gs2, f2, s2, g2, gt2, st2, os2, og2, sct2, nameScore,
                            surnameScore, givenNameScore, sameCategory, log);
                }
            };
            inner.initialize(SAMPLE);
            eq(strict, compare(inner, PAIRS.get(1), "Strict", false), "the call that re-initialised");
            raises(RuntimeException.class, "QLMW024E: Strict", () -> compare(inner, PAIRS.get(1), "Strict", false));
            d.delete();
            inner.delete();
        });

        test("compares on other threads go on while the director is re-initialised", () -> {
            DefaultScoringDirector d = new DefaultScoringDirector();
            initializeEmpty(d);
            String smith = d.createPreprocessedName(SMITH);
            AtomicInteger compares = new AtomicInteger();
            List<Throwable> failures = java.util.Collections.synchronizedList(new ArrayList<>());
            List<Thread> threads = new ArrayList<>();
            java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
            for (int t = 0; t < 2; t++) {
                boolean flat = t == 0;
                Thread thread = new Thread(() -> {
                    while (!stop.get()) {
                        try {
                            int score = flat ? d.compare(SMITH, SMITH, "", true).nameScore()
                                             : d.compare(smith, smith, "").nameScore();
                            if (score != 100) throw new AssertionError("score " + score);
                            compares.incrementAndGet();
                        } catch (Throwable e) {
                            failures.add(e);
                            return;
                        }
                    }
                });
                thread.start();
                threads.add(thread);
            }
            while (compares.get() < 2) Thread.onSpinWait();
            for (int i = 0; i < 30; i++) initializeEmpty(d);
            stop.set(true);
            for (Thread thread : threads) thread.join();
            eq(List.of(), failures, "failures");
            d.delete();
        });

        Check.finish();
    }
}
