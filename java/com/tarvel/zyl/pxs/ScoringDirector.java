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

    // ---- initialisation

    /**
     * Builds the service from the configuration file at the path (the paths
     * it names are taken from the working directory) and puts it in place.
     * An earlier service goes once the calls still using it have returned;
     * a failure (RuntimeException "QLMWnnnE: ...") keeps it.
     */
    public void initialize(String configurationPath) {
        scoringSWIGJNI.ScoringDirector_initialize__SWIG_0(swigCPtr, this, configurationPath);
    }

    /**
     * Builds the service from three settings and ten strings that describe
     * the whole configuration, without any configuration file; otherwise as
     * {@link #initialize(String)}. Lists are separated by "^"; numbers are
     * decimal.
     *
     * @param sievraRules the name filter's rule files (empty: no filter)
     * @param compParmsDefaults the comparison-parameter defaults file (empty: none)
     * @param modules transliteration module files
     * @param customTokens items TOKEN=TYPE, TYPE one of GIVENNAME, SURNAME, INITIAL, TITLE,
     *     PREFIX, SUFFIX, QUALIFIER, CONJUNCTION
     * @param dateRules items RULE=SCORE, RULE one of the date rules EEE to IEE
     * @param datalists records of 10 fields separated by "$": name, type (0 embedded, 1 or 2
     *     name servers, -1 decided by the next fields), comparison-parameter defaults file,
     *     compressed bit signatures, include TAQs, organisations to persons, multi-line list
     *     files (flags 0 or 1; these five fields for type 0 only), comparison files as below
     *     (type 0 only), servers HOST|PORT|ADD separated by "*", list files FILE|ADD
     *     separated by "*"
     * @param strategies records of 12 fields separated by "$": name, minimum score, maximum
     *     replies, search option (0 to 3), include TAQs (0 or 1), alternative-score factor,
     *     surname, given-name and organisation cultures, then surname, given-name and
     *     organisation overrides, each items KEY=VALUE separated by ";"
     * @param comparisonFiles eight sections separated by "?": TAQ, ONTERM, SNV, GNV and ONV
     *     files, PNREG and ONREG items CULTURE=FILE, NativeVar items SCRIPT=FILE (SCRIPT
     *     CHINESESCRIPT), items separated by "*"; seven "?" when there are none
     * @param cultureNames items CULTURE=TEXT, the culture by its name (Arabic, Custom1, ...)
     * @param customCultures custom-culture files
     */
    public void initialize(int maxThreads, boolean overrideFPU, double defaultAltScoreFactor, String sievraRules,
            String compParmsDefaults, String modules, String customTokens, String dateRules, String datalists,
            String strategies, String comparisonFiles, String cultureNames, String customCultures) {
        scoringSWIGJNI.ScoringDirector_initialize__SWIG_1(swigCPtr, this, maxThreads, overrideFPU,
                defaultAltScoreFactor, sievraRules, compParmsDefaults, modules, customTokens, dateRules, datalists,
                strategies, comparisonFiles, cultureNames, customCultures);
    }

    // ---- comparisons (each fails with RuntimeException "QLMW031E: director
    // not initialised" before an initialisation has succeeded)

    /**
     * Compares two flat names under a configured strategy ("": the default
     * one); returns what {@link #createCompareData} returned.
     */
    public Object directorCompare(int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1,
            long nameCultureSet1, long surnameCultureSet1, long givenNameCultureSet1, String fullName1,
            String surname1, String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, String strategy, boolean explain) {
        return scoringSWIGJNI.ScoringDirector_directorCompare__SWIG_0(swigCPtr, this, category1, nameCulture1,
                surnameCulture1, givenNameCulture1, nameCultureSet1, surnameCultureSet1, givenNameCultureSet1,
                fullName1, surname1, givenName1, givenNameTaq1, surnameTaq1, originalSurname1, originalGivenName1,
                scriptType1, category2, nameCulture2, surnameCulture2, givenNameCulture2, nameCultureSet2,
                surnameCultureSet2, givenNameCultureSet2, fullName2, surname2, givenName2, givenNameTaq2,
                surnameTaq2, originalSurname2, originalGivenName2, scriptType2, strategy, explain);
    }

    /**
     * Compares two flat names under comparison-parameter overrides: items
     * KEY=VALUE separated by "^" for surnames, given names and
     * organisations (malformed items are ignored).
     */
    public Object directorCompare(int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1,
            long nameCultureSet1, long surnameCultureSet1, long givenNameCultureSet1, String fullName1,
            String surname1, String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, String surnameOverrides,
            String givenNameOverrides, String organizationOverrides, boolean explain) {
        return scoringSWIGJNI.ScoringDirector_directorCompare__SWIG_1(swigCPtr, this, category1, nameCulture1,
                surnameCulture1, givenNameCulture1, nameCultureSet1, surnameCultureSet1, givenNameCultureSet1,
                fullName1, surname1, givenName1, givenNameTaq1, surnameTaq1, originalSurname1, originalGivenName1,
                scriptType1, category2, nameCulture2, surnameCulture2, givenNameCulture2, nameCultureSet2,
                surnameCultureSet2, givenNameCultureSet2, fullName2, surname2, givenName2, givenNameTaq2,
                surnameTaq2, originalSurname2, originalGivenName2, scriptType2, surnameOverrides,
                givenNameOverrides, organizationOverrides, explain);
    }

    /**
     * Compares two preprocessed names, one character per byte (see
     * {@link #preprocessedName}), under a configured strategy; returns what
     * {@link #createPreprocessedNameCompareData} returned.
     */
    public Object directorCompare(String name1, String name2, String strategy) {
        return scoringSWIGJNI.ScoringDirector_directorCompare__SWIG_2(swigCPtr, this, name1, name2, strategy);
    }

    /** Compares two preprocessed names under overrides given as for flat names. */
    public Object directorCompare(String name1, String name2, String surnameOverrides, String givenNameOverrides,
            String organizationOverrides) {
        return scoringSWIGJNI.ScoringDirector_directorCompare__SWIG_3(swigCPtr, this, name1, name2,
                surnameOverrides, givenNameOverrides, organizationOverrides);
    }

    /** The preprocessed form of a flat name, as lower-case hexadecimal text (two digits a byte). */
    public String directorCreatePreprocessedName(int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String givenNameTaq, String surnameTaq,
            String originalSurname, String originalGivenName, int scriptType) {
        return scoringSWIGJNI.ScoringDirector_directorCreatePreprocessedName(swigCPtr, this, category, nameCulture,
                surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet, givenNameCultureSet, fullName,
                surname, givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName, scriptType);
    }

    /**
     * The String the preprocessed-name compares take for the hexadecimal
     * text of {@link #directorCreatePreprocessedName}: one character (0 to
     * 255) per pair of digits.
     *
     * @throws IllegalArgumentException when the text is not pairs of hexadecimal digits
     */
    public static String preprocessedName(String hex) {
        if (hex.length() % 2 != 0) throw new IllegalArgumentException("odd number of hexadecimal digits");
        char[] bytes = new char[hex.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            int high = Character.digit(hex.charAt(2 * i), 16);
            int low = Character.digit(hex.charAt(2 * i + 1), 16);
            if (high < 0 || low < 0) throw new IllegalArgumentException("not a hexadecimal digit at " + 2 * i);
            bytes[i] = (char) (high << 4 | low);
        }
        return new String(bytes);
    }

    // ---- searches, analyses and names (before an initialisation each fails
    // as the compares do)

    /**
     * Searches datalists for a flat name under a configured strategy ("":
     * the default one). Datalist names are joined by "^" (an empty text
     * searches none); query id -1 takes the next id of the process; the
     * category set (its two low bits; 0: the strategy's) says which names
     * are searched. Returns what {@link #createSearchResults} returned, the
     * matches reported to {@link #setSearchMatch} best first.
     */
    public Object directorSearch(int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String givenNameTaq, String surnameTaq,
            String originalSurname, String originalGivenName, int scriptType, String datalists, String strategy,
            int categorySet, int maxResults, int threshold) {
        return scoringSWIGJNI.ScoringDirector_directorSearch__SWIG_0(swigCPtr, this, queryId, category,
                nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
                givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname,
                originalGivenName, scriptType, datalists, strategy, categorySet, maxResults, threshold);
    }

    /** The same search under override strings given as for the compares (category set 0: both categories). */
    public Object directorSearch(int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String givenNameTaq, String surnameTaq,
            String originalSurname, String originalGivenName, int scriptType, String datalists,
            String surnameOverrides, String givenNameOverrides, String organizationOverrides, int categorySet,
            int maxResults, int threshold) {
        return scoringSWIGJNI.ScoringDirector_directorSearch__SWIG_1(swigCPtr, this, queryId, category,
                nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
                givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname,
                originalGivenName, scriptType, datalists, surnameOverrides, givenNameOverrides,
                organizationOverrides, categorySet, maxResults, threshold);
    }

    /** Every plausible reading of a text (parse threshold 0 to 100), through {@link #createQueryNameList}. */
    public Object directorAnalyzeForSearch(String fullName, int threshold) {
        return scoringSWIGJNI.ScoringDirector_directorAnalyzeForSearch__SWIG_0(swigCPtr, this, fullName, threshold);
    }

    /** The readings of a text of known category (its two low bits). */
    public Object directorAnalyzeForSearch(int categorySet, String fullName, int threshold) {
        return scoringSWIGJNI.ScoringDirector_directorAnalyzeForSearch__SWIG_1(swigCPtr, this, categorySet, fullName,
                threshold);
    }

    /** The readings of a surname and a given name. */
    public Object directorAnalyzeForSearch(String surname, String givenName, int threshold) {
        return scoringSWIGJNI.ScoringDirector_directorAnalyzeForSearch__SWIG_2(swigCPtr, this, surname, givenName,
                threshold);
    }

    /** A name made of raw text, through {@link #createName}. */
    public Object directorCreateName(String fullName) {
        return scoringSWIGJNI.ScoringDirector_directorCreateName__SWIG_0(swigCPtr, this, fullName);
    }

    /** A name of known category (its two low bits) made of raw text. */
    public Object directorCreateName(int categorySet, String fullName) {
        return scoringSWIGJNI.ScoringDirector_directorCreateName__SWIG_1(swigCPtr, this, categorySet, fullName);
    }

    /** A person's name made of its parts (cultures -1: decided by the service). */
    public Object directorCreateName(String surname, String givenName, String givenNameTaq, String surnameTaq,
            int surnameCulture, int givenNameCulture) {
        return scoringSWIGJNI.ScoringDirector_directorCreateName__SWIG_2(swigCPtr, this, surname, givenName,
                givenNameTaq, surnameTaq, surnameCulture, givenNameCulture);
    }

    // ---- datalists and information

    /** The format version of preprocessed names; needs no initialisation. */
    public static int directorPreprocessedNameVersion() {
        return scoringSWIGJNI.ScoringDirector_directorPreprocessedNameVersion();
    }

    public String directorGetVersion() {
        return scoringSWIGJNI.ScoringDirector_directorGetVersion(swigCPtr, this);
    }

    /** The display text of a culture (configured culture names first). */
    public String directorGetCultureNameText(int culture) {
        return scoringSWIGJNI.ScoringDirector_directorGetCultureNameText(swigCPtr, this, culture);
    }

    /** The cultures the service knows, bit n for culture n. */
    public long directorGetDefinedCultureSet() {
        return scoringSWIGJNI.ScoringDirector_directorGetDefinedCultureSet(swigCPtr, this);
    }

    /** The configured datalists, through {@link #createDatalistNameList}. */
    public Object directorGetDatalistNames() {
        return scoringSWIGJNI.ScoringDirector_directorGetDatalistNames(swigCPtr, this);
    }

    /** The configured strategies, through {@link #createSearchStrategyNameList}. */
    public Object directorGetSearchStrategyNames() {
        return scoringSWIGJNI.ScoringDirector_directorGetSearchStrategyNames(swigCPtr, this);
    }

    /**
     * Adds a name under an id to a datalist (embedded: in memory; served: to
     * the first server taking additions). The category keeps its two low bits.
     */
    public void directorAddName(String datalist, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, String fullName, String surname, String givenName, String givenNameTaq,
            String surnameTaq, String originalSurname, String originalGivenName, int scriptType, String nameId,
            boolean altParse) {
        scoringSWIGJNI.ScoringDirector_directorAddName(swigCPtr, this, datalist, category, nameCulture,
                surnameCulture, givenNameCulture, fullName, surname, givenName, givenNameTaq, surnameTaq,
                originalSurname, originalGivenName, scriptType, nameId, altParse);
    }

    /** Replaces the names stored under the record id by this one under the new id. */
    public void directorUpdateName(String datalist, String recordId, int category, int nameCulture,
            int surnameCulture, int givenNameCulture, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType, String nameId, boolean altParse) {
        scoringSWIGJNI.ScoringDirector_directorUpdateName(swigCPtr, this, datalist, recordId, category, nameCulture,
                surnameCulture, givenNameCulture, fullName, surname, givenName, givenNameTaq, surnameTaq,
                originalSurname, originalGivenName, scriptType, nameId, altParse);
    }

    /** Deletes the names stored under the record id. */
    public void directorDeleteName(String datalist, String recordId) {
        scoringSWIGJNI.ScoringDirector_directorDeleteName(swigCPtr, this, datalist, recordId);
    }

    /**
     * The names stored under the record id in a name-server datalist of type
     * 2, through {@link #createOriginalNamesList}.
     */
    public Object directorDataFetch(String datalist, String recordId) {
        return scoringSWIGJNI.ScoringDirector_directorDataFetch(swigCPtr, this, datalist, recordId);
    }

    /** The category of a text by the name filter, through {@link #createCategorizeData}. */
    public Object directorCategorize(String text) {
        return scoringSWIGJNI.ScoringDirector_directorCategorize(swigCPtr, this, text);
    }

    /** The score (0 to 100) of two dates under the date rules. */
    public int directorDateCompare(String date1, String date2) {
        return scoringSWIGJNI.ScoringDirector_directorDateCompare(swigCPtr, this, date1, date2);
    }

    /** The days between two dates. */
    public int directorDateDifference(String date1, String date2) {
        return scoringSWIGJNI.ScoringDirector_directorDateDifference(swigCPtr, this, date1, date2);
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
