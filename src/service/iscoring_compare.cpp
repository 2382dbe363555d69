// Comparisons of two names or two preprocessed names, under a strategy or
// explicit overrides.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/Comparer.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/CompParmsEx.h"
#include "service/NameLayout.h"
#include "service/iscoring.h"

namespace onomix {

namespace {

const char* const LATIN_MODULE = "Latin-VRX";

// The explanation of a score the names gave under one of them's cultures.
std::string underCulturesExplanation(int name, const std::string& json) {
    return "{\n   \"regularized_under_the_cultures_of_name\" : {\n      \"name\" : " + std::to_string(name) +
           ",\n      \"explanation\" : " + json + "\n   }\n}\n";
}

// The explanation of a score the sound forms gave: the engine's of the
// sound forms, inside a record that says so and by what factor it counts.
std::string soundExplanation(const std::string& module, const std::string& json, double factor) {
    ustring factorText;
    factorText.format("%.2f", factor);
    return "{\n   \"comparing_sound_forms\" : {\n      \"module\" : \"" + module +
           "-Sounds\",\n      \"factor\" : " + std::string(factorText) + ",\n      \"explanation\" : " + json +
           "\n   }\n}\n";
}

// The explanation of a pair across scripts held under the name threshold
// because its given names fail theirs: the reading that scored it inside.
std::string givenNamesFailExplanation(const std::string& json, const questor::ScoreInfo& info) {
    ustring scoreText;
    scoreText.format("%.2f", info.nmScore);
    return "{\n   \"given_names_fail_across_scripts\" : {\n      \"score\" : " + std::string(scoreText) +
           ",\n      \"explanation\" : " + json + "\n   }\n}\n";
}

// The explanation of a score the names gave read both as one of them was.
std::string sharedReadingExplanation(int name, const std::string& givenName, const std::string& surname,
                                     const std::string& json) {
    return "{\n   \"read_as_name\" : {\n      \"name\" : " + std::to_string(name) + ",\n      \"given_name\" : \"" +
           givenName + "\",\n      \"surname\" : \"" + surname + "\",\n      \"explanation\" : " + json + "\n   }\n}\n";
}

// The pairs of letters two persons' names share, as a share of all their
// pairs (Dice's coefficient over the letters of given name and surname,
// blanks and marks left out): a quick measure of whether two names could be
// spellings of one, which costs no comparison.
double letterPairsShared(const questor::Name& a, const questor::Name& b) {
    const size_t MaxPairs = 128;
    // Counted in a table of all 26 x 26 pairs rather than sorted: most pairs
    // compared share little, and this runs for every pair of persons whose
    // cultures differ.
    uint8_t counts[26 * 26] = {};
    uint16_t pa[MaxPairs];
    const auto pairsOf = [](const questor::Name& n, uint16_t* out) {
        size_t count = 0;
        int previous = -1;
        for (const std::string* field : {&n.gn, &n.sn})
            for (char c : *field) {
                if (c < 'A' || c > 'Z') continue;
                if (previous >= 0 && count < MaxPairs) out[count++] = static_cast<uint16_t>(previous * 26 + (c - 'A'));
                previous = c - 'A';
            }
        return count;
    };
    const size_t na = pairsOf(a, pa);
    if (na == 0) return 0.0;
    uint16_t pb[MaxPairs];
    const size_t nb = pairsOf(b, pb);
    if (nb == 0) return 0.0;
    for (size_t i = 0; i < na; ++i) ++counts[pa[i]];
    size_t shared = 0;
    for (size_t j = 0; j < nb; ++j)
        if (counts[pb[j]] != 0) --counts[pb[j]], ++shared;
    return 2.0 * static_cast<double>(shared) / static_cast<double>(na + nb);
}

// Two names whose letters share fewer pairs are not compared again under
// the other's cultures: other romanizations of one name share a quarter of
// their pairs or more (KUZNETSOV and KOUZNETSOV, GEUN-WOO and KUN-U), two
// persons drawn at random seldom (about 3 in 100).
const double AlignedPairsShared = 0.25;

// The culture a parameter record is built for. A field culture of -1 (names
// of Chinese script keep it) or the byte 255 of a preprocessed name means
// none was given and takes the generic record; a culture beyond the
// engine's tables never reaches them.
Culture parmsCulture(int culture, const char* field) {
    if (culture == -1 || culture == 255) return 0;
    if (culture < 0 || culture > 60) {
        ustring message;
        message.format("invalid %s culture code: %d", field, culture);
        throw PxException(PX_INVALID_PARAMETER, std::string(message));
    }
    return culture;
}

// The records of one comparison: given name and surname for two persons,
// otherwise the organisation record alone (in the given-name slot, as the
// engine takes it).
struct Parms {
    std::optional<CompParmsEx> gnOrOnRecord;
    std::optional<CompParmsEx> snRecord;

