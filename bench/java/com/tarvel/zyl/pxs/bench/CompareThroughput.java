package com.tarvel.zyl.pxs.bench;

import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.PreprocessedNameCompareData;
import com.tarvel.zyl.pxs.ScoringDirector;
import com.tarvel.zyl.pxs.scoringSWIGJNI;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.Arrays;
import java.util.List;

/**
 * Compares per second through the binding: a DefaultScoringDirector on the
 * sample configuration compares the pairs of bench/bench_binding_compare.cpp
 * (flat names under the default strategy and under override strings, and
 * their preprocessed forms), each call building its CompareData or
 * PreprocessedNameCompareData in Java; and the binding's share of a flat
 * compare alone, through the createCompareData callback stub, which moves the
 * same Strings both ways without the service. Run from the repository root by
 * build/bin/bench_java_compare [rounds] [calls per round]; the native
 * Scoring::compare of the same pairs is build/bin/bench_binding_compare.
 */
public final class CompareThroughput {
    private CompareThroughput() {}

    // Cultures given, as in the native benchmark.
    static Name person(String surname, String givenName, int culture) {
        return new Name(Name.PERSONAL, -1, culture, culture, 0, 0, 0, "", surname, givenName, "", "", "", "", 0);
    }

    static Name person(String surname, String givenName) {
        return person(surname, givenName, 1);
    }

    static final List<Name[]> PAIRS = List.of(
            new Name[] {person("SMITH", "JOHN"), person("SMITH", "JOHN")},
            new Name[] {person("SMITH", "JOHN"), person("SMYTH", "JON")},
            new Name[] {person("SMITH", "JOHN"), person("GARCIA", "MARIA")},
            new Name[] {person("SMITH", "JOHN PAUL"), person("SMITH", "PAUL JOHN")},
            new Name[] {person("SMITH", "J"), person("SMITH", "JOHN")},
            new Name[] {person("HARRIS", "BILL"), person("HARRIS", "WILLIAM")},
            new Name[] {person("BROWN", "DR ROBERT"), person("BROWN", "ROBERT")},
            new Name[] {Name.organization("ACME INTERNATIONAL LTD"), Name.organization("ACME INTL LIMITED")},
            new Name[] {Name.organization("THE NORTHWIND TRADING COMPANY"),
                    Name.organization("NORTHWIND TRADING CO")},
            new Name[] {Name.organization("NORTHWIND TRADING CO"), Name.organization("BLUE RIVER BANK")},
            new Name[] {person("\u5f20", "\u4f1f", 3), person("\u5f35", "\u5049", 3)},
            new Name[] {person("\u5f20", "\u4f1f", 3), person("\u7ae0", "\u8587", 3)});

    interface Compare {
        int run(int pair);
    }

    static long sink;

    static void calls(Compare c, int n) {
        for (int i = 0; i < n; i++) sink += c.run(i % PAIRS.size());
    }

    static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

