// The list-file loader of embedded datalists: reading list files record by
// record, and turning each record into one or more entries of a new list.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "filter/RuleCatInfo.h"
#include "runtime/TextCharacters.h"
#include "runtime/Thread.h"
#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"
#include "service/isshared.h"

namespace onomix {

namespace {

// Reads a list file as comma-separated records. A carriage return is dropped
// wherever it stands; a double quote toggles quoting and two of them inside
// quotes keep one; a line feed ends the record, except inside quotes in
// multi-line mode. The end of the file ends the input, keeping a last field
// only when it is not empty.
//
// A NUL byte ends the input too when nothing but NUL bytes follows it (files
// padded to a block size); with data after it the file is refused rather
// than losing the rest of it without a word.
class CsvFileReader : public std::ifstream {
public:
    enum Result { RECORD, END, DATA_AFTER_NUL };

    CsvFileReader(const char* path, bool multiLine)
        : std::ifstream(path, std::ios::in | std::ios::binary), multiLine_(multiLine), ended_(false), blank_(false) {}
    ~CsvFileReader() override {}

    // The next record's fields. With DATA_AFTER_NUL, the fields read before
    // the NUL.
    Result readRecord(std::vector<std::string>& fields) {
        fields.clear();
        blank_ = true;
        if (ended_) return END;
        std::streambuf& in = *rdbuf();
        std::string field;
        bool quoting = false;
        for (;;) {
            const int c = in.sbumpc();
            if (c == EOF || c == 0) {
                ended_ = true;
                if (!field.empty()) fields.push_back(field);
                if (c == 0 && !onlyNulsFollow(in)) return DATA_AFTER_NUL;
                return fields.empty() ? END : RECORD;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') blank_ = false;
            switch (c) {
            case '\r':
                break;
            case '"':
                if (quoting && in.sgetc() == '"') {
                    in.sbumpc();
                    field += '"';
                } else {
                    quoting = !quoting;
                }
                break;
            case ',':
                if (quoting) {
                    field += ',';
                } else {
                    fields.push_back(field);
                    field.clear();
                }
                break;
            case '\n':
                if (multiLine_ && quoting) {
                    field += '\n';
                } else {
                    fields.push_back(field);
                    return RECORD;
                }
                break;
            default:
                field += static_cast<char>(c);
            }
        }
    }

    // Whether the record last read was a blank line: nothing but blanks,
    // tabs and carriage returns before its line feed (or the end).
    bool blank() const { return blank_; }

private:
    static bool onlyNulsFollow(std::streambuf& in) {
        for (int c = in.sbumpc(); c != EOF; c = in.sbumpc())
            if (c != 0) return false;
        return true;
    }

    bool multiLine_;
    bool ended_;
    bool blank_;
};

const int PARSE_THRESHOLD = 70;
// The words whose classifier scores a list file's loader keeps.
const size_t LIST_WORDS = 8192;
const Culture CHINESE = 3;

// A decimal number as the list file writes it: white space, a sign, digits up
// to the first other character (none: 0). False when it lies beyond the int
// range: such a number must not wrap into a valid culture.
bool readNumber(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n > INT_MAX || n < INT_MIN) return false;
    value = static_cast<int>(n);
    return true;
}

bool validCulture(const std::string& text, int& culture) {
    return readNumber(text, culture) && ((culture >= 0 && culture <= 20) || (culture >= 41 && culture <= 60));
}

std::string fieldText(const parser::ParsedName& name, parser::FieldType type) {
    return name.field(type).getTransformedText();
}

// A record the loader refuses, and why; the caller reports it with the
// record's text.
struct Refused {
    std::string why;
};

// What the fields of a record hold, by position, as a refusal names them.
const char* const FIELD_NAMES[11] = {"id",
                                     "category code",
                                     "surname or name",
                                     "given name",
                                     "surname culture",
                                     "given-name culture",
                                     "original surname",
                                     "original given name",
                                     "original-script flag",
                                     "alternative-parse flag",
                                     "no-personal-entry flag"};

[[noreturn]] void refuseField(size_t i, const std::string& why) {
    throw Refused{"field " + std::to_string(i + 1) + " (" + FIELD_NAMES[i] + "): " + why};
}

const char* const OVER_LIMITS = "a name over 1024 bytes or 64 words once transliterated";
const char* const CULTURE_RANGE = "not a culture 0 to 20 or 41 to 60";
// The list refuses an entry it cannot search for: one without a letter or
// digit once transliterated.
const char* const REFUSED_ENTRY = "the list does not take its entry (a blank name)";

// The limits createName holds a name's texts to, for each of the texts.
void withinLimits(std::initializer_list<const std::string*> texts) {
    for (const std::string* t : texts)
        if (!ISShared::withinLimits(*t)) throw Refused{OVER_LIMITS};
}

// A person's surname and given name, and the full name they make.
void personWithinLimits(const std::string& sn, const std::string& gn) {
    withinLimits({&sn, &gn});
    if (!sn.empty() && !gn.empty() && !ISShared::withinLimits(gn + " " + sn)) throw Refused{OVER_LIMITS};
}

// Turns the records of one file into entries of one list.
class RecordLoader {
public:
    RecordLoader(bool includeTaqs, ISShared& shared, const EmbeddedDatalist::EntrySink& sink)
        : includeTaqs_(includeTaqs), shared_(shared), sink_(sink), scratch_(shared, LIST_WORDS) {}

