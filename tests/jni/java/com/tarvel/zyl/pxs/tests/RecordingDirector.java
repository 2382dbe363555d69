package com.tarvel.zyl.pxs.tests;

import com.tarvel.zyl.pxs.ScoringDirector;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Records every callback with its arguments, in order. A factory returns its
 * own record, so a caller can tell which call produced the object it got.
 */
public class RecordingDirector extends ScoringDirector {
    /** One callback: its name and its arguments (lists and results objects included). */
    public record Call(String name, List<Object> args) {}

    public final List<Call> calls = new ArrayList<>();
    public int disconnects;

    private Call record(String name, Object... args) {
        Call call = new Call(name, Arrays.asList(args));
        calls.add(call);
        return call;
    }

    public Call last() {
        return calls.isEmpty() ? null : calls.get(calls.size() - 1);
    }

    @Override
    public void swigDirectorDisconnect() {
        disconnects++;
        super.swigDirectorDisconnect();
    }

    @Override
    public Object createQueryNameList(int count) {
        return record("createQueryNameList", count);
    }

    @Override
    public void setQueryName(Object list, int index, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            int parseScore, boolean altParse, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType) {
        record("setQueryName", list, index, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                surnameCultureSet, givenNameCultureSet, parseScore, altParse, fullName, surname, givenName,
                givenNameTaq, surnameTaq, originalSurname, originalGivenName, scriptType);
    }

    @Override
    public Object createDatalistNameList(int count) {
        return record("createDatalistNameList", count);
    }

    @Override
    public void setDatalistName(Object list, int index, String name) {
        record("setDatalistName", list, index, name);
    }

    @Override
    public Object createSearchStrategyNameList(int count) {
        return record("createSearchStrategyNameList", count);
    }

    @Override
    public void setSearchStrategyName(Object list, int index, String name) {
        record("setSearchStrategyName", list, index, name);
    }

    @Override
    public Object createCategorizeData(int category, String rule, int score) {
        return record("createCategorizeData", category, rule, score);
    }

    @Override
    public Object createSearchResults(int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String originalSurname, String originalGivenName,
            int scriptType, int matchCount) {
        return record("createSearchResults", queryId, category, nameCulture, surnameCulture, givenNameCulture,
                nameCultureSet, surnameCultureSet, givenNameCultureSet, fullName, surname, givenName,
                originalSurname, originalGivenName, scriptType, matchCount);
    }

    @Override
    public void setSearchMatch(Object results, int index, int category, int nameScore, int surnameScore,
            int givenNameScore, int nameCount, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId, String datalist) {
        record("setSearchMatch", results, index, category, nameScore, surnameScore, givenNameScore, nameCount,
                altParse, isReg, fullName, surname, givenName, surnameCulture, givenNameCulture, nameId, datalist);
    }

    @Override
    public Object createOriginalNamesList(int count) {
        return record("createOriginalNamesList", count);
    }

    @Override
    public void setOriginalName(Object list, int index, int category, boolean altParse, boolean isReg,
            String fullName, String surname, String givenName, int surnameCulture, int givenNameCulture,
            String nameId) {
        record("setOriginalName", list, index, category, altParse, isReg, fullName, surname, givenName,
                surnameCulture, givenNameCulture, nameId);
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
        return record("createCompareData", category1, nameCulture1, surnameCulture1, givenNameCulture1, nameCultureSet1,
                surnameCultureSet1, givenNameCultureSet1, fullName1, surname1, givenName1, givenNameTaq1,
                surnameTaq1, originalSurname1, originalGivenName1, scriptType1, category2, nameCulture2,
                surnameCulture2, givenNameCulture2, nameCultureSet2, surnameCultureSet2, givenNameCultureSet2,
                fullName2, surname2, givenName2, givenNameTaq2, surnameTaq2, originalSurname2, originalGivenName2,
                scriptType2, nameScore, surnameScore, givenNameScore, sameCategory, log);
    }

    @Override
    public Object createPreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore) {
        return record("createPreprocessedNameCompareData", nameScore, surnameScore, givenNameScore);
    }

    @Override
    public Object createName(int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName, String surname,
            String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType) {
        return record("createName", category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq,
                originalSurname, originalGivenName, scriptType);
    }
}
