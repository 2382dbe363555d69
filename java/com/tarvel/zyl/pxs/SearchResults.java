package com.tarvel.zyl.pxs;

import java.util.List;

/**
 * The result of a search: the query id, the query as the search validated it
 * (without title and affix parts) and the matches in rank order.
 */
public record SearchResults(int queryId, Name queryName, List<SearchMatch> matches) {}
