package com.tarvel.zyl.pxs.tests;

import com.tarvel.zyl.pxs.ScoringDirector;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

/**
 * Keeps only weak references to the Strings its setSearchMatch receives, so
 * a caller can tell whether anything else (a JNI local reference the native
 * side forgot to delete) still holds them.
 */
public class WeakStringsDirector extends ScoringDirector {
    private final List<WeakReference<String>> seen = new ArrayList<>();

    @Override
    public void setSearchMatch(Object results, int index, int category, int nameScore, int surnameScore,
            int givenNameScore, int nameCount, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId, String datalist) {
        seen.add(new WeakReference<>(nameId));
    }

    public int seenCount() {
        return seen.size();
    }

    /** Collects garbage, then counts the Strings still alive. */
    public int aliveAfterCollection() throws InterruptedException {
        int alive = 0;
        for (int round = 0; round < 5; round++) {
            System.gc();
            Thread.sleep(20);
            alive = 0;
            for (WeakReference<String> r : seen) {
                if (r.get() != null) alive++;
            }
            if (alive == 0) break;
        }
        return alive;
    }
}
