package com.tarvel.zyl.pxs.bench;

import com.tarvel.zyl.pxs.CompareData;
import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.SearchResults;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Soak of the binding: does the process keep memory for every
 * re-initialisation of a director, or for every call? Prints the resident
 * size of the process (VmRSS of /proc/self/status) and its growth; not a
 * timing. Run from the repository root by
 * build/bin/bench_java_soak [initialisations] [calls] [calls per initialisation],
 * which starts the VM with -Xcheck:jni and a Java heap of fixed size, touched
 * in full at start-up, so that the resident size moves with native memory
 * only.
 *
 * 1. A DefaultScoringDirector initialised from data/sample/onomix.cfg once
 *    (not counted), then initialised again `initialisations` times (default
 *    100), as an application does on every configuration change: each time
 *    the new service is built and the old one destroyed. Each serves `calls
 *    per initialisation` (default 0) mixed calls before the next.
 * 2. A new director, 200,000 mixed calls to warm up (the VM compiles the
 *    Java side during the first hundred thousand calls or so, and the scratch
 *    memory of its compiler stays in the resident size), then `calls`
 *    (default 1,000,000): createName of a full text, compare of two persons
 *    and search of the sample datalist in turn, with the growth every 100,000
 *    calls and over the first 400,000.
 *
 * Goals as for the native bench/bench_soak.cpp: 100 initialisations grow the
 * resident size by at most 1 MB, and 400,000 calls after them by at most
 * 100 kB.
 */
public final class ReinitSoak {
    private ReinitSoak() {}

    static final String CONFIG = "data/sample/onomix.cfg";
    static final int WARM_UP = 200_000;
    static final int REPORT = 100_000;
    static final int GOAL_CALLS = 400_000;

    static long sink;

    record Person(String surname, String givenName, int culture) {}

    static final List<String> FULL_NAMES = new ArrayList<>();
    static final List<Person> PERSONS = new ArrayList<>();

    // The sample datalist's own names: persons as "GIVEN SURNAME" texts and
    // as parts, organisations as texts.
    static void readNames() throws IOException {
        for (String line : Files.readAllLines(Path.of("data/sample/names_list.csv"))) {
            String[] f = line.split(",");
            if (f.length >= 6 && f[1].equals("P")) {
                FULL_NAMES.add(f[3] + " " + f[2]);
                PERSONS.add(new Person(f[2], f[3], Integer.parseInt(f[4])));
            } else if (f.length >= 3) {
                FULL_NAMES.add(f[2].replace("\"", ""));
            }
        }
    }

    // A near spelling: two letters of the surname swapped.
    static String typo(String s) {
        if (s.length() < 4) return s;
        char[] c = s.toCharArray();
        int m = c.length / 2;
        char t = c[m];
        c[m] = c[m + 1];
        c[m + 1] = t;
        return new String(c);
    }

    static Name person(DefaultScoringDirector d, Person p, String surname, int culture) {
        return d.createName(surname, p.givenName(), "", "", culture, culture);
    }

    static void call(DefaultScoringDirector d, long i) {
        int k = (int) (i / 3);
        switch ((int) (i % 3)) {
            case 0 -> sink += d.createName(FULL_NAMES.get(k % FULL_NAMES.size())).surname().length();
            case 1 -> {
                Person a = PERSONS.get(k % PERSONS.size());
                Person b = PERSONS.get((k * 7 + 1) % PERSONS.size());
                Name x = person(d, a, a.surname(), a.culture());
                Name y = k % 2 == 0 ? person(d, a, typo(a.surname()), a.culture())
                        : person(d, b, b.surname(), b.culture());
                CompareData r = d.compare(x, y, "", false);
                sink += r.nameScore();
            }
            default -> {
                Person p = PERSONS.get((k * 13) % PERSONS.size());
                Name q = person(d, p, k % 2 == 0 ? p.surname() : typo(p.surname()), -1);
                SearchResults found = d.search(-1, q, "sample", "", 0, 10, -1);
                sink += found.matches().size();
            }
        }
    }

    static long resident() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status")))
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", "")) * 1024;
        return 0;
    }

    static double kB(long after, long before) {
        return (after - before) / 1024.0;
    }

    static double mB(long bytes) {
        return bytes / (1024.0 * 1024.0);
    }

    public static void main(String[] args) throws IOException {
        int initialisations = args.length > 0 ? Integer.parseInt(args[0]) : 100;
        long calls = args.length > 1 ? Long.parseLong(args[1]) : 1_000_000;
        int callsPer = args.length > 2 ? Integer.parseInt(args[2]) : 0;
        readNames();
        System.out.printf("java soak: %d initialisations (%d calls each), then %d mixed calls%n", initialisations,
                callsPer, calls);
        if (initialisations > 0) {
            // What the first service leaves once its director is gone.
            DefaultScoringDirector first = new DefaultScoringDirector();
            first.initialize(CONFIG);
            for (int i = 0; i < callsPer; i++) call(first, i);
            first.delete();
            long empty = resident();
            DefaultScoringDirector d = new DefaultScoringDirector();
            d.initialize(CONFIG);
            for (int i = 0; i < callsPer; i++) call(d, i);
            long live = resident();
            System.out.printf("resident after the first director has gone %8.1f MB, with a director %8.1f MB%n",
                    mB(empty), mB(live));
            for (int n = 1; n <= initialisations; n++) {
                d.initialize(CONFIG);
                for (int i = 0; i < callsPer; i++) call(d, (long) n * callsPer + i);
                if (n % 25 == 0 || n == initialisations)
                    System.out.printf("  after %5d more: resident with the director %8.1f MB, growth %9.1f kB%n", n,
                            mB(resident()), kB(resident(), live));
            }
            long liveAfter = resident();
            d.delete();
            long emptyAfter = resident();
            System.out.printf("initialisations: growth with the director %9.1f kB (where its service lies in the "
                    + "heap)%n", kB(liveAfter, live));
            System.out.printf("initialisations: growth once it has gone %9.1f kB in all, %7.2f kB each (goal: 1024 "
                    + "kB in all for 100)%n", kB(emptyAfter, empty), kB(emptyAfter, empty) / initialisations);
        }
        DefaultScoringDirector d = new DefaultScoringDirector();
        d.initialize(CONFIG);
        for (int i = 0; i < WARM_UP; i++) call(d, i);
        long base = resident();
        long atGoal = 0;
        System.out.printf("calls: resident after %d warm-up calls %8.1f MB%n", WARM_UP, mB(base));
        for (long i = 1; i <= calls; i++) {
            call(d, WARM_UP + i);
            if (i == GOAL_CALLS) atGoal = resident();
            if (i % REPORT == 0 || i == calls)
                System.out.printf("  after %8d calls: resident %8.1f MB, growth %9.1f kB%n", i, mB(resident()),
                        kB(resident(), base));
        }
        long end = resident();
        if (atGoal != 0)
            System.out.printf("calls: growth over %d calls %9.1f kB (goal: 100 kB)%n", GOAL_CALLS, kB(atGoal, base));
        System.out.printf("calls: growth over %d calls %9.1f kB%n", calls, kB(end, base));
        d.delete();
        if (sink == 42) System.out.println();
    }
}
