package com.tarvel.zyl.pxs.tests;

import com.tarvel.zyl.pxs.ScoringDirector;

/**
 * Its factories throw IllegalStateException "<callback> refused"; its
 * setters only count the calls that reach them.
 */
public class ThrowingDirector extends ScoringDirector {
    public int setterCalls;

    private static IllegalStateException refused(String callback) {
        return new IllegalStateException(callback + " refused");
    }

    @Override
    public Object createQueryNameList(int count) {
        throw refused("createQueryNameList");
    }

    @Override
    public void setQueryName(Object list, int index, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            int parseScore, boolean altParse, String fullName, String surname, String givenName,
            String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName,
            int scriptType) {
        setterCalls++;
    }

    @Override
    public Object createSearchResults(int queryId, int category, int nameCulture, int surnameCulture,
            int givenNameCulture, long nameCultureSet, long surnameCultureSet, long givenNameCultureSet,
            String fullName, String surname, String givenName, String originalSurname, String originalGivenName,
            int scriptType, int matchCount) {
        throw refused("createSearchResults");
    }

    @Override
    public void setSearchMatch(Object results, int index, int category, int nameScore, int surnameScore,
            int givenNameScore, int nameCount, boolean altParse, boolean isReg, String fullName, String surname,
            String givenName, int surnameCulture, int givenNameCulture, String nameId, String datalist) {
        setterCalls++;
    }

    @Override
    public Object createName(int category, int nameCulture, int surnameCulture, int givenNameCulture,
            long nameCultureSet, long surnameCultureSet, long givenNameCultureSet, String fullName, String surname,
            String givenName, String givenNameTaq, String surnameTaq, String originalSurname,
            String originalGivenName, int scriptType) {
        throw refused("createName");
    }

    @Override
    public void swigDirectorDisconnect() {
        super.swigDirectorDisconnect();
    }
}
