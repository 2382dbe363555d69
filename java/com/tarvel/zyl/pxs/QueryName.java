package com.tarvel.zyl.pxs;

/** One reading of a text analysed for searching, with its parse score (0 to 100). */
public record QueryName(Name name, int parseScore, boolean altParse) {}
