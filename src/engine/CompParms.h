#ifndef ONOMIX_ENGINE_COMPPARMS_H
#define ONOMIX_ENGINE_COMPPARMS_H

#include <cstddef>
#include <string>

#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Token similarity measure.
enum ScoreType { ScoreTypeDI = 0, ScoreTypeJW = 1 };
// Which stems anchor a field comparison.
enum AnchorType { AnchorNone = 0, AnchorFirst = 1, AnchorLast = 2 };
// Aggregation of the token-pair matrix.
enum ScoreMode { ScoreModeAverage = 0, ScoreModeHighest = 1, ScoreModeLowest = 2 };

// The parameters with which the engine compares one name field (given name,
// surname or organisation name) of one culture. Records are plain values.
//
// Three process-wide default tables (one per field type, 61 cultures each)
// are built once from compiled-in values on first use; overrideDefaultParms
// may replace their entries. An override publishes a whole record and leaves
// the one it replaces alive, so one thread may rewrite an entry while others
// copy records out, without a lock: every copy is one whole record, the old
// or the new. The tables keep one record per distinct content, so
// overriding an entry with values published before costs no memory. The
// scoring service does not write these tables: each service keeps defaults
// of its own (DefaultParmsTable).
class ONOMIX_API CompParms {
public:
    std::string message;  // error text of validate(); never copied from the tables
    Culture culture;
    NameFieldType fieldType;
    double nameThreshold;
    double threshold;
    double weight;
    ScoreType scoreType;
    bool leftBias;
    double noNameScore;
    double nameUnknownScore;
    bool matchVariants;
    bool matchInitials;
    double initialOnTokenScore;
    double initialOnInitialScore;
    double oopsFactor;
    AnchorType anchorType;
    double anchorFactor;
    bool doCompressedScore;
    double compressedScoreMax;
    double compressedScoreFactor;
    ScoreMode scoreMode;
    double missingStemFactor;
    double regularizeScoreMax;
    // Factor of a field score reached with the query's given name and
    // surname read crossed (the query's surname against the other name's
    // given name and the other way round); the person scorer keeps such a
    // reading only where it beats the straight one. Organisation records
    // carry it unused.
    double crossFactor;
    // Factor of a person pair's score with the words of both names aligned
    // across the fields (each word paired at most once with a word of the
    // other name, in whichever field it stands), which the person scorer
    // tries only where the straight and crossed readings stay under the
    // name threshold. The whole-name score of that reading takes the mean
    // of the given-name and surname records' factors, weighted as the
    // fields are.
    // Organisation records carry it unused.
    double alignedFactor;

    // Everything zero, false or empty; the default tables are not touched.
    CompParms();
    // The current defaults of the culture and field type. Throws QLMH014E
    // (detail: the field type) for a field type other than 1-3 and QLMH015E
    // (detail: the culture) for a culture outside 0-60.
    CompParms(Culture culture, NameFieldType fieldType);

    // Copies every field but message from the default table; culture and
    // fieldType come from the table record, so cultures 21-40 read 20.
    void setDefaults(Culture culture, NameFieldType fieldType);
    // Copy of a default table record. Same refusals as the constructor.
    static CompParms getDefaultParms(Culture culture, NameFieldType fieldType);
    // Replaces the default record of parms.culture in the table of
    // parms.fieldType (every field but message). A field type other than 1-3
    // changes nothing; a culture outside 0-60 throws QLMH015E.
    static void overrideDefaultParms(const CompParms& parms);
    // The compiled-in values of a culture 0-20 or 41-60 and a field type 1-3.
    void setHCDefaults(Culture culture, NameFieldType fieldType);
    // Builds the default tables unless they exist already. Safe to call from
    // any thread; every other operation calls it as needed.
    static void setInitialDefaults();
    // Records the default tables keep: one per distinct content published
    // (compiled-in or overridden), the ones in use included.
    static size_t keptDefaultRecords();

    // Checks that the fifteen factor and threshold fields lie in [0, 1];
    // the first one that does not is reported in message ("QLMH012E name").
    bool validate();
};

// True when value lies in [0, 1]; otherwise out becomes "QLMH012E" plus, for
// a non-empty name, a blank and the name.
ONOMIX_API bool validateFactor(double value, const std::string& name, std::string& out);

// Words accepted for an enumeration value in configuration texts, matched
// without regard to case.
struct CompParmsWord {
    const char* word;
    int value;
};
ONOMIX_API extern const CompParmsWord scoreTypeWords[6];
ONOMIX_API extern const CompParmsWord anchorTypeWords[9];
ONOMIX_API extern const CompParmsWord scoreModeWords[9];
// Value of word in a word table; false when no word matches.
ONOMIX_API bool findCompParmsWord(const CompParmsWord* table, size_t count, const std::string& word, int& value);

// The configuration keys of the twenty-two parameter fields, in field order
// (nameThreshold first). Every field is also set by a key equal to its
// member name; upperKey and adjustKey are null where the field has none.
struct CompParmsKey {
    const char* member;
    const char* upperKey;
    const char* adjustKey;
};
const int CompParmsKeyCount = 22;
ONOMIX_API extern const CompParmsKey compParmsKeys[CompParmsKeyCount];
// Index into compParmsKeys of the field a key sets (any of its keys,
// without regard to case), -1 when none; adjusting tells whether key is the
// field's adjusting key.
ONOMIX_API int findCompParmsKey(const std::string& key, bool& adjusting);

}  // namespace questor
}  // namespace onomix

#endif
