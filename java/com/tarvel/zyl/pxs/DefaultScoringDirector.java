package com.tarvel.zyl.pxs;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A director that builds the value classes of this package: lists are
 * {@code List}s of {@link QueryName}, {@code String} or {@link OriginalName},
 * search results a {@link SearchResults}, single results a {@link Name},
 * {@link CompareData}, {@link PreprocessedNameCompareData} or
 * {@link CategorizeData}; and compares, searches and maintains datalists
 * with {@link Name}s. Its setters ignore a null list (a subclass's factory
 * may return one).
 *
 * <pre>
 * DefaultScoringDirector d = new DefaultScoringDirector();
 * d.initialize("data/sample/onomix.cfg");
 * CompareData r = d.compare(Name.person("SMITH", "JOHN"), Name.person("SMYTH", "JON"), "", false);
 * System.out.println(r.nameScore() + " " + r.surnameScore() + " " + r.givenNameScore());
 * d.delete();
 * </pre>
 */
public class DefaultScoringDirector extends ScoringDirector {
    /** Two names under a configured strategy ("": the default one); the log when explain is set. */
    public CompareData compare(Name name1, Name name2, String strategy, boolean explain) {
        return (CompareData) directorCompare(name1.category(), name1.nameCulture(), name1.surnameCulture(),
                name1.givenNameCulture(), name1.nameCultureSet(), name1.surnameCultureSet(),
                name1.givenNameCultureSet(), name1.fullName(), name1.surname(), name1.givenName(),
                name1.givenNameTaq(), name1.surnameTaq(), name1.originalSurname(), name1.originalGivenName(),
                name1.scriptType(), name2.category(), name2.nameCulture(), name2.surnameCulture(),
                name2.givenNameCulture(), name2.nameCultureSet(), name2.surnameCultureSet(),
                name2.givenNameCultureSet(), name2.fullName(), name2.surname(), name2.givenName(),
                name2.givenNameTaq(), name2.surnameTaq(), name2.originalSurname(), name2.originalGivenName(),
                name2.scriptType(), strategy, explain);
    }

    /** Two names under overrides: items KEY=VALUE separated by "^", for surnames, given names, organisations. */
    public CompareData compare(Name name1, Name name2, String surnameOverrides, String givenNameOverrides,
            String organizationOverrides, boolean explain) {
        return (CompareData) directorCompare(name1.category(), name1.nameCulture(), name1.surnameCulture(),
                name1.givenNameCulture(), name1.nameCultureSet(), name1.surnameCultureSet(),
                name1.givenNameCultureSet(), name1.fullName(), name1.surname(), name1.givenName(),
                name1.givenNameTaq(), name1.surnameTaq(), name1.originalSurname(), name1.originalGivenName(),
                name1.scriptType(), name2.category(), name2.nameCulture(), name2.surnameCulture(),
                name2.givenNameCulture(), name2.nameCultureSet(), name2.surnameCultureSet(),
                name2.givenNameCultureSet(), name2.fullName(), name2.surname(), name2.givenName(),
                name2.givenNameTaq(), name2.surnameTaq(), name2.originalSurname(), name2.originalGivenName(),
                name2.scriptType(), surnameOverrides, givenNameOverrides, organizationOverrides, explain);
    }

    /** Two preprocessed names (one character per byte, see {@link #preprocessedName}) under a strategy. */
    public PreprocessedNameCompareData compare(String name1, String name2, String strategy) {
        return (PreprocessedNameCompareData) directorCompare(name1, name2, strategy);
    }

    /** Two preprocessed names under overrides. */
    public PreprocessedNameCompareData compare(String name1, String name2, String surnameOverrides,
            String givenNameOverrides, String organizationOverrides) {
        return (PreprocessedNameCompareData) directorCompare(name1, name2, surnameOverrides, givenNameOverrides,
                organizationOverrides);
    }

    /** The preprocessed form of a name, ready for the preprocessed-name compares (not hexadecimal). */
    public String createPreprocessedName(Name name) {
        return preprocessedName(directorCreatePreprocessedName(name.category(), name.nameCulture(),
                name.surnameCulture(), name.givenNameCulture(), name.nameCultureSet(), name.surnameCultureSet(),
                name.givenNameCultureSet(), name.fullName(), name.surname(), name.givenName(), name.givenNameTaq(),
                name.surnameTaq(), name.originalSurname(), name.originalGivenName(), name.scriptType()));
    }