    Parms(const questor::DefaultParmsTable& defaults, bool persons, int snCulture, int gnCulture,
          const CompParmsOverrides& overrides) {
        const Culture sc = persons ? parmsCulture(snCulture, "surname") : 0;
        const Culture gc = persons ? parmsCulture(gnCulture, "given name") : 0;
        try {
            if (persons) {
                snRecord.emplace(defaults, sc, 2, overrides.snOverrides);
                gnOrOnRecord.emplace(defaults, gc, 1, overrides.gnOverrides);
            } else {
                gnOrOnRecord.emplace(defaults, 0, 3, overrides.onOverrides);
            }
        } catch (const Exception& e) {
            throw CompParmsEx::publicError(e);
        }
    }
    CompParmsEx* gnOrOn() { return gnOrOnRecord ? &*gnOrOnRecord : nullptr; }
    CompParmsEx* sn() { return snRecord ? &*snRecord : nullptr; }
};

// Callers keep preprocessed names and hand them back; the engine reads the
// category and culture bytes before its own check, so the head is checked
// here.
void checkPreprocessed(const PreprocessedName& name) {
    if (name.size() < 4 || name[0] != questor::PreprocessedName::version())
        throw PxException(PX_INVALID_PARAMETER, std::string("invalid preprocessed name"));
}

}  // namespace

int IScoring::percent(double score) { return static_cast<int>(score * 100); }

std::string IScoring::scriptModule(const Name& name) const {
    if (name.originalSurname.empty() && name.originalGivenName.empty())
        return shared.moduleOf(name.surname, name.givenName);
    return shared.moduleOf(name.originalSurname, name.originalGivenName);
}

const Configuration::Strategy& IScoring::findStrategy(const std::wstring& name) const {
    // Never destroyed: calls still running while the process exits read it.
    static const Configuration::Strategy* defaultStrategy = new Configuration::Strategy();
    if (name.empty()) return *defaultStrategy;
    requireTextCharacters(name);
    const auto& strategies = configuration().strategies;
    const auto it = strategies.find(name);
    if (it == strategies.end()) throw PxException(PX_MISSING_STRATEGY, shownText(name));
    return it->second;
}

namespace {

// Numbers go into keys as their eight bytes. Key parts: every text with its
// length, so that no two inputs meet. A wide character below 128 takes a
// byte, any other a marker byte and four.
//
// A key is written into room sized for it beforehand (a text's upper bound
// is five bytes a character) and cut to what was written: a key is made on
// every comparison, hit or miss.
class KeyWriter {
public:
    explicit KeyWriter(std::string& key, size_t room) : key_(key) {
        key_.resize(room);
        at_ = &key_[0];
    }
    ~KeyWriter() { key_.resize(static_cast<size_t>(at_ - key_.data())); }

    static size_t room(const std::wstring& text) { return sizeof(int64_t) + text.size() * (1 + sizeof(uint32_t)); }
    static size_t room(const std::string& text) { return sizeof(int64_t) + text.size(); }

