package com.tarvel.zyl.pxs;

/**
 * The native methods of the onomix library and the static methods through
 * which the library hands results to a {@link ScoringDirector}.
 *
 * <p>Loading the class loads the library: the file named by the system
 * property {@code onomix.library} when it is set, otherwise
 * {@code libonomix.so} from {@code java.library.path}. Module initialisation
 * then looks up the static callback methods once; when it fails, its Java
 * error is left pending and the class does not load.
 */
public class scoringSWIGJNI {
    static {
        String path = System.getProperty("onomix.library");
        if (path != null && !path.isEmpty()) {
            System.load(path);
        } else {
            System.loadLibrary("onomix");
        }
        swig_module_init();
    }

    private scoringSWIGJNI() {}

    // Lifetime of the native director.
    public static native void swig_module_init();
    public static native long new_ScoringDirector();
    public static native void delete_ScoringDirector(long cPtr);
    public static native void ScoringDirector_director_connect(
            ScoringDirector self, long cPtr, boolean memOwn, boolean weakGlobal);
    public static native void ScoringDirector_change_ownership(ScoringDirector self, long cPtr, boolean take);

    // Initialisation: from a configuration file, or from three settings and
    // ten delimited strings (see ScoringDirector.initialize).
    public static native void ScoringDirector_initialize__SWIG_0(
            long cPtr, ScoringDirector self, String configurationPath);
    public static native void ScoringDirector_initialize__SWIG_1(long cPtr, ScoringDirector self, int maxThreads,
            boolean overrideFPU, double defaultAltScoreFactor, String s1, String s2, String s3, String s4,
            String s5, String s6, String s7, String s8, String s9, String s10);

    // Comparisons: two flat names under a strategy or three override
    // strings (the result is what createCompareData returned), two
    // preprocessed names likewise (createPreprocessedNameCompareData), and
    // the preprocessed form of a flat name as hexadecimal text.
    public static native Object ScoringDirector_directorCompare__SWIG_0(long cPtr, ScoringDirector self,
            int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1, long nameCultureSet1,
            long surnameCultureSet1, long givenNameCultureSet1, String fullName1, String surname1,
            String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, String strategy,
            boolean explain);
    public static native Object ScoringDirector_directorCompare__SWIG_1(long cPtr, ScoringDirector self,
            int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1, long nameCultureSet1,
            long surnameCultureSet1, long givenNameCultureSet1, String fullName1, String surname1,
            String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, String surnameOverrides,
            String givenNameOverrides, String organizationOverrides, boolean explain);
    public static native Object ScoringDirector_directorCompare__SWIG_2(
            long cPtr, ScoringDirector self, String name1, String name2, String strategy);
    public static native Object ScoringDirector_directorCompare__SWIG_3(long cPtr, ScoringDirector self,
            String name1, String name2, String surnameOverrides, String givenNameOverrides,
            String organizationOverrides);
    public static native String ScoringDirector_directorCreatePreprocessedName(long cPtr, ScoringDirector self,
            int category, int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet,
            long surnameCultureSet, long givenNameCultureSet, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType);

    // Searches: query id, the query as a flat name, datalist names joined by
    // "^", a strategy or three override strings, category set, maximum
    // results, threshold; the result is what createSearchResults returned.
    public static native Object ScoringDirector_directorSearch__SWIG_0(long cPtr, ScoringDirector self,
            int queryId, int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName,
            String surname, String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType, String datalists, String strategy, int categorySet,
            int maxResults, int threshold);
    public static native Object ScoringDirector_directorSearch__SWIG_1(long cPtr, ScoringDirector self,
            int queryId, int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName,
            String surname, String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType, String datalists, String surnameOverrides,
            String givenNameOverrides, String organizationOverrides, int categorySet, int maxResults,
            int threshold);

