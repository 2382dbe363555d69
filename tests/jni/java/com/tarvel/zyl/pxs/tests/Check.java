package com.tarvel.zyl.pxs.tests;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/** A small test runner: named cases, assertions, and the closing line "N passed, N failed". */
final class Check {
    interface Body {
        void run() throws Throwable;
    }

    private static int passed;
    private static final List<String> failures = new ArrayList<>();

    private Check() {}

    static void test(String name, Body body) {
        try {
            body.run();
            passed++;
            System.out.println("PASS " + name);
        } catch (Throwable t) {
            failures.add(name);
            System.out.println("FAIL " + name + ": " + t);
            t.printStackTrace(System.out);
        }
    }

    static void fail(String message) {
        throw new AssertionError(message);
    }

    static void eq(Object expected, Object actual, String what) {
        if (!Objects.deepEquals(expected, actual)) fail(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    static void isTrue(boolean condition, String what) {
        if (!condition) fail(what);
    }

    /** Runs body, which must throw exactly the given class with the given message. */
    static <T extends Throwable> T raises(Class<T> type, String message, Body body) {
        try {
            body.run();
        } catch (Throwable t) {
            if (t.getClass() != type) {
                AssertionError e = new AssertionError("expected " + type.getName() + " but got " + t);
                e.initCause(t);
                throw e;
            }
            if (message != null) eq(message, t.getMessage(), "message of " + type.getSimpleName());
            return type.cast(t);
        }
        fail("expected " + type.getName() + " \"" + message + "\", nothing was thrown");
        return null;
    }

    /** Prints the closing line; the exit status tells whether everything passed. */
    static void finish() {
        for (String f : failures) System.out.println("failed: " + f);
        System.out.println(passed + " passed, " + failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** Collects garbage until the condition holds; false when it never does. */
    static boolean collectUntil(java.util.function.BooleanSupplier condition) throws InterruptedException {
        for (int i = 0; i < 50; i++) {
            if (condition.getAsBoolean()) return true;
            System.gc();
            Thread.sleep(20);
        }
        return condition.getAsBoolean();
    }
}
