#ifndef ONOMIX_ENGINE_SCORELOG_H
#define ONOMIX_ENGINE_SCORELOG_H

// The score explanation: while a comparison runs, the scorers append short
// named events (what they compared, which factor they applied, which score
// they chose) to a ScoreLog, which renders them as JSON text and as a
// flattened plain text.
//
// The JSON text has a fixed look that callers parse and compare: an array
// with one element per event in logging order, each element an object whose
// one member is the event key and whose value is an object of the event's
// values, members sorted by name (bytewise), three blanks of indent per level,
// members written as "name" : value, a comma at the end of every line but the
// last of its level, a line end after the whole text. Doubles are written
// with "%#.12f" in the "C" locale and their trailing zeros cut back to one
// after the last non-zero digit (0.97 is 0.970, 1 is 1.0, 0.5 is 0.50); a
// NaN is written null and an infinity as 1e+9999 or -1e+9999, so the text
// stays JSON. A log to which nothing was ever logged renders as null.
//
// Writers test enabled() before they build anything, so a comparison that
// asks for no explanation does no logging work; the log also ignores what
// reaches it while disabled.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/export.h"

namespace onomix {
namespace questor {

// Event keys.
inline constexpr char WhyAnchorFirstId[] = "applying_anchor_first_factor";
inline constexpr char WhyAnchorLastId[] = "applying_anchor_last_factor";
inline constexpr char WhyAlignedWordsId[] = "using_aligned_words";
inline constexpr char WhyBestScoreId[] = "applying_best_score_algorithm";
inline constexpr char WhyBitmapKeysId[] = "bitmap_keys";
inline constexpr char WhyBlankNamesId[] = "blank_names";
inline constexpr char WhyComparingFieldsId[] = "comparing_fields";
inline constexpr char WhyComparingNamesId[] = "comparing_names";
inline constexpr char WhyComparingOrgNamesId[] = "comparing_organization_names";
inline constexpr char WhyComparingRegFieldsId[] = "comparing_regularized_fields";
inline constexpr char WhyComparingRegTokensId[] = "comparing_regularized_tokens";
inline constexpr char WhyComparingTokensId[] = "comparing_tokens";
inline constexpr char WhyContradictingWordsId[] = "scoring_contradicting_words_in_one_field";
inline constexpr char WhyCrossedFieldsId[] = "using_crossed_fields";
inline constexpr char WhyCulturesId[] = "cultures";
inline constexpr char WhyDiffTaqFactorId[] = "applying_different_taq_factor";
inline constexpr char WhyDigraphLbId[] = "score_with_left_bias";
inline constexpr char WhyDigraphNoLbId[] = "score_without_left_bias";
inline constexpr char WhyExactMatchId[] = "exact_string_match";
inline constexpr char WhyInitInitId[] = "initial_on_initial_match";
inline constexpr char WhyInitTokenId[] = "initial_on_token_match";
inline constexpr char WhyKnownNoneId[] = "comparing_known_to_none";
inline constexpr char WhyKnownUnknownId[] = "comparing_known_to_unknown";
inline constexpr char WhyMissingStemId[] = "applying_missing_stem_factor";
inline constexpr char WhyMissingTaqId[] = "applying_missing_taq_factor";
inline constexpr char WhyNoneKnownId[] = "comparing_none_to_known";
inline constexpr char WhyNoneNoneId[] = "comparing_none_to_none";
inline constexpr char WhyNoneUnknownId[] = "comparing_none_to_unknown";
inline constexpr char WhyNonMatchHanScriptId[] = "han_script_do_not_match";
inline constexpr char WhyExactScriptMatchId[] = "native_script_exact_match";
inline constexpr char WhyOopsFactorId[] = "applying_oops_factor";
inline constexpr char WhyRegNameId[] = "regularized_names";
inline constexpr char WhyRegScoreMaxId[] = "applying_regularize_score_max";
inline constexpr char WhyScoreJaroId[] = "scoring_with_jaro";
inline constexpr char WhyScoreJaroWinklerId[] = "scoring_with_jaro_winkler";
inline constexpr char WhyScoreModeAvgId[] = "using_score_mode_average";
inline constexpr char WhyScoreModeHighId[] = "using_score_mode_highest";
inline constexpr char WhyScoreModeLowId[] = "using_score_mode_lowest";
inline constexpr char WhyScoreOrgId[] = "org_score";
inline constexpr char WhyOrgWordsId[] = "comparing_organization_words";
inline constexpr char WhyOrgWordsPairedId[] = "pairing_organization_words";
inline constexpr char WhyScoresId[] = "scores";
inline constexpr char WhyShortWordClashId[] = "applying_short_word_clash_factor";
inline constexpr char WhyTaqExactMatchId[] = "taq_exact_match";
inline constexpr char WhyTermWeightId[] = "applying_term_weight";
inline constexpr char WhyUnknownGnSnId[] = "unknown_query_gn_and_unknown_data_sn";
inline constexpr char WhyUnknownKnownId[] = "comparing_unknown_to_known";
inline constexpr char WhyUnknownNoneId[] = "comparing_unknown_to_none";
inline constexpr char WhyUnknownSnGnId[] = "unknown_query_sn_and_unknown_data_gn";
inline constexpr char WhyUnknownUnknownId[] = "comparing_unknown_to_unknown";
inline constexpr char WhyUseCompressedScoreId[] = "using_compressed_score";
inline constexpr char WhyUseOrigGnId[] = "using_original_gn_score";
inline constexpr char WhyUseOrigSnId[] = "using_original_sn_score";
inline constexpr char WhyUseRegGnId[] = "using_regularized_gn_score";
inline constexpr char WhyUseRegSnId[] = "using_regularized_sn_score";
inline constexpr char WhyVariantId[] = "variant_match";
inline constexpr char WhyVariantTaqId[] = "variant_taqs";
inline constexpr char WhyNonExactScriptId[] = "applying_non_exact_script_factor";
inline constexpr char WhyOOPSScriptScoreId[] = "applying_oops_script_score";

// Value names.
inline constexpr char WhyData[] = "data";
inline constexpr char WhyDataGn[] = "data_gn";
inline constexpr char WhyDataGnCulture[] = "data_gn_culture";
inline constexpr char WhyDataSn[] = "data_sn";
inline constexpr char WhyDataSnCulture[] = "data_sn_culture";
inline constexpr char WhyFactor[] = "factor";
inline constexpr char WhyFactorGn[] = "gn_factor";
inline constexpr char WhyFactorSn[] = "sn_factor";
inline constexpr char WhyField[] = "field";
inline constexpr char WhyMatch[] = "match";
inline constexpr char WhyMaximum[] = "maximum";
inline constexpr char WhyPairs[] = "pairs";
inline constexpr char WhyQuery[] = "query";
inline constexpr char WhyQueryGn[] = "query_gn";
inline constexpr char WhyQueryGnCulture[] = "query_gn_culture";
inline constexpr char WhyQuerySn[] = "query_sn";
inline constexpr char WhyQuerySnCulture[] = "query_sn_culture";
inline constexpr char WhyRegularized[] = "regularized";
inline constexpr char WhyScore[] = "score";
inline constexpr char WhyScoreGn[] = "gn_score";
inline constexpr char WhyScoreNm[] = "name_score";
inline constexpr char WhyScoreSn[] = "sn_score";
inline constexpr char WhyTermWeight[] = "term_weight";
inline constexpr char WhyText[] = "text";
inline constexpr char WhyTotal[] = "total";
inline constexpr char WhyUnpaired[] = "unpaired";
inline constexpr char WhyWeightGn[] = "gn_weight";
inline constexpr char WhyWeightSn[] = "sn_weight";

// One value of an event: an int, a double, a bool or a UTF-8 text. Other
// number types must be cast by the writer, so that none is taken for a bool
// or a double by accident.
class ONOMIX_API LogValue {
public:
    enum Kind { Int, Double, Bool, Text };

