/*
 * Generates synthetic person and organisation records from a name corpus. Corpus::load reads three
 * CSV tables into per-culture data: weighted given-name and surname lists, organisation words and
 * legal forms. Generator picks a culture by the weights parsed from the mix, decides between
 * person and organisation, and draws the names from that culture's data. All draws come from one
 * seeded Random, so the draw order fixes the output for a seed. writeList drives the Generator for
 * the requested count and writes each record through the CSV writer.
 */
#include "namegen/namegen.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "runtime/zylio.h"

namespace onomix {
namespace namegen {

namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
    // One splitmix64 step: advances the state by a fixed increment and scrambles the result. It is
    // used only to seed Random.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Called only with 7 and 45, so both shift amounts stay within 1 to 63.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Digits only, no sign, no blanks; false on anything else or on overflow.
bool readNumber(const std::string& text, std::uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

bool readCulture(const std::string& text, int& culture) {
    std::uint64_t value = 0;
    // Accepts only FIRST_CULTURE to LAST_CULTURE, so callers can index per-culture arrays with the
    // result.
    if (!readNumber(text, value) || value < FIRST_CULTURE || value > LAST_CULTURE) return false;
    culture = static_cast<int>(value);
    return true;
}

// Reads one corpus file: checks its header and hands every further row, with
// its line number, to the row reader, which returns an error text or "".
template <typename RowReader>
void readTable(const std::string& path, const std::vector<std::string>& header, RowReader readRow) {
    {
        // The CSV reader cannot tell a missing file from an empty one.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) throw std::runtime_error(path + ": cannot be opened");
    }
    io::CsvReader reader(path.c_str(), false);
    std::vector<std::string> fields;
    // The header must equal the expected names exactly and in the same order.
    if (!reader.readRecord(fields) || fields != header) {
        throw std::runtime_error(path + ":1: header is not the expected one");
    }
    std::size_t line = 1;
    while (reader.readRecord(fields)) {
        ++line;
        std::string error;
        if (fields.size() != header.size()) {
            error = "expected " + std::to_string(header.size()) + " fields, found " + std::to_string(fields.size());
        } else if (fields[0].empty()) {
            error = "empty text";
        } else {
            error = readRow(fields);
        }
        if (!error.empty()) {
            throw std::runtime_error(path + ":" + std::to_string(line) + ": " + error);
        }
    }
}

const std::string& pickOne(const std::vector<std::string>& texts, Random& random) {
    // The list must not be empty; every element is equally likely.
    return texts[random.below(texts.size())];
}

// Share (percent) of persons with a second given name or a second surname, by
// culture: middle names are common among Anglo, French and German names,
// double given names in Arabic, Pakistani and Afghan use, and Hispanic names
// carry both parents' surnames.
unsigned secondGivenPercent(int culture) {
    // Cultures not listed never get a second given name.
    switch (culture) {
    case 1:
        return 30;
    case 2:
        return 20;
    case 4:
        return 25;
    case 7:
        return 15;
    case 8:
        return 15;
    case 13:
        return 20;
    case 16:
        return 10;
    default:
        return 0;
    }
}

unsigned secondSurnamePercent(int culture) { return culture == 4 ? 60 : 0; }

// Chinese, Korean, Japanese and Vietnamese names are said surname first.
bool surnameFirst(int culture) { return culture == 3 || culture == 5 || culture == 15 || culture == 17; }

// Percent of organisation names that get a legal form, when their culture has any.
const unsigned LEGAL_FORM_PERCENT = 85;

}  // namespace

// ---------------------------------------------------------------------------

Random::Random(std::uint64_t seed) {
    // The four state words are drawn in turn from a splitmix64 sequence started at the seed, so
    // each seed yields one fixed stream.
    std::uint64_t state = seed;
    for (std::uint64_t& s : s_) s = splitmix64(state);
}

std::uint64_t Random::next() {
    // A xoshiro256** step: the output scrambles word 1 before the state is mixed. Reordering the
    // steps below would change every stream.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

std::uint64_t Random::below(std::uint64_t bound) {
    // Multiply-shift: the high half of a 128-bit product. Its bias is below
    // bound / 2^64, far too small to matter for sample data.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * bound) >> 64);
}

// ---------------------------------------------------------------------------

void WeightedList::add(const std::string& text, std::uint64_t count) {
    // Zero counts add nothing, so no name is ever listed with weight 0.
    if (count == 0) return;
    const std::uint64_t before = total();
    if (before > std::numeric_limits<std::uint64_t>::max() - count) {
        throw std::runtime_error("name counts add up beyond 64 bits");
    }
    texts_.push_back(text);
    // cumulative_ holds running totals: adding A with 3 and then B with 5 gives 3 and 8.
    cumulative_.push_back(before + count);
}

const std::string& WeightedList::pick(Random& random) const {
    const std::uint64_t draw = random.below(total());
    // upper_bound finds the first total above the draw. With totals 3 and 8, draws 0 to 2 pick A
    // and draws 3 to 7 pick B, matching the weights 3 and 5.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), draw);
    return texts_[static_cast<std::size_t>(it - cumulative_.begin())];
}

// ---------------------------------------------------------------------------

const CultureData& Corpus::culture(int number) const {
    if (number < FIRST_CULTURE || number > LAST_CULTURE) {
        throw std::out_of_range("culture " + std::to_string(number) + " is not one of 1..17");
    }
    // cultures_ is indexed by the culture number itself.
    return cultures_[number];
}

CultureData& Corpus::culture(int number) {
    // Shares the range check of the const overload; the cast is sound because this object is not
    // const.
    return const_cast<CultureData&>(static_cast<const Corpus&>(*this).culture(number));
}

Corpus Corpus::load(const std::string& dir) {
    Corpus corpus;

    // A name's rows for several countries are summed before the lists are
    // built, keeping the order of first appearance (the corpus's rank order).
    struct Pending {
        std::vector<std::string> order;
        std::unordered_map<std::string, std::uint64_t> counts;
    };
    // Indexed by culture number and by field, 0 for given names and 1 for surnames.
    Pending pending[LAST_CULTURE + 1][2];
    readTable(dir + "/names.csv", {"text", "field", "culture", "country", "count"},
              [&](const std::vector<std::string>& f) -> std::string {
                  int field;
                  if (f[1] == "given") {
                      field = 0;
                  } else if (f[1] == "surname") {
                      field = 1;
                  } else {
                      return "field is neither given nor surname";
                  }
                  int culture = 0;
                  if (!readCulture(f[2], culture)) return "culture is not one of 1..17";
                  // The country is checked for form only and plays no part in the key of the sum.
                  if (f[3].size() != 2 || f[3][0] < 'A' || f[3][0] > 'Z' || f[3][1] < 'A' || f[3][1] > 'Z') {
                      return "country is not a two-letter code";
                  }
                  std::uint64_t count = 0;
                  // Zero counts are refused here, so every text in order really enters its list
                  // later.
                  if (!readNumber(f[4], count) || count == 0) return "count is not a positive number";
                  Pending& p = pending[culture][field];
                  // emplace inserts 0 only for a new text, whose first row fixes its place in
                  // order.
                  auto inserted = p.counts.emplace(f[0], 0);
                  if (inserted.second) p.order.push_back(f[0]);
                  std::uint64_t& sum = inserted.first->second;
                  if (sum > std::numeric_limits<std::uint64_t>::max() - count) {
                      return "count adds up beyond 64 bits";
                  }
                  sum += count;
                  return "";
              });
    for (int c = FIRST_CULTURE; c <= LAST_CULTURE; ++c) {
        for (int field = 0; field < 2; ++field) {
            WeightedList& list = field == 0 ? corpus.cultures_[c].given : corpus.cultures_[c].surname;
            const Pending& p = pending[c][field];
            // at cannot fail, since every text in order was also inserted into counts.
            for (const std::string& text : p.order) list.add(text, p.counts.at(text));
        }
    }

    readTable(dir + "/org_words.csv", {"text", "kind", "culture"},
              [&](const std::vector<std::string>& f) -> std::string {
                  int culture = 0;
                  if (!readCulture(f[2], culture)) return "culture is not one of 1..17";
                  // Each row appends, so a word listed twice is drawn twice as often.
                  if (f[1] == "adjective") {
                      corpus.cultures_[culture].adjectives.push_back(f[0]);
                  } else if (f[1] == "noun") {
                      corpus.cultures_[culture].nouns.push_back(f[0]);
                  } else {
                      return "kind is neither adjective nor noun";
                  }
                  return "";
              });

    readTable(dir + "/org_legal_forms.csv", {"text", "culture", "country", "position"},
              [&](const std::vector<std::string>& f) -> std::string {
                  int culture = 0;
                  if (!readCulture(f[1], culture)) return "culture is not one of 1..17";
                  LegalForm form;
                  form.text = f[0];
                  if (f[3] == "prefix") {
                      form.prefix = true;
                  } else if (f[3] != "suffix") {
                      return "position is neither prefix nor suffix";
                  }
                  // The same form registered for several countries of one
                  // culture is one form of that culture.
                  std::vector<LegalForm>& forms = corpus.cultures_[culture].legalForms;
                  for (const LegalForm& known : forms) {
                      // The country is ignored here; a form counts as known when its text and
                      // position match.
                      if (known.text == form.text && known.prefix == form.prefix) return "";
                  }
                  forms.push_back(form);
                  return "";
              });
    return corpus;
}

// ---------------------------------------------------------------------------

std::vector<std::pair<int, unsigned>> parseMix(const std::string& text) {
    std::vector<std::pair<int, unsigned>> mix;
    // An empty mix means every culture at weight 1, which the Generator fills in.
    if (text == "all") return mix;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // "1:60,4:25,3:15" yields (1, 60), (4, 25), (3, 15) in that order, and an item without a
        // colon, such as "5", weighs 1. An empty item, from empty text or from a doubled or
        // trailing comma, fails the culture check.
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t colon = item.find(':');
        const std::string cultureText = item.substr(0, colon);
        int culture = 0;
        if (!readCulture(cultureText, culture)) {
            throw std::invalid_argument("culture mix: \"" + cultureText + "\" is not a culture number 1..17");
        }
        std::uint64_t weight = 1;
        if (colon != std::string::npos) {
            const std::string weightText = item.substr(colon + 1);
            // The weight must fit in unsigned, and 0 is refused so that every named culture can be
            // drawn.
            if (!readNumber(weightText, weight) || weight == 0 || weight > std::numeric_limits<unsigned>::max()) {
                throw std::invalid_argument("culture mix: \"" + weightText + "\" is not a positive weight");
            }
        }
        for (const auto& known : mix) {
            if (known.first == culture) {
                throw std::invalid_argument("culture mix: culture " + cultureText + " named twice");
            }
        }
        mix.emplace_back(culture, static_cast<unsigned>(weight));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return mix;
}

// ---------------------------------------------------------------------------

Generator::Generator(const Corpus& corpus, const Options& options)
    : corpus_(corpus), options_(options), random_(options.seed) {
    if (options_.orgPercent > 100) {
        throw std::invalid_argument("organisation share " + std::to_string(options_.orgPercent) +
                                    " is above 100 percent");
    }
    std::vector<std::pair<int, unsigned>> mix = options_.mix;
    if (mix.empty()) {
        // Same default as "all": every culture at weight 1.
        for (int c = FIRST_CULTURE; c <= LAST_CULTURE; ++c) mix.emplace_back(c, 1);
    }
    std::uint64_t total = 0;
    for (const auto& entry : mix) {
        const CultureData& data = corpus_.culture(entry.first);
        // Checking this here keeps person and organisation from drawing from an empty name list.
        if (data.given.empty() || data.surname.empty()) {
            throw std::invalid_argument("culture " + std::to_string(entry.first) +
                                        " has no given names or no surnames in the corpus");
        }
        if (entry.second == 0) {
            throw std::invalid_argument("culture " + std::to_string(entry.first) + " has weight 0");
        }
        total += entry.second;
        cultures_.push_back(entry.first);
        // Running totals as in WeightedList: the mix 1:60,4:25,3:15 gives 60, 85, 100, and a draw
        // of 70 picks culture 4.
        cumulative_.push_back(total);
    }
}

int Generator::pickCulture() {
    const std::uint64_t draw = random_.below(cumulative_.back());
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), draw);
    return cultures_[static_cast<std::size_t>(it - cumulative_.begin())];
}

void Generator::next(std::vector<std::string>& fields) {
    // The first field numbers the records from 1.
    ++produced_;
    // Draws happen in a fixed order: culture, then kind, then the name parts. Changing that order
    // changes every file made from a seed.
    const int culture = pickCulture();
    fields.clear();
    fields.push_back(std::to_string(produced_));
    if (random_.below(100) < options_.orgPercent) {
        organisation(culture, fields);
    } else {
        person(culture, fields);
    }
}

void Generator::person(int culture, std::vector<std::string>& fields) {
    const CultureData& data = corpus_.culture(culture);
    std::string given = data.given.pick(random_);
    if (random_.below(100) < secondGivenPercent(culture)) {
        const std::string& second = data.given.pick(random_);
        // A repeated draw is dropped rather than drawn again, so two-part names come out somewhat
        // rarer than the percent.
        if (second != given) given += " " + second;
    }
    std::string surname = data.surname.pick(random_);
    if (random_.below(100) < secondSurnamePercent(culture)) {
        const std::string& second = data.surname.pick(random_);
        if (second != surname) surname += " " + second;
    }
    const std::string code = std::to_string(culture);
    // A person record holds P, the surname, the given names, then the culture number in two
    // fields.
    fields.push_back("P");
    fields.push_back(surname);
    fields.push_back(given);
    fields.push_back(code);
    fields.push_back(code);
}

void Generator::organisation(int culture, std::vector<std::string>& fields) {
    const CultureData& data = corpus_.culture(culture);
    const CultureData& english = corpus_.culture(1);
    // Cultures without words of their own name their companies with English
    // ones, as many companies do.
    const std::vector<std::string>& nouns = data.nouns.empty() ? english.nouns : data.nouns;
    // A culture uses its own adjective-noun pairs only when it has both kinds of word; otherwise
    // both words come from culture 1, so a pair never mixes the two sources.
    const bool ownPair = !data.adjectives.empty() && !data.nouns.empty();
    const std::vector<std::string>& pairAdjectives = ownPair ? data.adjectives : english.adjectives;
    const std::vector<std::string>& pairNouns = ownPair ? data.nouns : english.nouns;

    std::string name;
    const std::uint64_t pattern = random_.below(100);
    // Shares out of 100: 30 give a surname alone (every time when there are no nouns), 15 two
    // surnames joined by &, 20 a surname and a noun, and 20 an adjective-noun pair. The remaining
    // 15, plus those 20 when there are no adjectives, give a person's name in the culture's order.
    if (pattern < 30 || nouns.empty()) {
        name = data.surname.pick(random_);
    } else if (pattern < 45) {
        name = data.surname.pick(random_);
        name += " & ";
        name += data.surname.pick(random_);
    } else if (pattern < 65) {
        name = data.surname.pick(random_);
        name += " ";
        name += pickOne(nouns, random_);
    } else if (pattern < 85 && !pairAdjectives.empty()) {
        name = pickOne(pairAdjectives, random_);
        name += " ";
        name += pickOne(pairNouns, random_);
    } else {
        const std::string& given = data.given.pick(random_);
        const std::string& surname = data.surname.pick(random_);
        name = surnameFirst(culture) ? surname + " " + given : given + " " + surname;
    }
    if (!data.legalForms.empty() && random_.below(100) < LEGAL_FORM_PERCENT) {
        const LegalForm& form = data.legalForms[random_.below(data.legalForms.size())];
        // The form goes before or after the name, as its position in the corpus says.
        name = form.prefix ? form.text + " " + name : name + " " + form.text;
    }
    fields.push_back("O");
    fields.push_back(name);
}

// ---------------------------------------------------------------------------

void writeList(const Corpus& corpus, const Options& options, const std::string& path) {
    Generator generator(corpus, options);
    io::CsvWriter writer(path.c_str(), false);
    // Checked before the first record is generated, so a bad path fails without any generation
    // work.
    if (!writer.good()) throw std::runtime_error(path + ": cannot be written");
    std::vector<std::string> fields;
    for (std::uint64_t i = 0; i < options.count; ++i) {
        generator.next(fields);
        if (!writer.writeRecord(fields)) throw std::runtime_error(path + ": write failed");
    }
}

}  // namespace namegen
}  // namespace onomix