    void load(const std::vector<std::string>& record) {
        // The texts of the name (surname or whole name, given name, their
        // originals) without format characters, as the service takes every
        // text.
        std::vector<std::string> f(record);
        for (size_t i : {2, 3, 6, 7})
            if (i < f.size()) ISShared::removeFormatCharacters(f[i]);
        const size_t n = f.size();
        if (n < 3 || n > 11) throw Refused{"a record has 3 to 11 fields, this one " + std::to_string(n)};
        // Every field is kept whole or the record is refused: a NUL, a lone
        // surrogate, a non-character or bytes that are no UTF-8 are never
        // stored changed. The texts are held to the limits of a caller's
        // text (the transliterated ones below, as they are made).
        for (size_t i = 0; i < n; ++i) {
            const std::string fault = textFault(f[i]);
            if (!fault.empty()) refuseField(i, fault);
            if ((i == 2 || i == 3 || i == 6 || i == 7) && f[i].size() > ISShared::MAX_TEXT_BYTES)
                refuseField(i, "over " + std::to_string(ISShared::MAX_TEXT_BYTES) + " bytes");
        }
        const std::string& id = f[0];
        std::string code = f[1];
        if (code.empty())
            code = n < 4 || f[3].empty() ? std::string(EmbeddedDatalist::getCategory(shared_, f[2])) : "P";
        const char c = code.size() == 1 ? static_cast<char>(code[0] & ~0x20) : 0;  // ASCII upper case
        if (c != 'B' && c != 'P' && c != 'O') refuseField(1, "not B, P or O");

        if (c == 'B' || c == 'O') organisation(f, id);
        if ((c == 'B' || c == 'P') && !(n == 11 && f[10] == "1")) {
            if (n == 3)
                wholeName(f, id);
            else
                person(f, id);
        }
    }

    void add(const questor::Name& name, const std::string& id, bool altParse) {
        if (!sink_(name, id, altParse)) throw Refused{REFUSED_ENTRY};
    }

    static questor::Name personName(const std::string& gn, const std::string& sn, Culture gnCulture, Culture snCulture,
                                    const std::string& origGn, const std::string& origSn, int script) {
        return EmbeddedDatalist::personEntry(sn, gn, snCulture, gnCulture, origSn, origGn,
                                             static_cast<ScriptType>(script));
    }

    // Surname and given-name cultures of a Latin pair; a field the decision
    // leaves Ambiguous takes the whole name's culture.
    void classify(const std::string& sn, const std::string& gn, Culture& snCulture, Culture& gnCulture) {
        NCData d;
        shared_.classify(sn, gn, d, &scratch_);
        snCulture = d.surnameCulture == 0 ? d.nameCulture : d.surnameCulture;
        gnCulture = d.givenNameCulture == 0 ? d.nameCulture : d.givenNameCulture;
    }

