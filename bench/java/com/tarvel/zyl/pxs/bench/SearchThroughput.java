package com.tarvel.zyl.pxs.bench;

import com.tarvel.zyl.pxs.DefaultScoringDirector;
import com.tarvel.zyl.pxs.Name;
import com.tarvel.zyl.pxs.ScoringDirector;
import com.tarvel.zyl.pxs.SearchResults;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Searches per second through the binding and the cost of the result
 * upcalls per match: an embedded datalist of 100 names that all match the
 * query "JOHN SMITH" (the list of bench/bench_binding_search.cpp) searched
 * under override strings, no cut, threshold 0, on the calling thread
 *   - through a DefaultScoringDirector, which builds a SearchResults of 100
 *     SearchMatch;
 *   - through a director that overrides no callback (the search and the
 *     crossing, no upcall);
 * the difference over 100 is the upcall cost of one match. Run from the
 * repository root by build/bin/bench_java_search [rounds] [searches per
 * round]; the native Scoring::search of the same list is
 * build/bin/bench_binding_search.
 */
public final class SearchThroughput {
    private SearchThroughput() {}

    static final int MATCHES = 100;
    static final String[] SURNAMES = {"SMITH", "SMYTH", "SMITHE", "SMIT"};
    static final String[] GIVEN_NAMES = {"JOHN", "JON", "JOHNNY", "JOHAN", "JOHN PAUL"};

    static String listRows() {
        StringBuilder rows = new StringBuilder();
        for (int i = 0; i < MATCHES; i++) {
            rows.append(i + 1).append(",P,").append(SURNAMES[i % 4]).append(',').append(GIVEN_NAMES[(i / 4) % 5])
                    .append(",1,1\n");
        }
        return rows.toString();
    }

    static void initialize(ScoringDirector d, Path list) {
        d.initialize(0, true, 0.97, "", "data/sample/compparms_defaults.ini", "", "", "",
                "bench$0$$1$1$0$0$???????$$" + list + "|0", "", "???????", "", "");
    }

    interface Search {
        int run();
    }

    static long sink;
    static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

    /** Median wall and CPU time of one search, in microseconds. */
    static double[] measure(String label, Search s, int rounds, int perRound) {
        for (int i = 0; i < 2_000; i++) sink += s.run();  // warm-up
        double[] us = new double[rounds];
        double[] cpu = new double[rounds];
        for (int r = 0; r < rounds; r++) {
            long c0 = THREADS.getCurrentThreadCpuTime();
            long t0 = System.nanoTime();
            for (int i = 0; i < perRound; i++) sink += s.run();
            us[r] = (System.nanoTime() - t0) / 1000.0 / perRound;
            cpu[r] = (THREADS.getCurrentThreadCpuTime() - c0) / 1000.0 / perRound;
        }
        Arrays.sort(us);
        Arrays.sort(cpu);
        System.out.printf("%-46s %8.0f searches/s   median %8.2f us (CPU %8.2f us)   min %8.2f us%n", label,
                1e6 / us[rounds / 2], us[rounds / 2], cpu[rounds / 2], us[0]);
        return new double[] {us[rounds / 2], cpu[rounds / 2]};
    }

    public static void main(String[] args) throws Exception {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 9;
        int perRound = args.length > 1 ? Integer.parseInt(args[1]) : 5_000;
        Path dir = Files.createTempDirectory("onomix_bench_search");
        Path list = dir.resolve("matches.csv");
        Files.writeString(list, listRows());
        DefaultScoringDirector d = new DefaultScoringDirector();
        ScoringDirector plain = new ScoringDirector();
        try {
            initialize(d, list);
            initialize(plain, list);
            Name query = new Name(Name.PERSONAL, -1, 1, 1, 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0);
            int found = d.search(-1, query, "bench", "", "", "", 3, 0, 0).matches().size();
            if (found != MATCHES) throw new IllegalStateException(found + " matches, not " + MATCHES);
            double[] full = measure("directorSearch, 100 matches to SearchResults", () -> {
                SearchResults r = d.search(-1, query, "bench", "", "", "", 3, 0, 0);
                return r.matches().size();
            }, rounds, perRound);
            double[] bare = measure("directorSearch, no callback", () -> {
                Object r = plain.directorSearch(-1, query.category(), query.nameCulture(), query.surnameCulture(),
                        query.givenNameCulture(), 0, 0, 0, "", "SMITH", "JOHN", "", "", "", "", 0, "bench", "", "",
                        "", 3, 0, 0);
                return r == null ? 0 : 1;
            }, rounds, perRound);
            System.out.printf("result upcalls per match: %.3f us (CPU %.3f us)%n", (full[0] - bare[0]) / MATCHES,
                    (full[1] - bare[1]) / MATCHES);
        } finally {
            d.delete();
            plain.delete();
            Files.delete(list);
            Files.delete(dir);
        }
    }
}
