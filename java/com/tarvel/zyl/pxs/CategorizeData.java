package com.tarvel.zyl.pxs;

/** A text's category (0 unknown, 1 person, 2 organisation, 3 both), the deciding rule and its score. */
public record CategorizeData(int category, String rule, int score) {}