    // Analyses for searching (createQueryNameList's object) and name
    // creation (createName's object).
    public static native Object ScoringDirector_directorAnalyzeForSearch__SWIG_0(
            long cPtr, ScoringDirector self, String fullName, int threshold);
    public static native Object ScoringDirector_directorAnalyzeForSearch__SWIG_1(
            long cPtr, ScoringDirector self, int categorySet, String fullName, int threshold);
    public static native Object ScoringDirector_directorAnalyzeForSearch__SWIG_2(
            long cPtr, ScoringDirector self, String surname, String givenName, int threshold);
    public static native Object ScoringDirector_directorCreateName__SWIG_0(
            long cPtr, ScoringDirector self, String fullName);
    public static native Object ScoringDirector_directorCreateName__SWIG_1(
            long cPtr, ScoringDirector self, int categorySet, String fullName);
    public static native Object ScoringDirector_directorCreateName__SWIG_2(long cPtr, ScoringDirector self,
            String surname, String givenName, String givenNameTaq, String surnameTaq, int surnameCulture,
            int givenNameCulture);

    // Datalists and information.
    public static native int ScoringDirector_directorPreprocessedNameVersion();
    public static native String ScoringDirector_directorGetVersion(long cPtr, ScoringDirector self);
    public static native String ScoringDirector_directorGetCultureNameText(
            long cPtr, ScoringDirector self, int culture);
    public static native long ScoringDirector_directorGetDefinedCultureSet(long cPtr, ScoringDirector self);
    public static native Object ScoringDirector_directorGetDatalistNames(long cPtr, ScoringDirector self);
    public static native Object ScoringDirector_directorGetSearchStrategyNames(long cPtr, ScoringDirector self);
    public static native void ScoringDirector_directorAddName(long cPtr, ScoringDirector self, String datalist,
            int category, int nameCulture, int surnameCulture, int givenNameCulture, String fullName,
            String surname, String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType, String nameId, boolean altParse);
    public static native void ScoringDirector_directorUpdateName(long cPtr, ScoringDirector self,
            String datalist, String recordId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, String fullName, String surname, String givenName, String givenNameTaq,
            String surnameTaq, String originalSurname, String originalGivenName, int scriptType, String nameId,
            boolean altParse);
    public static native void ScoringDirector_directorDeleteName(
            long cPtr, ScoringDirector self, String datalist, String recordId);
    public static native Object ScoringDirector_directorDataFetch(
            long cPtr, ScoringDirector self, String datalist, String recordId);
    public static native Object ScoringDirector_directorCategorize(long cPtr, ScoringDirector self, String text);
    public static native int ScoringDirector_directorDateCompare(
            long cPtr, ScoringDirector self, String date1, String date2);
    public static native int ScoringDirector_directorDateDifference(
            long cPtr, ScoringDirector self, String date1, String date2);