    /**
     * Searches datalists (names joined by "^") for a name under a configured
     * strategy ("": the default one); query id -1 takes the next id, category
     * set 0 the strategy's, a maximum of 0 the strategy's, a threshold of -1
     * the strategy's minimum score.
     */
    public SearchResults search(int queryId, Name query, String datalists, String strategy, int categorySet,
            int maxResults, int threshold) {
        return (SearchResults) directorSearch(queryId, query.category(), query.nameCulture(),
                query.surnameCulture(), query.givenNameCulture(), query.nameCultureSet(), query.surnameCultureSet(),
                query.givenNameCultureSet(), query.fullName(), query.surname(), query.givenName(),
                query.givenNameTaq(), query.surnameTaq(), query.originalSurname(), query.originalGivenName(),
                query.scriptType(), datalists, strategy, categorySet, maxResults, threshold);
    }

    /** The same search under overrides: items KEY=VALUE separated by "^" (category set 0: both categories). */
    public SearchResults search(int queryId, Name query, String datalists, String surnameOverrides,
            String givenNameOverrides, String organizationOverrides, int categorySet, int maxResults,
            int threshold) {
        return (SearchResults) directorSearch(queryId, query.category(), query.nameCulture(),
                query.surnameCulture(), query.givenNameCulture(), query.nameCultureSet(), query.surnameCultureSet(),
                query.givenNameCultureSet(), query.fullName(), query.surname(), query.givenName(),
                query.givenNameTaq(), query.surnameTaq(), query.originalSurname(), query.originalGivenName(),
                query.scriptType(), datalists, surnameOverrides, givenNameOverrides, organizationOverrides,
                categorySet, maxResults, threshold);
    }

    /** Every plausible reading of a text (parse threshold 0 to 100). */
    public List<QueryName> analyzeForSearch(String fullName, int threshold) {
        return list(directorAnalyzeForSearch(fullName, threshold));
    }

    /** The readings of a text of known category. */
    public List<QueryName> analyzeForSearch(int categorySet, String fullName, int threshold) {
        return list(directorAnalyzeForSearch(categorySet, fullName, threshold));
    }

    /** The readings of a surname and a given name. */
    public List<QueryName> analyzeForSearch(String surname, String givenName, int threshold) {
        return list(directorAnalyzeForSearch(surname, givenName, threshold));
    }

    /** A name made of raw text: category by the name filter, persons parsed, other scripts transliterated. */
    public Name createName(String fullName) {
        return (Name) directorCreateName(fullName);
    }

    /** A name of known category made of raw text. */
    public Name createName(int categorySet, String fullName) {
        return (Name) directorCreateName(categorySet, fullName);
    }

    /** A person's name made of its parts (cultures -1: decided by the service). */
    public Name createName(String surname, String givenName, String givenNameTaq, String surnameTaq,
            int surnameCulture, int givenNameCulture) {
        return (Name) directorCreateName(surname, givenName, givenNameTaq, surnameTaq, surnameCulture,
                givenNameCulture);
    }

    /** Adds a name under an id to a datalist (its culture sets are not used). */
    public void addName(String datalist, Name name, String nameId, boolean altParse) {
        directorAddName(datalist, name.category(), name.nameCulture(), name.surnameCulture(),
                name.givenNameCulture(), name.fullName(), name.surname(), name.givenName(), name.givenNameTaq(),
                name.surnameTaq(), name.originalSurname(), name.originalGivenName(), name.scriptType(), nameId,
                altParse);
    }

    /** Replaces the names stored under the record id by this one under the new id. */
    public void updateName(String datalist, String recordId, Name name, String nameId, boolean altParse) {
        directorUpdateName(datalist, recordId, name.category(), name.nameCulture(), name.surnameCulture(),
                name.givenNameCulture(), name.fullName(), name.surname(), name.givenName(), name.givenNameTaq(),
                name.surnameTaq(), name.originalSurname(), name.originalGivenName(), name.scriptType(), nameId,
                altParse);
    }

    /** Deletes the names stored under the record id. */
    public void deleteName(String datalist, String recordId) {
        directorDeleteName(datalist, recordId);
    }

    /** The names stored under the record id in a name-server datalist of type 2. */
    public List<OriginalName> dataFetch(String datalist, String recordId) {
        return list(directorDataFetch(datalist, recordId));
    }

    /** The configured datalists. */
    public List<String> datalistNames() {
        return list(directorGetDatalistNames());
    }

    /** The configured strategies. */
    public List<String> strategyNames() {
        return list(directorGetSearchStrategyNames());
    }

    /** The category of a text by the name filter. */
    public CategorizeData categorize(String text) {
        return (CategorizeData) directorCategorize(text);
    }