    void organisation(const std::vector<std::string>& f, const std::string& id) {
        std::string latin, second;
        bool split = false;
        shared_.transliterateCore(toWstring(f[2]), latin, second, split);
        if (split) refuseField(2, "an organisation name read as a Han person's name");
        withinLimits({&latin});
        questor::Name name;
        name.gn = latin;
        name.gnCulture = name.snCulture = 0;
        name.category = 2;
        name.origGn = f.size() >= 4 ? f[3] : f[2];
        add(name, id, false);
    }

    // The parser's other readings of a Latin text, each unless `skip` says
    // it is stored already.
    template <typename Skip, typename Entry>
    void readings(const std::string& text, Skip skip, Entry entry) {
        NPData parsed;
        shared_.parse(text, PARSE_THRESHOLD, parsed, &scratch_);
        for (size_t i = 0; i < parsed.count(); ++i) {
            const parser::ParsedName* own = &parsed.names->names[i];
            const parser::ParsedName* re = i < parsed.readings.size() ? parsed.readings[i].get() : nullptr;
            if (!skip(*own)) entry(*own, false);
            if (re && !skip(*re)) entry(*re, true);
        }
    }

    // One reading as a personal entry: cultures from the Han flag or the
    // decision, then the title and qualifier folded in when the datalist
    // keeps them.
    void readingEntry(const parser::ParsedName& reading, bool han, const std::string& origGn, const std::string& origSn,
                      int script, bool altParse, const std::string& id) {
        std::string sn = fieldText(reading, parser::FT_SURNAME);
        std::string gn = fieldText(reading, parser::FT_GIVEN_NAMES);
        const std::string title = fieldText(reading, parser::FT_TITLE);
        const std::string qualifier = fieldText(reading, parser::FT_QUALIFIER);
        personWithinLimits(sn, gn);
        withinLimits({&title, &qualifier});
        Culture snCulture = CHINESE, gnCulture = CHINESE;
        if (!han) classify(sn, gn, snCulture, gnCulture);
        if (includeTaqs_) {
            if (!title.empty()) gn = gn.empty() ? title : title + " " + gn;
            if (!qualifier.empty()) sn = sn.empty() ? qualifier : sn + " " + qualifier;
        }
        add(personName(gn, sn, gnCulture, snCulture, origGn, origSn, script), id, altParse);
    }

    // Three fields: the whole name in field 2.
    void wholeName(const std::vector<std::string>& f, const std::string& id) {
        std::string first, second;
        bool split = false;
        shared_.transliterateCore(toWstring(f[2]), first, second, split);
        withinLimits({&first, &second});
        const int script = split ? 1 : 0;
        if (split) add(personName(second, first, CHINESE, CHINESE, "", f[2], 1), id, false);
        readings(
            second + " " + first,
            [&](const parser::ParsedName& r) { return !first.empty() && fieldText(r, parser::FT_SURNAME) == first; },
            [&](const parser::ParsedName& r, bool alt) { readingEntry(r, split, "", f[2], script, alt, id); });
    }

    // Four to eleven fields: surname and given name apart.
    void person(const std::vector<std::string>& f, const std::string& id) {
        const size_t n = f.size();
        const bool altParse = n >= 10 && f[9] == "1";
        std::string sn, gn;
        bool han = false;
        if (n <= 6) {
            shared_.transliterateCore(toWstring(f[2]), toWstring(f[3]), sn, gn, han);
        } else {
            shared_.transliterate(toWstring(f[2]), sn);
            shared_.transliterate(toWstring(f[3]), gn);
        }
        personWithinLimits(sn, gn);
        const std::string& origSn = n >= 7 ? f[6] : f[2];
        const std::string& origGn = n >= 8 ? f[7] : f[3];

        int c4 = 0, c5 = 0;
        if (n >= 5 && !validCulture(f[4], c4)) refuseField(4, CULTURE_RANGE);
        if (n >= 6 && !validCulture(f[5], c5)) refuseField(5, CULTURE_RANGE);
        Culture snCulture = c4, gnCulture = c5;
        if (n < 6) {
            if (han)
                snCulture = gnCulture = CHINESE;
            else
                classify(sn, gn, snCulture, gnCulture);
        }

        int script = han ? 1 : 0;
        if (n >= 9) {
            int flag = 0;
            script = readNumber(f[8], flag) && flag == 1 ? 1 : 0;
        }

        add(personName(gn, sn, gnCulture, snCulture, origGn, origSn, script), id, altParse);
        if (n > 6) return;
        readings(
            gn + " " + sn,
            [&](const parser::ParsedName& r) {
                return fieldText(r, parser::FT_SURNAME) == sn && fieldText(r, parser::FT_GIVEN_NAMES) == gn;
            },
            [&](const parser::ParsedName& r, bool) { readingEntry(r, han, origGn, origSn, script, true, id); });
    }

