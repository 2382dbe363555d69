package com.tarvel.zyl.pxs;

/** One match of a search, with its scores (0 to 100) and the datalist that produced it. */
public record SearchMatch(int category, int nameScore, int surnameScore, int givenNameScore, int nameCount,
        boolean altParse, boolean isReg, String fullName, String surname, String givenName, int surnameCulture,
        int givenNameCulture, String nameId, String datalist) {}
