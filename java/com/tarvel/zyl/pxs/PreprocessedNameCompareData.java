package com.tarvel.zyl.pxs;

/** The scores (0 to 100) of comparing two preprocessed names. */
public record PreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore) {}
