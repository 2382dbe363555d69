package com.tarvel.zyl.pxs;

import java.lang.ref.Cleaner;

/**
 * Owner of one native director. The library reports every result through
 * the callbacks of this class; each returns null or does nothing here, so a
 * subclass overrides the ones whose results it wants (see
 * {@link DefaultScoringDirector}). The library calls only the callbacks that
 * the subclass overrides.
 *
 * <p>The native director lives until {@link #delete()} is called, or until
 * this object has been collected without it.
 */
public class ScoringDirector {
    private static final Cleaner CLEANER = Cleaner.create();

    // Holds the native address for the cleaner; never refers back to the
    // director, so the director can become unreachable.
    private static final class NativeDirector implements Runnable {
        private long cPtr;

        NativeDirector(long cPtr) { this.cPtr = cPtr; }

        synchronized long take() {
            long p = cPtr;
            cPtr = 0;
            return p;
        }

        @Override
        public void run() {
            long p = take();
            if (p != 0) {
                scoringSWIGJNI.delete_ScoringDirector(p);
            }
        }
    }

    private volatile long swigCPtr;
    private final NativeDirector nativeDirector;
    private final Cleaner.Cleanable cleanable;

    /** Creates the native director and connects it to this object, which owns it. */
    public ScoringDirector() {
        long p = scoringSWIGJNI.new_ScoringDirector();
        swigCPtr = p;
        nativeDirector = new NativeDirector(p);
        cleanable = CLEANER.register(this, nativeDirector);
        scoringSWIGJNI.ScoringDirector_director_connect(this, p, true, true);
    }

    /** Native address of the director's native half; 0 for null or after {@link #delete()}. */
    public static long getCPtr(ScoringDirector director) {
        return director == null ? 0 : director.swigCPtr;
    }

    /** Destroys the native director (and its service); later calls do nothing. */
    public synchronized void delete() {
        cleanable.clean();
        swigCPtr = 0;
    }

    /**
     * Called by the native destructor while it runs: the native half is going
     * away, so this object forgets its address (and never deletes it again).
     */
    public void swigDirectorDisconnect() {
        swigCPtr = 0;
        nativeDirector.take();
    }

    /** The native director keeps this object alive (strong reference) until it is deleted. */
    public void swigReleaseOwnership() {
        scoringSWIGJNI.ScoringDirector_change_ownership(this, swigCPtr, false);
    }

    /** The native director refers to this object weakly again. */
    public void swigTakeOwnership() {
        scoringSWIGJNI.ScoringDirector_change_ownership(this, swigCPtr, true);
    }

    // The callbacks. Lists and results are objects of the subclass's own
    // choosing: a factory's object comes back to each setter of the same call.

    public Object createQueryNameList(int count) {
        return null;
    }

    public void setQueryName(Object list, int index, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            int parseScore, boolean altParse, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType) {}

    public Object createDatalistNameList(int count) {
        return null;
    }

    public void setDatalistName(Object list, int index, String name) {}

    public Object createSearchStrategyNameList(int count) {
        return null;
    }

    public void setSearchStrategyName(Object list, int index, String name) {}

    public Object createCategorizeData(int category, String rule, int score) {
        return null;
    }

    public Object createSearchResults(int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String originalSurname, String originalGivenName,
            int scriptType, int matchCount) {
        return null;
    }

    public void setSearchMatch(Object results, int index, int category, int nameScore, int surnameScore,
            int givenNameScore, int nameCount, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId, String datalist) {}

    public Object createOriginalNamesList(int count) {
        return null;
    }

    public void setOriginalName(Object list, int index, int category, boolean altParse, boolean isReg,
            String fullName, String surname, String givenName, int surnameCulture, int givenNameCulture,
            String nameId) {}

    public Object createCompareData(int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1,
            long nameCultureSet1, long surnameCultureSet1, long givenNameCultureSet1, String fullName1,
            String surname1, String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, int nameScore, int surnameScore,
            int givenNameScore, boolean sameCategory, String log) {
        return null;
    }

    public Object createPreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore) {
        return null;
    }

    public Object createName(int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName, String surname,
            String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType) {
        return null;
    }
}