    bool includeTaqs_;
    ISShared& shared_;
    const EmbeddedDatalist::EntrySink& sink_;
    // The parses of the file's records and the culture decisions of their
    // readings share one scratch: each word of the file is looked up in the
    // classifier once, as far as its room goes.
    ISShared::Scratch scratch_;
};

// Threads of list loads in the process: a load takes helpers only for cores
// that other loads leave free.
std::atomic<int>& loadingThreads() {
    static std::atomic<int> count{0};
    return count;
}

class LoadingThreads {
public:
    explicit LoadingThreads(int n) : n_(n) { loadingThreads() += n_; }
    ~LoadingThreads() { loadingThreads() -= n_; }
    LoadingThreads(const LoadingThreads&) = delete;
    LoadingThreads& operator=(const LoadingThreads&) = delete;

private:
    int n_;
};

const int MAX_HELPERS = 3;
// Smaller files are read on their own thread: helpers would save little of
// their time, and threads started at every start of a service leave the
// allocator's memory behind them.
const long long HELPED_BYTES = 1 << 20;

int helpersToTake(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size < HELPED_BYTES) return 0;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(0, std::min(MAX_HELPERS, cores - loadingThreads().load()));
}

// Records turned into entries on helper threads, the entries handed to the
// sink on the reading thread in file order. A record's entries are those its
// loader gave before it failed, then its failure: the sink sees what it
// would have seen had the reading thread loaded the record itself.
class RecordPipeline {
public:
    RecordPipeline(int helpers, bool includeTaqs, ISShared& shared, const EmbeddedDatalist::EntrySink& sink)
        : sink_(sink), counted_(helpers) {
        try {
            for (int i = 0; i < helpers; ++i)
                threads_.emplace_back([this, includeTaqs, &shared] { work(includeTaqs, shared); });
        } catch (...) {
            stop();
            throw;
        }
    }

    ~RecordPipeline() { stop(); }

    RecordPipeline(const RecordPipeline&) = delete;
    RecordPipeline& operator=(const RecordPipeline&) = delete;

    // Hands a record on; records loaded meanwhile go to the sink first. A
    // failure is raised with `number` and `fields` set to its record.
    void submit(long long number, const std::vector<std::string>& fields, long long& errorNumber,
                std::vector<std::string>& errorFields) {
        if (!filling_) filling_ = std::make_shared<Batch>();
        filling_->records.emplace_back();
        filling_->records.back().number = number;
        filling_->records.back().fields = fields;
        if (filling_->records.size() == BATCH) send();
        pass(MAX_WAITING, errorNumber, errorFields);
    }