    LogValue(int v) : kind_(Int), i_(v) {}
    LogValue(double v) : kind_(Double), d_(v) {}
    LogValue(bool v) : kind_(Bool), b_(v) {}
    LogValue(const char* v) : kind_(Text), s_(v ? v : "") {}
    LogValue(const std::string& v) : kind_(Text), s_(v) {}

    Kind kind() const { return kind_; }
    int intValue() const { return i_; }
    double doubleValue() const { return d_; }
    bool boolValue() const { return b_; }
    const std::string& textValue() const { return s_; }

    // The value as it stands in the JSON text.
    std::string json() const;

private:
    Kind kind_;
    int i_ = 0;
    double d_ = 0.0;
    bool b_ = false;
    std::string s_;
};

// A value name and its value.
typedef std::pair<std::string, LogValue> LogPair;

class ONOMIX_API ScoreLog {
public:
    // One event: its key and its values, kept sorted by name; a name set
    // twice keeps its last value.
    class ONOMIX_API Entry {
    public:
        explicit Entry(const std::string& key) : key_(key) {}
        Entry& set(const std::string& name, const LogValue& value);
        const std::string& key() const { return key_; }
        const std::map<std::string, LogValue>& values() const { return values_; }

    private:
        std::string key_;
        std::map<std::string, LogValue> values_;
    };

    ScoreLog() : enabled_(false), null_(true) {}

    bool enabled() const { return enabled_; }
    void enable() { enabled_ = true; }
    void disable() { enabled_ = false; }

    // Appends one event with its values in the order given.
    void log(const std::string& key, const LogPair& p1);
    void log(const std::string& key, const LogPair& p1, const LogPair& p2);
    void log(const std::string& key, const LogPair& p1, const LogPair& p2, const LogPair& p3);
    void log(const std::string& key, const LogPair& p1, const LogPair& p2, const LogPair& p3, const LogPair& p4);
    void log(const std::string& key, const LogPair& p1, const LogPair& p2, const LogPair& p3, const LogPair& p4,
             const LogPair& p5);
    // Appends an event built by the writer.
    void append(const Entry& entry);

    // Empties the entries. A log that never held an entry still renders as
    // null; one that did renders as an empty array.
    void clear() { entries_.clear(); }

    bool isNull() const { return null_; }
    const std::vector<Entry>& entries() const { return entries_; }

    std::string json() const;
    // The JSON text flattened: one line per event with all its values.
    std::string logString() const { return flatten(json()); }

    // "%#.12f" in the "C" locale, trailing zeros cut back to one after the
    // last non-zero digit.
    static std::string formatDouble(double value);
    // A text as a JSON string literal.
    static std::string quote(const std::string& text);
    // The flattening of a JSON text of this log.
    static std::string flatten(const std::string& json);

private:
    bool enabled_;
    bool null_;
    std::vector<Entry> entries_;
};

}  // namespace questor
}  // namespace onomix

#endif
