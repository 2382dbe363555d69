package com.tarvel.zyl.pxs;

/** The result of comparing two names: the names as compared, the scores (0 to 100), the explanation. */
public record CompareData(Name name1, Name name2, int nameScore, int surnameScore, int givenNameScore,
        boolean sameCategory, String log) {}