    void number(int64_t n) {
        std::memcpy(at_, &n, sizeof n);
        at_ += sizeof n;
    }
    void text(const std::wstring& text) {
        number(static_cast<int64_t>(text.size()));
        for (wchar_t c : text) {
            const uint32_t u = static_cast<uint32_t>(c);
            if (u < 0x80) {
                *at_++ = static_cast<char>(u);
            } else {
                *at_++ = '\xff';
                std::memcpy(at_, &u, sizeof u);
                at_ += sizeof u;
            }
        }
    }
    void text(const std::string& text) {
        number(static_cast<int64_t>(text.size()));
        if (!text.empty()) std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }

private:
    std::string& key_;
    char* at_;
};

}  // namespace

namespace {

size_t packedBytes(const questor::PackedName& p) { return p.owns() ? p.size() : 0; }

size_t heldBy(const Name& n) {
    size_t bytes = 0;
    for (const std::wstring* t : {&n.fullName, &n.givenName, &n.surname, &n.givenNameTaq, &n.surnameTaq,
                                  &n.originalSurname, &n.originalGivenName})
        bytes += heapBytes(*t);
    return bytes;
}

size_t heldBy(const questor::Name& n) {
    return heapBytes(n.gn) + heapBytes(n.sn) + heapBytes(n.origGn) + heapBytes(n.origSn);
}

}  // namespace

size_t IScoring::bytesOf(const questor::NameForms& forms) {
    return sizeof forms + packedBytes(forms.packed) + packedBytes(forms.regularized) + heapBytes(forms.origGn) +
           heapBytes(forms.origSn);
}

size_t IScoring::bytesOf(const std::string& sound) { return sizeof sound + heapBytes(sound); }

size_t IScoring::bytesOf(const ComparedName& name) {
    // A layout made later (layoutOf) adds a few words: the room of as many
    // as the name's text holds is counted now.
    size_t bytes = sizeof name + heldBy(name.validated) + heldBy(name.engineName) + heapBytes(name.module);
    if (name.validated.category & PERSONALSET) {
        const std::wstring& text = name.validated.fullName;
        bytes += (static_cast<size_t>(std::count(text.begin(), text.end(), L' ')) + 1) * sizeof(std::string);
    }
    if (name.packed) bytes += bytesOf(name.ownForms) - sizeof name.ownForms;
    return bytes;
}

std::shared_ptr<const IScoring::ComparedName>
IScoring::comparedName(Name& name, Culture defaultSurnameCulture, Culture defaultGivenNameCulture, bool includeTaqs) {
    thread_local std::string key;
    const std::wstring* const texts[] = {&name.fullName,         &name.givenName,  &name.surname,
                                         &name.givenNameTaq,     &name.surnameTaq, &name.originalSurname,
                                         &name.originalGivenName};
    const int64_t numbers[] = {
        int64_t(name.category),           int64_t(name.scriptType),    int64_t(name.surnameCulture),
        int64_t(name.givenNameCulture),   int64_t(name.nameCulture),   name.surnameCultureSet.value(),
        name.givenNameCultureSet.value(), name.nameCultureSet.value(), int64_t(defaultSurnameCulture),
        int64_t(defaultGivenNameCulture), int64_t(includeTaqs)};
    {
        size_t room = sizeof numbers;
        for (const std::wstring* t : texts) room += KeyWriter::room(*t);
        KeyWriter w(key, room);
        for (int64_t n : numbers) w.number(n);
        for (const std::wstring* t : texts) w.text(*t);
    }
    // Hashed once for the lookup and the store of a miss.
    const BoundedCache<ComparedName>::Key hashed(key);
    if (std::shared_ptr<const ComparedName> found = comparedNames_.find(hashed)) {
        name = found->validated;
        return found;
    }
    // The key stays as it is: nothing below makes another.
    validateName(name, defaultSurnameCulture, defaultGivenNameCulture);
    // Built in the block the cache keeps it in: Name has no move, so moving
    // a finished one in would copy every text again.
    return comparedNames_.create(hashed, [&](ComparedName& made) { fillComparedName(name, includeTaqs, made); });
}

void IScoring::fillComparedName(const Name& name, bool includeTaqs, ComparedName& made) {
    made.validated = name;
    made.letters = ISShared::hasLetterOrDigit(name.fullName) || ISShared::hasLetterOrDigit(name.surname) ||
                   ISShared::hasLetterOrDigit(name.givenName);
    // A copy only where folding changes the name.
    std::unique_ptr<Name> foldedCopy;
    if (includeTaqs && (!name.givenNameTaq.empty() || !name.surnameTaq.empty())) {
        foldedCopy.reset(new Name(name));
        addTaqs(*foldedCopy);
    }
    const Name& folded = foldedCopy ? *foldedCopy : name;
    made.foldsTaqs = foldedCopy != nullptr;
    createQSName(folded, made.engineName);
    if ((folded.category & PERSONALSET) && shared.hasSounds()) made.module = scriptModule(folded);
    if (folded.category & PERSONALSET) made.givenNameFirst = NameLayout::givenNameFirst(folded);
    // Packing refuses only what validation let through by mistake; such a
    // name is compared as before, where the refusal is reported.
    try {
        made.ownForms = engine.nameForms(made.engineName);
        made.packed = true;
    } catch (...) {
    }
}

const NameLayout* IScoring::layoutOf(const ComparedName& name) {
    std::call_once(name.laidOut, [&] {
        if (!(name.validated.category & PERSONALSET)) return;
        if (!name.foldsTaqs) {
            name.hasLayout = NameLayout::of(name.validated, name.layout);
            return;
        }
        Name folded(name.validated);
        addTaqs(folded);
        name.hasLayout = NameLayout::of(folded, name.layout);
    });
    return name.hasLayout ? &name.layout : nullptr;
}

std::shared_ptr<const questor::NameForms> IScoring::formsOf(const questor::Name& name) {
    thread_local std::string key;
    const std::string* const texts[] = {&name.gn, &name.sn, &name.origGn, &name.origSn};
    {
        size_t room = 4 * sizeof(int64_t);
        for (const std::string* t : texts) room += KeyWriter::room(*t);
        KeyWriter w(key, room);
        for (int64_t n :
             {int64_t(name.category), int64_t(name.gnCulture), int64_t(name.snCulture), int64_t(name.scriptType)})
            w.number(n);
        for (const std::string* t : texts) w.text(*t);
    }
    return nameForms_.get(key, [&] { return engine.nameForms(name); });
}

std::shared_ptr<const std::string> IScoring::soundOf(const std::string& module, const std::string& text) {
    thread_local std::string key;
    key.clear();
    {
        KeyWriter w(key, KeyWriter::room(module));
        w.text(module);
    }
    key.append(text);
    return soundForms_.get(key, [&] {
        std::string sound = text;
        shared.sounds(module, sound);
        return sound;
    });
}

void IScoring::compare(const Name& name1, const Name& name2, const CompParmsOverrides& overrides, bool explain,
                       CompareData& result) {
    result.name1 = name1;
    result.name2 = name2;
    const std::shared_ptr<const ComparedName> one = comparedName(result.name1, -1, -1, true);
    const std::shared_ptr<const ComparedName> two = comparedName(result.name2, -1, -1, true);
    if (!one->letters || !two->letters) requireLetters(one->letters ? result.name2 : result.name1);
    compareCore(*one, *two, overrides, true, explain, result);
}

void IScoring::compare(const Name& name1, const Name& name2, const std::wstring& strategy, bool explain,
                       CompareData& result) {
    result.name1 = name1;
    result.name2 = name2;
    const Configuration::Strategy& s = findStrategy(strategy);
    const std::shared_ptr<const ComparedName> one = comparedName(result.name1, s.snCulture, s.gnCulture, s.includeTAQs);
    const std::shared_ptr<const ComparedName> two = comparedName(result.name2, s.snCulture, s.gnCulture, s.includeTAQs);
    if (!one->letters || !two->letters) requireLetters(one->letters ? result.name2 : result.name1);
    compareCore(*one, *two, s.overrides, s.includeTAQs, explain, result);
}

void IScoring::compare(const PreprocessedName& name1, const PreprocessedName& name2,
                       const CompParmsOverrides& overrides, PreprocessedNameCompareData& result) {
    compareCore(name1, name2, overrides, result);
}

void IScoring::compare(const PreprocessedName& name1, const PreprocessedName& name2, const std::wstring& strategy,
                       PreprocessedNameCompareData& result) {
    compareCore(name1, name2, findStrategy(strategy).overrides, result);
}

void IScoring::compareCore(const ComparedName& one, const ComparedName& two, const CompParmsOverrides& overrides,
                           bool includeTaqs, bool explain, CompareData& result) {
    if (includeTaqs) {
        addTaqs(result.name1);
        addTaqs(result.name2);
    }
    const questor::Name& q1 = one.engineName;
    const questor::Name& q2 = two.engineName;
    result.sameCategory =
        result.name1.category == result.name2.category || (result.name1.category & ORGANIZATIONSET) != 0;
    const bool persons = (result.name1.category & PERSONALSET) && (result.name2.category & PERSONALSET);
    Parms parms(parmsDefaults, persons, result.name1.surnameCulture, result.name1.givenNameCulture, overrides);

    // The module whose sound rules the names also meet in: that of a name
    // read from another script when the other name is Latin.
    const std::string* sounding = nullptr;
    if (persons && shared.hasSounds()) {
        const std::string& module1 = one.module;
        const std::string& module2 = two.module;
        if (module1 != module2) {
            if (module2 == LATIN_MODULE && shared.hasSounds(module1)) sounding = &module1;
            if (module1 == LATIN_MODULE && shared.hasSounds(module2)) sounding = &module2;
        }
    }

    // Comparisons only read the engine; an explained one keeps its log to
    // itself, so callers compare side by side.
    try {
        // The forms of each engine name, packed once for the name.
        const auto score = [&](const questor::Name& a, const questor::NameForms* aForms, const questor::Name& b,
                               const questor::NameForms* bForms, std::string& json) {
            std::shared_ptr<const questor::NameForms> madeA, madeB;
            if (!aForms) aForms = (madeA = formsOf(a)).get();
            if (!bForms) bForms = (madeB = formsOf(b)).get();
            return explain ? engine.nameScore(*aForms, *bForms, parms.gnOrOn(), parms.sn(), json)
                           : engine.nameScore(*aForms, *bForms, parms.gnOrOn(), parms.sn());
        };
        std::string json;
        questor::ScoreInfo info = score(q1, one.forms(), q2, two.forms(), json);
        if (persons && (q1.gnCulture != q2.gnCulture || q1.snCulture != q2.snCulture) &&
            (hasPersonRules(q1.gnCulture) || hasPersonRules(q1.snCulture) || hasPersonRules(q2.gnCulture) ||
             hasPersonRules(q2.snCulture)) &&
            letterPairsShared(q1, q2) >= AlignedPairsShared) {
            // Both names under the cultures of the first, then of the second,
            // where those have regularization rules.
            thread_local questor::Name moved;
            thread_local questor::NameForms recultured;
            for (int under = 1; under <= 2; ++under) {
                const questor::Name& from = under == 1 ? q1 : q2;
                if (!hasPersonRules(from.gnCulture) && !hasPersonRules(from.snCulture)) continue;
                const ComparedName& other = under == 1 ? two : one;
                moved = other.engineName;
                moved.gnCulture = from.gnCulture;
                moved.snCulture = from.snCulture;
                // Where its fields pack alike under its own cultures and these
                // (the same TAQs and terms, and no spelling rules or one
                // file's), its own forms serve with the cultures changed.
                const questor::NameForms* movedForms = nullptr;
                if (other.forms() && packsAlike(1, other.engineName.gnCulture, from.gnCulture) &&
                    packsAlike(2, other.engineName.snCulture, from.snCulture)) {
                    questor::reculturedForms(*other.forms(), from.gnCulture, from.snCulture, recultured);
                    movedForms = &recultured;
                }
                std::string movedJson;
                const questor::ScoreInfo x = under == 1 ? score(q1, one.forms(), moved, movedForms, movedJson)
                                                        : score(moved, movedForms, q2, two.forms(), movedJson);
                if (x.nmScore > info.nmScore) {
                    info = x;
                    if (explain) json = underCulturesExplanation(under, movedJson);
                }
            }
        }
        // A score of the sounds counts at most SOUND_FACTOR (a name score
        // is at most 1): a pair already scored that high needs no sounds,
        // unless the explanation is to show them.
        if (sounding != nullptr && (explain || info.nmScore < SOUND_FACTOR)) {
            thread_local questor::Name s1, s2;
            s1 = q1;
            s2 = q2;
            // A field the sound rules leave without a sound (a short
            // surname such as LI) would be scored as a field that name does
            // not have, against one the other has and sounds, which their
            // spellings never are: the sounds tell nothing of such a pair.
            // Where the other name's field is silent or empty too, they
            // agree.
            bool silenced = false;
            std::string* const fields[2][2] = {{&s1.gn, &s2.gn}, {&s1.sn, &s2.sn}};
            for (std::string* const* pair : fields) {
                bool gone[2];
                for (int k = 0; k < 2; ++k) {
                    const bool written = !pair[k]->empty();
                    *pair[k] = *soundOf(*sounding, *pair[k]);
                    gone[k] = written && pair[k]->empty();
                }
                if ((gone[0] && !pair[1]->empty()) || (gone[1] && !pair[0]->empty())) silenced = true;
            }
            if (!silenced) {
                std::string soundJson;
                const std::shared_ptr<const questor::NameForms> sound1 = formsOf(s1), sound2 = formsOf(s2);
                questor::ScoreInfo sound = score(s1, sound1.get(), s2, sound2.get(), soundJson);
                // The sounds bring spellings of one name together; what
                // namesakes share they leave at its spelled score.
                if (sound.nmScore * SOUND_FACTOR > info.nmScore &&
                    !engine.namesakes(*sound1, *sound2, parms.gnOrOn(), parms.sn())) {
                    info.nmScore = sound.nmScore * SOUND_FACTOR;
                    info.gnScore = sound.gnScore * SOUND_FACTOR;
                    info.snScore = sound.snScore * SOUND_FACTOR;
                    if (explain) json = soundExplanation(*sounding, soundJson, SOUND_FACTOR);
                }
            }
        }
        if (persons && info.nmScore < 1.0) readAsTheOther(one, two, parms.gnOrOn(), parms.sn(), explain, info, json);
        // Two names of different scripts (a name read from another script
        // against a Latin one, as the modules found above tell) whose given
        // names fail their field's threshold are two persons of one family
        // or namesakes of its surname: the surname alone does not make the
        // pair a match, as a list search would not take it. Within one
        // script the pair keeps its score: lists write one person's aliases
        // with given names that differ that much, which the same hold
        // would lose.
        if (persons && one.module != two.module && parms.gnOrOn() && parms.sn() &&
            info.gnScore < parms.gnOrOn()->threshold) {
            const double threshold = std::max(parms.gnOrOn()->nameThreshold, parms.sn()->nameThreshold);
            // A point under the threshold as callers see it in whole
            // percent (the small addition keeps that point when the
            // division falls just short of it).
            const double under = (std::floor(threshold * 100.0) - 1.0 + 1e-6) / 100.0;
            if (info.nmScore > under) {
                info.nmScore = under;
                if (explain) json = givenNamesFailExplanation(json, info);
            }
        }
        result.nameScore = percent(info.nmScore);
        result.surnameScore = percent(info.snScore);
        result.givenNameScore = percent(info.gnScore);
        if (explain) result.log = toWstring(json);
    } catch (const std::exception& e) {
        throw PxException(PX_NAME_COMPARISON, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_NAME_COMPARISON, nullptr);
    }
}

void IScoring::readAsTheOther(const ComparedName& one, const ComparedName& two, questor::CompParms* gn,
                              questor::CompParms* sn, bool explain, questor::ScoreInfo& info, std::string& json) {
    // The texts' own culture decisions (those their parse read them under)
    // are not kept; where they differ so that the surname moved, the two
    // readings go different ways round, which is what is tested. Most
    // pairs are two names read given names first, which needs no more.
    if (one.givenNameFirst && two.givenNameFirst) return;
    const NameLayout* const layoutA = layoutOf(one);
    if (layoutA == nullptr) return;
    const NameLayout* const layoutB = layoutOf(two);
    if (layoutB == nullptr) return;
    const NameLayout& la = *layoutA;
    const NameLayout& lb = *layoutB;
    // Read the same way round, the two differ at most in how many words the
    // surname takes: a word each name holds in another field is a
    // contradiction the engine scores as such.
    if (la.kind() == lb.kind() && la.kind() != NameLayout::Turned) return;
    if (la.words.size() == lb.words.size() && la.sameReading(lb)) return;
    thread_local questor::Name moved;
    for (int under = 1; under <= 2; ++under) {
        // The second name read as the first was, then the first as the
        // second was; each keeps its cultures, and the parameters are those
        // of the first name's, as for every reading of the pair (a search
        // reads its query the other way round under its own).
        NameLayout read;
        if (!(under == 1 ? lb.readAs(la, read) : la.readAs(lb, read))) continue;
        moved = under == 1 ? two.engineName : one.engineName;
        read.fields(moved.gn, moved.sn);
        // The name read anew is packed as its fields now stand: they are
        // part of the key of its forms, so forms of one reading never serve
        // another.
        const std::shared_ptr<const questor::NameForms> movedForms = formsOf(moved);
        const questor::NameForms* kept = under == 1 ? one.forms() : two.forms();
        std::shared_ptr<const questor::NameForms> packedNow;
        if (!kept) kept = (packedNow = formsOf(under == 1 ? one.engineName : two.engineName)).get();
        const questor::NameForms& first = under == 1 ? *kept : *movedForms;
        const questor::NameForms& second = under == 1 ? *movedForms : *kept;
        std::string readJson;
        const questor::ScoreInfo r =
            explain ? engine.nameScore(first, second, gn, sn, readJson) : engine.nameScore(first, second, gn, sn);
        if (r.nmScore > info.nmScore) {
            info = r;
            if (explain) json = sharedReadingExplanation(under, moved.gn, moved.sn, readJson);
        }
    }
}

void IScoring::compareCore(const PreprocessedName& name1, const PreprocessedName& name2,
                           const CompParmsOverrides& overrides, PreprocessedNameCompareData& result) {
    checkPreprocessed(name1);
    checkPreprocessed(name2);
    // Categories and cultures come from the first name only. The engine
    // reads both blobs where the caller holds them: it checks every
    // position against the lengths before it reads.
    const bool persons = name1[1] == 1 && name2[1] == 1;
    Parms parms(parmsDefaults, persons, name1[2], name1[3], overrides);

    try {
        const questor::ScoreInfo info =
            engine.compare(name1.data(), name1.size(), name2.data(), name2.size(), parms.gnOrOn(), parms.sn());
        result.nameScore = percent(info.nmScore);
        result.surnameScore = percent(info.snScore);
        result.givenNameScore = percent(info.gnScore);
    } catch (const std::exception& e) {
        throw PxException(PX_NAME_COMPARISON, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_NAME_COMPARISON, nullptr);
    }
}

}  // namespace onomix