    // Callback stubs: the first form calls the callback as the director's
    // class defines it (so an overriding Java class is reached); the explicit
    // form calls the base version, which returns null or does nothing.
    public static native Object ScoringDirector_createQueryNameList(long cPtr, ScoringDirector self, int count);
    public static native Object ScoringDirector_createQueryNameListSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, int count);

    public static native void ScoringDirector_setQueryName(long cPtr, ScoringDirector self, Object list, int index,
            int category, int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet,
            long surnameCultureSet, long givenNameCultureSet, int parseScore, boolean altParse, String fullName,
            String surname, String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType);
    public static native void ScoringDirector_setQueryNameSwigExplicitScoringDirector(long cPtr,
            ScoringDirector self, Object list, int index, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            int parseScore, boolean altParse, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType);

    public static native Object ScoringDirector_createDatalistNameList(long cPtr, ScoringDirector self, int count);
    public static native Object ScoringDirector_createDatalistNameListSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, int count);

    public static native void ScoringDirector_setDatalistName(
            long cPtr, ScoringDirector self, Object list, int index, String name);
    public static native void ScoringDirector_setDatalistNameSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, Object list, int index, String name);

    public static native Object ScoringDirector_createSearchStrategyNameList(
            long cPtr, ScoringDirector self, int count);
    public static native Object ScoringDirector_createSearchStrategyNameListSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, int count);

    public static native void ScoringDirector_setSearchStrategyName(
            long cPtr, ScoringDirector self, Object list, int index, String name);
    public static native void ScoringDirector_setSearchStrategyNameSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, Object list, int index, String name);

    public static native Object ScoringDirector_createCategorizeData(
            long cPtr, ScoringDirector self, int category, String rule, int score);
    public static native Object ScoringDirector_createCategorizeDataSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, int category, String rule, int score);

    public static native Object ScoringDirector_createSearchResults(long cPtr, ScoringDirector self, int queryId,
            int category, int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet,
            long surnameCultureSet, long givenNameCultureSet, String fullName, String surname, String givenName,
            String originalSurname, String originalGivenName, int scriptType, int matchCount);
    public static native Object ScoringDirector_createSearchResultsSwigExplicitScoringDirector(long cPtr,
            ScoringDirector self, int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String originalSurname, String originalGivenName,
            int scriptType, int matchCount);

    public static native void ScoringDirector_setSearchMatch(long cPtr, ScoringDirector self, Object results,
            int index, int category, int nameScore, int surnameScore, int givenNameScore, int nameCount,
            boolean altParse, boolean isReg, String fullName, String surname, String givenName, int surnameCulture,
            int givenNameCulture, String nameId, String datalist);
    public static native void ScoringDirector_setSearchMatchSwigExplicitScoringDirector(long cPtr,
            ScoringDirector self, Object results, int index, int category, int nameScore, int surnameScore,
            int givenNameScore, int nameCount, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId, String datalist);

    public static native Object ScoringDirector_createOriginalNamesList(long cPtr, ScoringDirector self, int count);
    public static native Object ScoringDirector_createOriginalNamesListSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, int count);

    public static native void ScoringDirector_setOriginalName(long cPtr, ScoringDirector self, Object list,
            int index, int category, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId);
    public static native void ScoringDirector_setOriginalNameSwigExplicitScoringDirector(long cPtr,
            ScoringDirector self, Object list, int index, int category, boolean altParse, boolean isReg,
            String fullName, String surname, String givenName, int surnameCulture, int givenNameCulture,
            String nameId);

    public static native Object ScoringDirector_createCompareData(long cPtr, ScoringDirector self,
            int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1, long nameCultureSet1,
            long surnameCultureSet1, long givenNameCultureSet1, String fullName1, String surname1,
            String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, int nameScore, int surnameScore,
            int givenNameScore, boolean sameCategory, String log);
    public static native Object ScoringDirector_createCompareDataSwigExplicitScoringDirector(long cPtr,
            ScoringDirector self, int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1,
            long nameCultureSet1, long surnameCultureSet1, long givenNameCultureSet1, String fullName1,
            String surname1, String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, int nameScore, int surnameScore,
            int givenNameScore, boolean sameCategory, String log);

    public static native Object ScoringDirector_createPreprocessedNameCompareData(
            long cPtr, ScoringDirector self, int nameScore, int surnameScore, int givenNameScore);
    public static native Object ScoringDirector_createPreprocessedNameCompareDataSwigExplicitScoringDirector(
            long cPtr, ScoringDirector self, int nameScore, int surnameScore, int givenNameScore);

    public static native Object ScoringDirector_createName(long cPtr, ScoringDirector self, int category,
            int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet, long surnameCultureSet,
            long givenNameCultureSet, String fullName, String surname, String givenName, String givenNameTaq,
            String surnameTaq, String originalSurname, String originalGivenName, int scriptType);
    public static native Object ScoringDirector_createNameSwigExplicitScoringDirector(long cPtr,
            ScoringDirector self, int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName, String surname,
            String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType);

    // Upcalls: the library calls these on the thread of the running native
    // method, and each passes the call on to the director.

    public static Object SwigDirector_ScoringDirector_createQueryNameList(ScoringDirector self, int count) {
        return self.createQueryNameList(count);
    }

    public static void SwigDirector_ScoringDirector_setQueryName(ScoringDirector self, Object list, int index,
            int category, int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet,
            long surnameCultureSet, long givenNameCultureSet, int parseScore, boolean altParse, String fullName,
            String surname, String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType) {
        self.setQueryName(list, index, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                surnameCultureSet, givenNameCultureSet, parseScore, altParse, fullName, surname, givenName,
                givenNameTaq, surnameTaq, originalSurname, originalGivenName, scriptType);
    }

    public static Object SwigDirector_ScoringDirector_createDatalistNameList(ScoringDirector self, int count) {
        return self.createDatalistNameList(count);
    }

    public static void SwigDirector_ScoringDirector_setDatalistName(
            ScoringDirector self, Object list, int index, String name) {
        self.setDatalistName(list, index, name);
    }

    public static Object SwigDirector_ScoringDirector_createSearchStrategyNameList(ScoringDirector self, int count) {
        return self.createSearchStrategyNameList(count);
    }

    public static void SwigDirector_ScoringDirector_setSearchStrategyName(
            ScoringDirector self, Object list, int index, String name) {
        self.setSearchStrategyName(list, index, name);
    }

    public static Object SwigDirector_ScoringDirector_createCategorizeData(
            ScoringDirector self, int category, String rule, int score) {
        return self.createCategorizeData(category, rule, score);
    }

    public static Object SwigDirector_ScoringDirector_createSearchResults(ScoringDirector self, int queryId,
            int category, int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet,
            long surnameCultureSet, long givenNameCultureSet, String fullName, String surname, String givenName,
            String originalSurname, String originalGivenName, int scriptType, int matchCount) {
        return self.createSearchResults(queryId, category, nameCulture, surnameCulture, givenNameCulture,
                nameCultureSet, surnameCultureSet, givenNameCultureSet, fullName, surname, givenName,
                originalSurname, originalGivenName, scriptType, matchCount);
    }

    public static void SwigDirector_ScoringDirector_setSearchMatch(ScoringDirector self, Object results, int index,
            int category, int nameScore, int surnameScore, int givenNameScore, int nameCount, boolean altParse,
            boolean isReg, String fullName, String surname, String givenName, int surnameCulture,
            int givenNameCulture, String nameId, String datalist) {
        self.setSearchMatch(results, index, category, nameScore, surnameScore, givenNameScore, nameCount, altParse,
                isReg, fullName, surname, givenName, surnameCulture, givenNameCulture, nameId, datalist);
    }

    public static Object SwigDirector_ScoringDirector_createOriginalNamesList(ScoringDirector self, int count) {
        return self.createOriginalNamesList(count);
    }

    public static void SwigDirector_ScoringDirector_setOriginalName(ScoringDirector self, Object list, int index,
            int category, boolean altParse, boolean isReg, String fullName, String surname, String givenName,
            int surnameCulture, int givenNameCulture, String nameId) {
        self.setOriginalName(list, index, category, altParse, isReg, fullName, surname, givenName, surnameCulture,
                givenNameCulture, nameId);
    }

    public static Object SwigDirector_ScoringDirector_createCompareData(ScoringDirector self, int category1,
            int nameCulture1, int surnameCulture1, int givenNameCulture1, long nameCultureSet1,
            long surnameCultureSet1, long givenNameCultureSet1, String fullName1, String surname1,
            String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, int nameScore, int surnameScore,
            int givenNameScore, boolean sameCategory, String log) {
        return self.createCompareData(category1, nameCulture1, surnameCulture1, givenNameCulture1, nameCultureSet1,
                surnameCultureSet1, givenNameCultureSet1, fullName1, surname1, givenName1, givenNameTaq1,
                surnameTaq1, originalSurname1, originalGivenName1, scriptType1, category2, nameCulture2,
                surnameCulture2, givenNameCulture2, nameCultureSet2, surnameCultureSet2, givenNameCultureSet2,
                fullName2, surname2, givenName2, givenNameTaq2, surnameTaq2, originalSurname2, originalGivenName2,
                scriptType2, nameScore, surnameScore, givenNameScore, sameCategory, log);
    }

    public static Object SwigDirector_ScoringDirector_createPreprocessedNameCompareData(
            ScoringDirector self, int nameScore, int surnameScore, int givenNameScore) {
        return self.createPreprocessedNameCompareData(nameScore, surnameScore, givenNameScore);
    }

    public static Object SwigDirector_ScoringDirector_createName(ScoringDirector self, int category,
            int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet, long surnameCultureSet,
            long givenNameCultureSet, String fullName, String surname, String givenName, String givenNameTaq,
            String surnameTaq, String originalSurname, String originalGivenName, int scriptType) {
        return self.createName(category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq,
                originalSurname, originalGivenName, scriptType);
    }
}