    // Every record handed on goes to the sink.
    void finish(long long& errorNumber, std::vector<std::string>& errorFields) {
        if (filling_) send();
        pass(0, errorNumber, errorFields);
    }

private:
    void stop() {
        // Batches still queued are passed over; a null batch ends a helper.
        stop_ = true;
        for (size_t i = 0; i < threads_.size(); ++i) work_.put(nullptr);
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    struct Entry {
        questor::Name name;
        std::string id;
        bool altParse;
    };
    struct Record {
        long long number = 0;
        std::vector<std::string> fields;
        std::vector<Entry> entries;
        std::exception_ptr error;
    };
    struct Batch {
        std::vector<Record> records;
        bool done = false;
    };
    static const size_t BATCH = 128;
    // Batches handed on and not yet passed to the sink, at most.
    static const size_t MAX_WAITING = 4 * MAX_HELPERS;

    void send() {
        work_.put(filling_);
        waiting_.push_back(filling_);
        filling_.reset();
    }

    void pass(size_t keep, long long& errorNumber, std::vector<std::string>& errorFields) {
        while (waiting_.size() > keep) {
            std::shared_ptr<Batch> front = waiting_.front();
            {
                MutexGuard g(doneMutex_);
                while (!front->done) done_.wait(doneMutex_);
            }
            for (Record& r : front->records) {
                for (const Entry& e : r.entries) {
                    bool taken = false;
                    try {
                        taken = sink_(e.name, e.id, e.altParse);
                    } catch (...) {
                        // What the sink raises names this record too.
                        errorNumber = r.number;
                        errorFields = r.fields;
                        throw;
                    }
                    if (!taken) {
                        errorNumber = r.number;
                        errorFields = r.fields;
                        throw Refused{REFUSED_ENTRY};
                    }
                }
                if (r.error) {
                    errorNumber = r.number;
                    errorFields = r.fields;
                    std::rethrow_exception(r.error);
                }
            }
            waiting_.pop_front();
        }
    }

    void work(bool includeTaqs, ISShared& shared) {
        std::vector<Entry>* target = nullptr;
        const EmbeddedDatalist::EntrySink collect = [&target](const questor::Name& name, const std::string& id,
                                                              bool altParse) {
            target->push_back(Entry{name, id, altParse});
            return true;
        };
        RecordLoader loader(includeTaqs, shared, collect);
        for (;;) {
            const std::shared_ptr<Batch> batch = work_.take();
            if (!batch) return;
            if (stop_) continue;
            for (Record& r : batch->records) {
                target = &r.entries;
                try {
                    loader.load(r.fields);
                } catch (...) {
                    r.error = std::current_exception();
                }
            }
            {
                MutexGuard g(doneMutex_);
                batch->done = true;
            }
            done_.broadcast();
        }
    }

    const EmbeddedDatalist::EntrySink& sink_;
    LoadingThreads counted_;
    std::shared_ptr<Batch> filling_;
    std::deque<std::shared_ptr<Batch>> waiting_;  // the reading thread's, in file order
    SafeQueue<std::shared_ptr<Batch>> work_;
    Mutex doneMutex_;  // guards every batch's `done`
    Condition done_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

ustring EmbeddedDatalist::getCategory(ISShared& shared, const ustring& text) {
    std::string first, second;
    bool split = false;
    shared.transliterateCore(toWstring(text), first, second, split);
    if (split) return "P";
    sievra::CategoryData d;
    shared.categorize(first, d);
    if (d.category == sievra::UNKNOWN || d.category == sievra::BOTH) return "B";
    return d.category == sievra::PERSON ? "P" : "O";
}

namespace {

// The fields joined by commas, each quoted as a list file would need it.
std::string joinedFields(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const std::string& f = fields[i];
        const bool quote = !f.empty() && (f.find_first_of(",\"\n") != std::string::npos || f.front() == ' ' ||
                                          f.front() == '\t' || f.back() == ' ' || f.back() == '\t');
        if (!quote) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

}  // namespace

ustring EmbeddedDatalist::makeRecord(long long number, const std::vector<std::string>& fields) {
    return std::to_string(number) + ":" + joinedFields(fields);
}

std::string EmbeddedDatalist::refusedRecord(long long number, const std::vector<std::string>& fields,
                                            const std::string& why) {
    std::string text = std::to_string(number) + ": " + why;
    const std::string joined = joinedFields(fields);
    if (!joined.empty()) text += ": " + shownText(joined);
    return text;
}

void EmbeddedDatalist::readListFile(const ustring& path, bool multiLine, bool includeTaqs, ISShared& shared,
                                    const EntrySink& sink, int helpers) {
    CsvFileReader in(path.c_str(), multiLine);
    if (!in.is_open()) throw PxException(PX_LIST_LOAD, std::string(path));
    const LoadingThreads reading(1);
    if (helpers < 0) helpers = helpersToTake(path);
    std::unique_ptr<RecordLoader> loader;
    std::unique_ptr<RecordPipeline> pipeline;
    if (helpers == 0)
        loader.reset(new RecordLoader(includeTaqs, shared, sink));
    else
        pipeline.reset(new RecordPipeline(helpers, includeTaqs, shared, sink));
    std::vector<std::string> fields;
    long long number = 0;
    // Blank lines are held back: after the last record they are an editor's
    // trailing line ends and are passed over; a record after them makes the
    // first of them the refused record, as any blank line is.
    long long firstBlank = 0;
    std::vector<std::string> firstBlankFields;
    // Records handed on before a failure of the reading itself come first,
    // as they would have been loaded before it.
    const auto passEarlier = [&]() {
        if (!pipeline) return;
        const long long at = number;
        std::vector<std::string> held(fields);
        pipeline->finish(number, fields);
        number = at;
        fields.swap(held);
    };
    try {
        try {
            for (;;) {
                CsvFileReader::Result r;
                try {
                    r = in.readRecord(fields);
                } catch (...) {
                    passEarlier();
                    throw;
                }
                if (r == CsvFileReader::END) break;
                ++number;
                if (r == CsvFileReader::RECORD && in.blank()) {
                    if (firstBlank == 0) {
                        firstBlank = number;
                        firstBlankFields = fields;
                    }
                    continue;
                }
                if (firstBlank != 0) {
                    passEarlier();
                    number = firstBlank;
                    fields.swap(firstBlankFields);
                    throw Refused{"a blank line"};
                }
                if (r == CsvFileReader::DATA_AFTER_NUL) {
                    passEarlier();
                    throw Refused{"a NUL byte, which ends the file, with more after it"};
                }
                if (pipeline)
                    pipeline->submit(number, fields, number, fields);
                else
                    loader->load(fields);
            }
            if (pipeline) pipeline->finish(number, fields);
        } catch (const PxException&) {
            throw;
        } catch (const Refused& r) {
            throw PxException(PX_LIST_LOAD_RECORD, refusedRecord(number, fields, r.why));
        } catch (const std::exception& e) {
            throw PxException(PX_LIST_LOAD_RECORD,
                              refusedRecord(number, fields, "it cannot be read: " + shownText(e.what(), 80)));
        } catch (...) {
            throw PxException(PX_LIST_LOAD_RECORD, refusedRecord(number, fields, "it cannot be read"));
        }
    } catch (const PxException& e) {
        if (ISShared::debugLog)
            ISShared::log("List file refused: " + ISShared::place(path, number, true) + ": " + e.what());
        // The error names the file: 33 before its record ("12: why:
        // 7,X,SMITH"), any other error of a record with the record's number.
        const std::string where =
            e.code() == PX_LIST_LOAD_RECORD ? std::string(path) : ISShared::place(path, number, true);
        throw PxException(e.code(), where + ": " + e.message());
    }
}

void EmbeddedDatalist::load(NameList& list, const ustring& path, bool multiLine, ISShared& shared) {
    // Script type 0 for every entry: the script travels in the name.
    readListFile(path, multiLine, includeTaqs, shared,
                 [&list](const questor::Name& name, const std::string& id, bool altParse) {
                     return list.list.add(name, id, 0, altParse);
                 });
}

void EmbeddedDatalist::addList(const ustring& path, bool multiLine, bool addable, ISShared& shared) {
    // The list belongs to this load alone until it is complete.
    std::unique_ptr<NameList> list(new NameList(engine, addable));
    load(*list, path, multiLine, shared);
    MutexGuard g(mutex);
    lists.push_back(std::move(list));
}

void EmbeddedDatalist::fillList(size_t position, const ustring& path, bool multiLine, bool addable, ISShared& shared) {
    std::unique_ptr<NameList> list(new NameList(engine, addable));
    load(*list, path, multiLine, shared);
    MutexGuard g(mutex);
    if (position >= lists.size() || lists[position]) throw PxException(PX_INVALID_PARAMETER, "list position");
    lists[position] = std::move(list);
}

}  // namespace onomix
