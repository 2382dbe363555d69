package com.tarvel.zyl.pxs.bench;

import com.tarvel.zyl.pxs.ScoringDirector;
import com.tarvel.zyl.pxs.scoringSWIGJNI;
import java.util.Arrays;

/**
 * Time of one callback stub round trip with a flat name (15 values): Java
 * calls the createName stub, the library converts the seven Strings, calls
 * the callback and, when the director's class overrides it, makes the upcall
 * that converts them back and reaches the Java method. Run by hand:
 * build/bin/bench_java_callbacks [rounds] [calls per round].
 */
public final class CallbackRoundTrip {
    private CallbackRoundTrip() {}

    /** Overrides createName with the cheapest possible answer. */
    static final class Overriding extends ScoringDirector {
        private final Object answer = new Object();

        @Override
        public Object createName(int category, int nameCulture, int surnameCulture, int givenNameCulture,
                long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName,
                String surname, String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
                String originalGivenName, int scriptType) {
            return answer;
        }
    }

    static long sink;

    static void calls(long p, ScoringDirector d, int n) {
        for (int i = 0; i < n; i++) {
            Object o = scoringSWIGJNI.ScoringDirector_createName(p, d, 1, 1, 1, 1, 0x2L, 0x2L, 0x2L,
                    "JOHN WILLIAM SMITH", "SMITH", "JOHN WILLIAM", "DR", "JR", "\u53f2\u5bc6\u65af", "\u7ea6\u7ff0",
                    1);
            if (o != null) sink++;
        }
    }

    static void measure(String label, ScoringDirector d, int rounds, int perRound) {
        long p = ScoringDirector.getCPtr(d);
        calls(p, d, 200_000);  // warm-up: compiled code, steady heap
        double[] ns = new double[rounds];
        for (int r = 0; r < rounds; r++) {
            long t0 = System.nanoTime();
            calls(p, d, perRound);
            ns[r] = (System.nanoTime() - t0) / (double) perRound;
        }
        Arrays.sort(ns);
        System.out.printf("%-32s median %8.1f ns   min %8.1f ns   max %8.1f ns   (%d x %d calls)%n", label,
                ns[rounds / 2], ns[0], ns[rounds - 1], rounds, perRound);
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 9;
        int perRound = args.length > 1 ? Integer.parseInt(args[1]) : 500_000;
        ScoringDirector plain = new ScoringDirector();
        Overriding overriding = new Overriding();
        measure("createName, not overridden", plain, rounds, perRound);
        measure("createName, overridden", overriding, rounds, perRound);
        plain.delete();
        overriding.delete();
        if (sink < 0) System.out.println(sink);
    }
}