    // Wall time and the calling thread's CPU time per call (the CPU time, as
    // Google Benchmark's CPU column, suffers less from a busy machine).
    static void measure(String label, Compare c, int rounds, int perRound) {
        calls(c, 20_000);  // warm-up: compiled code, steady heap
        double[] ns = new double[rounds];
        double[] cpu = new double[rounds];
        for (int r = 0; r < rounds; r++) {
            long c0 = THREADS.getCurrentThreadCpuTime();
            long t0 = System.nanoTime();
            calls(c, perRound);
            ns[r] = (System.nanoTime() - t0) / (double) perRound;
            cpu[r] = (THREADS.getCurrentThreadCpuTime() - c0) / (double) perRound;
        }
        Arrays.sort(ns);
        Arrays.sort(cpu);
        double median = ns[rounds / 2];
        System.out.printf("%-44s %9.0f compares/s   median %7.2f us (CPU %7.2f us)   min %7.2f us   max %7.2f us%n",
                label, 1e9 / median, median / 1000, cpu[rounds / 2] / 1000, ns[0] / 1000, ns[rounds - 1] / 1000);
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 9;
        int perRound = args.length > 1 ? Integer.parseInt(args[1]) : 50_000;
        DefaultScoringDirector d = new DefaultScoringDirector();
        d.initialize("data/sample/onomix.cfg");
        String[][] preprocessed = new String[PAIRS.size()][];
        for (int i = 0; i < PAIRS.size(); i++) {
            Name[] p = PAIRS.get(i);
            preprocessed[i] = new String[] {d.createPreprocessedName(p[0]), d.createPreprocessedName(p[1])};
        }
        measure("directorCompare, flat names, strategy", i -> {
            CompareData r = d.compare(PAIRS.get(i)[0], PAIRS.get(i)[1], "", false);
            return r.nameScore();
        }, rounds, perRound);
        // The same through a director that overrides no callback: Strings
        // go in, nothing comes back to Java.
        ScoringDirector plain = new ScoringDirector();
        plain.initialize("data/sample/onomix.cfg");
        measure("directorCompare, flat names, no callback", i -> {
            Name a = PAIRS.get(i)[0];
            Name b = PAIRS.get(i)[1];
            Object r = plain.directorCompare(a.category(), a.nameCulture(), a.surnameCulture(),
                    a.givenNameCulture(), a.nameCultureSet(), a.surnameCultureSet(), a.givenNameCultureSet(),
                    a.fullName(), a.surname(), a.givenName(), a.givenNameTaq(), a.surnameTaq(), a.originalSurname(),
                    a.originalGivenName(), a.scriptType(), b.category(), b.nameCulture(), b.surnameCulture(),
                    b.givenNameCulture(), b.nameCultureSet(), b.surnameCultureSet(), b.givenNameCultureSet(),
                    b.fullName(), b.surname(), b.givenName(), b.givenNameTaq(), b.surnameTaq(), b.originalSurname(),
                    b.originalGivenName(), b.scriptType(), "", false);
            return r == null ? 0 : 1;
        }, rounds, perRound);
        plain.delete();
        measure("directorCompare, flat names, overrides", i -> {
            CompareData r = d.compare(PAIRS.get(i)[0], PAIRS.get(i)[1], "", "", "", false);
            return r.nameScore();
        }, rounds, perRound);
        measure("directorCompare, preprocessed names, strategy", i -> {
            PreprocessedNameCompareData r = d.compare(preprocessed[i][0], preprocessed[i][1], "");
            return r.nameScore();
        }, rounds, perRound);
        // The binding's work on a flat-name compare without the service: the
        // callback stub takes the same Strings in (two flat names and one
        // more), and its upcall sends the same back to build the CompareData.
        long p = ScoringDirector.getCPtr(d);
        measure("binding alone: flat names in, CompareData out", i -> {
            Name a = PAIRS.get(i)[0];
            Name b = PAIRS.get(i)[1];
            CompareData r = (CompareData) scoringSWIGJNI.ScoringDirector_createCompareData(p, d, a.category(),
                    a.nameCulture(), a.surnameCulture(), a.givenNameCulture(), a.nameCultureSet(),
                    a.surnameCultureSet(), a.givenNameCultureSet(), a.fullName(), a.surname(), a.givenName(),
                    a.givenNameTaq(), a.surnameTaq(), a.originalSurname(), a.originalGivenName(), a.scriptType(),
                    b.category(), b.nameCulture(), b.surnameCulture(), b.givenNameCulture(), b.nameCultureSet(),
                    b.surnameCultureSet(), b.givenNameCultureSet(), b.fullName(), b.surname(), b.givenName(),
                    b.givenNameTaq(), b.surnameTaq(), b.originalSurname(), b.originalGivenName(), b.scriptType(),
                    90, 80, 70, true, "");
            return r.nameScore();
        }, rounds, perRound * 10);
        d.delete();
        if (sink < 0) System.out.println(sink);
    }
}