    private static <T> List<T> sized(int count) {
        return new ArrayList<>(Collections.nCopies(count, (T) null));
    }

    @SuppressWarnings("unchecked")
    private static <T> List<T> list(Object list) {
        return (List<T>) list;
    }

    @Override
    public Object createQueryNameList(int count) {
        return DefaultScoringDirector.<QueryName>sized(count);
    }

    @Override
    public void setQueryName(Object list, int index, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            int parseScore, boolean altParse, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType) {
        Name name = new Name(category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq,
                originalSurname, originalGivenName, scriptType);
        if (list == null) return;
        DefaultScoringDirector.<QueryName>list(list).set(index, new QueryName(name, parseScore, altParse));
    }

    @Override
    public Object createDatalistNameList(int count) {
        return DefaultScoringDirector.<String>sized(count);
    }

    @Override
    public void setDatalistName(Object list, int index, String name) {
        if (list != null) DefaultScoringDirector.<String>list(list).set(index, name);
    }

    @Override
    public Object createSearchStrategyNameList(int count) {
        return DefaultScoringDirector.<String>sized(count);
    }

    @Override
    public void setSearchStrategyName(Object list, int index, String name) {
        if (list != null) DefaultScoringDirector.<String>list(list).set(index, name);
    }

    @Override
    public Object createCategorizeData(int category, String rule, int score) {
        return new CategorizeData(category, rule, score);
    }

    @Override
    public Object createSearchResults(int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String originalSurname, String originalGivenName,
            int scriptType, int matchCount) {
        Name query = new Name(category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, "", "", originalSurname,
                originalGivenName, scriptType);
        return new SearchResults(queryId, query, DefaultScoringDirector.<SearchMatch>sized(matchCount));
    }

    @Override
    public void setSearchMatch(Object results, int index, int category, int nameScore, int surnameScore,
            int givenNameScore, int nameCount, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId, String datalist) {
        if (results == null) return;
        ((SearchResults) results).matches().set(index, new SearchMatch(category, nameScore, surnameScore,
                givenNameScore, nameCount, altParse, isReg, fullName, surname, givenName, surnameCulture,
                givenNameCulture, nameId, datalist));
    }

    @Override
    public Object createOriginalNamesList(int count) {
        return DefaultScoringDirector.<OriginalName>sized(count);
    }

    @Override
    public void setOriginalName(Object list, int index, int category, boolean altParse, boolean isReg,
            String fullName, String surname, String givenName, int surnameCulture, int givenNameCulture,
            String nameId) {
        if (list == null) return;
        DefaultScoringDirector.<OriginalName>list(list).set(index, new OriginalName(category, altParse, isReg,
                fullName, surname, givenName, surnameCulture, givenNameCulture, nameId));
    }

    @Override
    public Object createCompareData(int category1, int nameCulture1, int surnameCulture1, int givenNameCulture1,
            long nameCultureSet1, long surnameCultureSet1, long givenNameCultureSet1, String fullName1,
            String surname1, String givenName1, String givenNameTaq1, String surnameTaq1, String originalSurname1,
            String originalGivenName1, int scriptType1, int category2, int nameCulture2, int surnameCulture2,
            int givenNameCulture2, long nameCultureSet2, long surnameCultureSet2, long givenNameCultureSet2,
            String fullName2, String surname2, String givenName2, String givenNameTaq2, String surnameTaq2,
            String originalSurname2, String originalGivenName2, int scriptType2, int nameScore, int surnameScore,
            int givenNameScore, boolean sameCategory, String log) {
        Name name1 = new Name(category1, nameCulture1, surnameCulture1, givenNameCulture1, nameCultureSet1,
                surnameCultureSet1, givenNameCultureSet1, fullName1, surname1, givenName1, givenNameTaq1,
                surnameTaq1, originalSurname1, originalGivenName1, scriptType1);
        Name name2 = new Name(category2, nameCulture2, surnameCulture2, givenNameCulture2, nameCultureSet2,
                surnameCultureSet2, givenNameCultureSet2, fullName2, surname2, givenName2, givenNameTaq2,
                surnameTaq2, originalSurname2, originalGivenName2, scriptType2);
        return new CompareData(name1, name2, nameScore, surnameScore, givenNameScore, sameCategory, log);
    }

    @Override
    public Object createPreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore) {
        return new PreprocessedNameCompareData(nameScore, surnameScore, givenNameScore);
    }

    @Override
    public Object createName(int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName, String surname,
            String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType) {
        return new Name(category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
                givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname,
                originalGivenName, scriptType);
    }
}
