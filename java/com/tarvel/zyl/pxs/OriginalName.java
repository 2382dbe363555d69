package com.tarvel.zyl.pxs;

/** A name as stored in a datalist. */
public record OriginalName(int category, boolean altParse, boolean isReg, String fullName, String surname,
        String givenName, int surnameCulture, int givenNameCulture, String nameId) {}
