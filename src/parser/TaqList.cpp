/*
 * Holds the built-in tables of titles, name particles, suffixes, qualifiers, initials,
 * conjunctions and punctuation, and loads them into the process-wide phrase list. Each table is
 * tied to one culture mask and one token type. The groups array pairs each table with its mask and
 * type, and buildTaqList walks that array in order, adding one row per text. initializeTaqList
 * runs the build once under the mutex and installs the result by swap. The list and its mutex sit
 * in never-destroyed wrappers reached through the exported references TAQ_LIST and TAQ_LIST_MUTEX.
 */
#include "parser/TaqList.h"

#include "parser/NoDestroy.h"

namespace onomix {
namespace parser {

namespace {

// Culture sets of the table. "All cultures" reaches beyond the valid culture
// numbers, so the sets stay plain bit masks.
const int64_t ALL_CULTURES = 0x3fffffffffffffffLL;
// ALL_CULTURES with only the HISPANIC bit cleared: the low byte 0xff minus 0x10 leaves 0xef.
const int64_t ALL_BUT_HISPANIC = 0x3fffffffffffffefLL;
// Same value as the segmenter's EuropeanGroupSet, and it holds the HISPANIC bit (0x80192 & 0x10 =
// 0x10).
const int64_t WESTERN = 0x80192;
// WESTERN with one more bit set: 0x80192 | 0x1 = 0x80193.
const int64_t WESTERN_AND_AMBIGUOUS = 0x80193;
const int64_t SOUTHWEST_ASIAN = 0x53004;
// The union of the two masks before it: 0x80192 | 0x53004 = 0xd3196.
const int64_t WESTERN_AND_SOUTHWEST_ASIAN = 0xd3196;
// Same value as the segmenter's EastAsianSet, and it holds the KOREAN bit (0x128028 & 0x20 =
// 0x20).
const int64_t EAST_ASIAN = 0x128028;
// Each mask from here down is a single bit, so a table under it belongs to that one culture.
const int64_t HISPANIC = 0x10;
const int64_t KOREAN = 0x20;
const int64_t FRENCH = 0x80;
const int64_t GERMAN = 0x100;
const int64_t THAI = 0x200;
const int64_t INDONESIAN = 0x400;

// Korean titles in romanized form. Most appear both with their syllables spaced and joined (BOO IN
// and BOOIN), because the two spellings are different texts and each needs its own row.
const char* const TITLES_KOREAN[] = {
    "BOO IN",
    "BOOIN",
    "CHAEKIM",
    "CHAEKIMJA",
    "CHANG GWAN",
    "CHANGGWAN",
    "CHASU",
    "CHISA",
    "CHOKYOSU",
    "CHON SA",
    "CHONG NYONG SA",
    "CHONGNI TAESIN",
    "CHONGNYONGSA",
    "CHONSA",
    "CHUIM SANGSA",
    "CHUN JANG",
    "CHUN WI",
    "CHUNG JANG",
    "CHUNG JWA",
    "CHUNG NYONG",
    "CHUNG SA",
    "CHUNG WI",
    "CHUNG YONG",
    "CHUNGJANG",
    "CHUNGJWA",
    "CHUNGNYONG",
    "CHUNGSA",
    "CHUNGWI",
    "CHUNJANG",
    "CHUNWI",
    "DAE JANG",
    "DAE RYUNG",
    "DAE SIN BU",
    "HA SA",
    "HAGUP KWALLI",
    "HAK SA",
    "HAKCHANG",
    "HAKPUJANG",
    "HAKSA",
    "HASA",
    "HASAGWAN",
    "HOEWON",
    "HOLOMI",
    "HUBOWONSA",
    "IDUNG CHUNGSA",
    "IDUNG PYONG",
    "IDUNG SANGSA",
    "ILTUNG CHUNGSA",
    "ILTUNG PYONG",
    "ILTUNG SANGSA",
    "INMIN YONWON",
    "JOONG JANG",
    "JOONG RYUNG",
    "JOONG SA",
    "JOONGJANG",
    "JOONGSA",
    "JUN JANG",
    "JUNJANG",
    "KAMDOKKWAN",
    "KANG SA",
    "KANGSA",
    "KONG SA",
    "KONGSA",
    "KUJANG",
    "KUKCHANG",
    "KUNGMU CHONGNI",
    "KUNSOK",
    "KUNSU",
    "KWAJANG",
    "KWALLIN",
    "KYO SA",
    "KYO SU",
    "KYO WON",
    "KYOSA",
    "KYOSU",
    "KYOWON",
    "MI MANG IN",
    "MIMANGIN",
    "MOK SA",
    "MOKSA",
    "PAK SA",
    "PAKSA",
    "PANJANG",
    "PARK SA",
    "PARKSA",
    "PU DAE TONG NYONG",
    "PU IN",
    "PU SU SANG",
    "PUBU",
    "PUCHO",
    "PUDAETONGNYONG",
    "PUIN",
    "PUKYOSU",
    "PURYONGSA",
    "PUSUSANG",
    "SANG DUNG PYONG",
    "SANG SA",
    "SANG WI",
    "SANGDUNG PYONG",
    "SANGGUP KYOWON",
    "SANGJANG",
    "SANGJWA",
    "SANGSA",
    "SANGWI",
    "SI JANG",
    "SIJANG",
    "SIN BU",
    "SINBU",
    "SO JANG",
    "SO JWA",
    "SO RYONG",
    "SO WI",
    "SOJANG",
    "SOJWA",
    "SOKSA",
    "SON SAENG",
    "SONSAENG",
    "SORYONG",
    "SOWI",
    "SSI",
    "SU SANG",
    "SUSANG",
    "TAE JANG",
    "TAE JWA",
    "TAE RYONG",
    "TAE SA",
    "TAE SHIN BOO",
    "TAE WI",
    "TAEJANG",
    "TAEJWA",
    "TAERYONG",
    "TAESA",
    "TAET ONGNYONG",
    "TAETONGNYONG",
    "TAEWI",
    "TONG MU",
    "TONGMU",
    "TUNGMU SANGSA",
    "UI JANG",
    "UIJANG",
    "UNDONG KONCHANG",
    "WON SA",
    "WON SOO",
    "WON SU",
    "WONSA",
    "WONSOO",
    "WONSU",
    "YONG SA",
    "YONGSA",
    "YOSA",
};
// Western-language titles. As in every word table here, texts are upper case, words are split by
// single spaces and abbreviations carry no periods (BRIG GEN, THE REV).
const char* const TITLES_WESTERN[] = {
    "ADMIRAAL",
    "AIR CDRE",
    "AIR COMMODORE",
    "AIR MARSHAL",
    "AIR VICE MARSHAL",
    "AVM",
    "BARONESS",
    "BRIG",
    "BRIG GEN",
    "BRIG GENERAL",
    "BRIGADIER",
    "BROTHER",
    "CAPT",
    "CAPTAIN",
    "CARDINAL",
    "CDR",
    "CDRE",
    "CHIEF",
    "CMDR",
    "COMMANDANT",
    "COMMANDER",
    "COMMISSIONER",
    "COMMODORE",
    "COMTE",
    "COMTESSE",
    "CONSEILLER",
    "CORPORAL",
    "COUNCILLOR",
    "COUNCILOR",
    "COUNT",
    "COUNTESS",
    "CROWN PRINCE",
    "CROWN PRINCESS",
    "DAME",
    "DDR",
    "DE HEER",
    "DEACONESS",
    "DHR",
    "DIPL ING",
    "DIPL ING",
    "DOTT SA",
    "DOTT SSA",
    "DOTTSA",
    "DOTTSSA",
    "DR ING",
    "EMBAJADOR",
    "EMBAJADORA",
    "EUR ING",
    "EXMA SRA",
    "EXMO SR",
    "FATHER",
    "FIRST LIEUTENANT",
    "FIRST OFFICER",
    "FLIGHT LIEUTENANT",
    "FLYING OFFICER",
    "FR",
    "GEN",
    "GENERAAL",
    "GROUP CAPTAIN",
    "GRP CAPT",
    "H E DR",
    "HER HIGHNESS",
    "HER MAJESTY",
    "HIGH CHIEF",
    "HIS HIGHNESS",
    "HIS HOLINESS",
    "HIS MAJESTY",
    "HON",
    "HR",
    "HRH",
    "KOLONEL",
    "LADY",
    "LCDA",
    "LCDO",
    "LIC",
    "LICENCIADA",
    "LICENCIADO",
    "MAGISTER",
    "MEVROUW",
    "MONSIGNOR",
    "MOTHER",
    "MSGRE",
    "MSTR",
    "MW",
    "OFFICER",
    "PRINCESS",
    "PRINSES",
    "REAR ADMIRAL",
    "SEN",
    "SIG",
    "SIG NA",
    "SIG RA",
    "SIGNOR",
    "SIGNORA",
    "SIGNORINA",
    "SIR",
    "SISTER",
    "SQN LDR",
    "SR D",
    "THE HON",
    "THE REV",
    "THE VERY REV",
    "VICE ADMIRAL",
    "VISCOUNT",
    "VISCOUNTESS",
};
// Thai forms of address. Variant romanizations of one form are separate rows (CHAOPHO, CHAOPHOR,
// CHAOPOR), laid out ten to a line.
const char* const TITLES_THAI[] = {
    "ACHAN",    "ACHARN",  "AH",       "AI",     "AJARN",   "CHAO MAE", "CHAO PHO", "CHAO PHOR", "CHAOMAE", "CHAOPHO",
    "CHAOPHOR", "CHAOPOR", "CHAY",     "CHE",    "CHEK",    "CHOWMAE",  "CHOWPHO",  "EE",        "GOONG",   "GUNG",
    "HIA",      "JAO MAE", "JAO PHOR", "JAOMAE", "JAOPHOR", "JAOPOR",   "JAY",      "JE",        "JEK",     "JOWMAE",
    "JOWPOR",   "KHOEI",   "KHUN",     "KO",     "KOH",     "KOONG",    "KUNG",     "LAOCHEK",   "LAOJEK",  "LOONG",
    "LOWCHEK",  "LOWJEK",  "LUNG",     "MUAI",   "MUAY",    "NA",       "NAI",      "NANG",      "NANGSAO", "NAUNG",
    "NAWNG",    "NONG",    "NOOM",     "NOUM",   "NUM",     "PA",       "PAE",      "PEE",       "PHEE",    "PHI",
    "PI",       "POO",     "PU",       "SAE",    "SAPHAI",  "SE",       "SIA",      "TA",        "TAOKAE",  "TEE",
    "THAOKAE",  "TI",      "TIA",      "TOWKAE", "TOWKE",   "YA",       "YAI",
};
// Titles that carry the ALL_CULTURES mask, so their rows are not limited to one culture's set the
// way the tables with single-bit masks are.
const char* const TITLES_ALL_CULTURES[] = {
    "ADM",
    "ADMIRAL",
    "AMB",
    "AMBASSADOR",
    "ASSISTANT PROFESSOR",
    "ASSOC PROF",
    "ASSOCIATE PROFESSOR",
    "ASST PROF",
    "BRIGADIER GENERAL",
    "CHAIRMAN",
    "CHRM",
    "COL",
    "COLONEL",
    "CONGRESSMAN",
    "CONGRESSWOMAN",
    "CONSUL",
    "CONSUL GENERAL",
    "DOCTOR",
    "DR",
    "DRS",
    "FRAU",
    "FRAULEIN",
    "GENERAL",
    "GOV",
    "GOVERNOR",
    "LIEUT",
    "LIEUT COL",
    "LIEUT COLONEL",
    "LIEUTENANT",
    "LIEUTENANT COL",
    "LIEUTENANT COLONEL",
    "LT",
    "LT COL",
    "LT COLONEL",
    "LTC",
    "MADAM",
    "MADAME",
    "MADEMOISELLE",
    "MAJ",
    "MESDAMES",
    "MESDEMOISELLES",
    "MISS",
    "MISTER",
    "MLLE",
    "MLLES",
    "MME",
    "MMES",
    "MONSIEUR",
    "MP",
    "MR",
    "MRS",
    "MS",
    "PM",
    "PREMIER",
    "PRES",
    "PRESIDENT",
    "PRESIDENTE",
    "PRIME MINISTER",
    "PROF",
    "PROFESSOR",
    "RABBI",
    "REV",
    "REVEREND",
    "SEC",
    "SECRETARY",
    "SENATOR",
    "SERGEANT",
    "SGT",
    "VICE",
    "VICE CONSUL",
};
// Malay and Indonesian honorifics under the INDONESIAN bit. Long forms such as YANG AMAT BERHORMAT
// and their short forms such as YAB are separate rows.
const char* const TITLES_INDONESIAN[] = {
    "ABANG",
    "AWANG",
    "BAPAK",
    "BPK",
    "BRIGADIR JENDERAL",
    "CIK",
    "DATIN",
    "DATO",
    "DATUK",
    "DAYANG",
    "EN",
    "ENCIK",
    "IBU",
    "JENDERAL",
    "KAPTEN",
    "KOLONEL",
    "LETNAN COLONEL",
    "LETNAN JENDERAL",
    "MAYOR",
    "MAYOR JENDERAL",
    "MEGAT",
    "MEOR",
    "NIK",
    "NONA",
    "PENGIRAN",
    "PN",
    "PRESIDEN",
    "PUAN",
    "PUAN SRI",
    "PUTERI",
    "TAN SRI",
    "TOH PUAN",
    "TUAN",
    "TUAN YANG TERUTAMA",
    "TUN",
    "TYT",
    "WAN",
    "YA",
    "YAA",
    "YAB",
    "YABHG",
    "YANG AMAT ARIF",
    "YANG AMAT BERBAHAGIA",
    "YANG AMAT BERHORMAT",
    "YANG ARIF",
    "YANG BERBAHAGIA",
    "YANG BERHORMAT",
    "YB",
    "YBHG",
};
// Titles of Southwest Asian names, with many spellings of the same title side by side (HADJ,
// HADJI, HAJ, HAJJI).
const char* const TITLES_SOUTHWEST_ASIAN[] = {
    "ALHAJI", "ALSAYED", "ALSAYID", "ALSAYYID", "ASSAYID", "ASSAYYID", "DOKTOOR", "DOKTOR", "HADJ",
    "HADJI",  "HADJY",   "HAG",     "HAGE",     "HAGG",    "HAGGI",    "HAGI",    "HAJ",    "HAJE",
    "HAJI",   "HAJJ",    "HAJJI",   "MOULAY",   "SAYED",   "SAYID",    "SAYYID",  "SHAIKH", "SHAYK",
    "SHAYKH", "SHEIK",   "SHEIKH",  "USTAAZ",   "USTADH",  "USTAZ",
};
const char* const TITLES_HISPANIC[] = {
    "DOCTORA", "DRA", "JEFE", "SENOR", "SENORA", "SENORITA", "SR", "SRA", "SRTA",
};
const char* const TITLES_EAST_ASIAN[] = {
    "KHUN YING",
    "THAN PHUYING",
};
const char* const TITLES_GERMAN[] = {
    "HERR",
};
// Particles typed TT_PREFIX, which the segmenter's extendSegmentsUsingTokenTypes joins to the name
// they belong to. Spaced and joined spellings are both listed (ABD AL, ABDAL).
const char* const PREFIXES_SOUTHWEST_ASIAN[] = {
    "AABD",    "AAL",    "ABA",   "ABBD",  "ABD",   "ABD AL", "ABDAL", "ABDAN", "ABDAR", "ABDAS", "ABDEL",  "ABDEN",
    "ABDER",   "ABDES",  "ABDUL", "ABDUN", "ABDUR", "ABDUS",  "ABED",  "ABI",   "ABO",   "ABOU",  "ABOUEL", "ABOUL",
    "ABU",     "ABU AL", "ABUL",  "AC",    "ACC",   "ACH",    "AD",    "AIT",   "AJ",    "AL",    "ALL",    "AM",
    "AN",      "AR",     "AS",    "ASH",   "AT",    "ATH",    "AZ",    "BEL",   "BEN",   "BENT",  "BIL",    "BIN",
    "BIN AL",  "BINT",   "BOU",   "BOUL",  "BU",    "BUL",    "DERY",  "EC",    "ECC",   "ECH",   "ED",     "EJ",
    "EL HADJ", "ELDINE", "ELL",   "EN",    "ER",    "ES",     "ESH",   "ET",    "ETH",   "EZ",    "IBN",    "IBNI",
    "ID",      "MINT",   "NAIT",  "OOM",   "OU",    "OUL",    "OULD",  "OUM",   "OUMM",  "OW",    "UD",     "UL",
    "UM",      "UMM",    "UN",    "UR",    "US",    "USH",    "UT",    "UTH",   "UUM",   "UZ",    "WA",     "WALAD",
};
// Western particles. Compounds such as DE LA sit in the next table under WESTERN_AND_AMBIGUOUS,
// each also in its joined spelling (DELA).
const char* const PREFIXES_WESTERN[] = {
    "DA", "DAS", "DE",  "DEGLI", "DEL", "DEM",   "DEN", "DER",   "DI",    "DOS", "DU", "GEB", "IN DI", "LA",  "LAS",
    "LE", "LOS", "MAC", "MC",    "NEE", "SAINT", "SAN", "SANTA", "SANTO", "SAO", "ST", "STE", "TEN",   "TER", "Y",
};
const char* const PREFIXES_WESTERN_AND_AMBIGUOUS[] = {
    "DE LA", "DE LAS", "DE LOS", "DELA", "DELAS", "DELOS", "V D",     "VAN",     "VAN DE",  "VAN DEN", "VAN DER",
    "VANDE", "VANDEN", "VANDER", "VANT", "VER",   "VON",   "VON DEM", "VON DEN", "VON DER", "VONDEN",  "VONDER",
};
const char* const PREFIXES_HISPANIC[] = {
    "STA", "STO", "VDA", "VDADE", "VIUDA", "VIUDADE",
};
const char* const PREFIXES_FRENCH[] = {
    "DES",
    "EP",
    "EPOUSE",
    "LES",
};
const char* const PREFIXES_WESTERN_AND_SOUTHWEST_ASIAN[] = {
    "EL",
};
const char* const PREFIXES_INDONESIAN[] = {
    "BINTI",
};
// Suffix particles typed TT_SUFFIX, the DIN and ALLAH endings in their many spellings, both spaced
// (AL DIN) and joined (ALDIN).
const char* const SUFFIXES_SOUTHWEST_ASIAN[] = {
    "AD DIN", "ADDIN",  "ADDINE", "ADIN",   "AL DEEN", "AL DEN",  "AL DIN", "AL DINE", "ALDEEN", "ALDEN",
    "ALDIN",  "ALDINE", "ALLA",   "ALLAH",  "DDINE",   "DEEN",    "DEIN",   "DEN",     "DHEIN",  "DIEN",
    "DIN",    "DINE",   "EDDIN",  "EDDINE", "EDIN",    "EL DEEN", "EL DIN", "ELDEN",   "ELDIN",  "IDDIN",
    "IDDINE", "UDDIN",  "UDDINE", "ULDIN",  "ULDINE",  "ULLA",    "ULLAH",
};
// Qualifiers: degrees, generational and similar markers typed TT_QUALIFIER. They are split over
// this and the next four tables by the culture mask each one carries.
const char* const QUALIFIERS_WESTERN[] = {
    "DD", "DDS", "ESQ", "ESQUIRE", "FILHO", "FILS", "NETO", "PERE", "RN", "SOBRINO",
};
const char* const QUALIFIERS_ALL_CULTURES[] = {
    "JR", "JUNIOR", "M D", "MD", "PH D", "PHD", "RET", "SJ", "SR",
};
// Ordinal generation markers, written without periods, under the Western mask plus its extra bit.
const char* const QUALIFIERS_WESTERN_AND_AMBIGUOUS[] = {
    "2D", "2ND", "3D", "3RD", "4TH", "II", "III", "IV",
};
const char* const QUALIFIERS_SOUTHWEST_ASIAN[] = {
    "LALLA",
    "SI",
    "SIDI",
};
const char* const QUALIFIERS_HISPANIC[] = {
    "HIJO",
    "NIETA",
};
// Single letters typed TT_INITIAL. Y is left out here and given a group of its own below.
const char* const INITIALS_ALL_CULTURES[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Z",
};
// Kept apart so its mask can be ALL_BUT_HISPANIC, which lacks the HISPANIC bit (0x10 &
// ALL_BUT_HISPANIC = 0). The Western prefix Y's mask, WESTERN, keeps that bit.
const char* const INITIALS_ALL_BUT_HISPANIC[] = {
    "Y",
};
// Conjunctions under every culture. A token of this type is what lookUpTokenTypes reports, and
// segment passes that back as hasConjunction.
const char* const CONJUNCTIONS[] = {"&", "AND", "OR"};
// Punctuation has rows too, so a comma or hyphen token gets a type like any word.
// buildBasicPhrases joins the words around a hyphen.
const char* const COMMA[] = {","};
const char* const HYPHEN[] = {"-"};

// One table of the built-in list: its texts, how many there are, and the culture mask and token
// type that every row of the table receives.
struct Group {
    const char* const* texts;
    size_t count;
    int64_t cultures;
    TokenType type;
};

// Counts the texts with sizeof, which works only on a true array. Given a pointer, it would
// compute a wrong count without any error.
#define GROUP(texts, cultures, type)                                                                                   \
    { texts, sizeof(texts) / sizeof(texts[0]), cultures, type }

// Of equal texts the row added first wins a lookup, so the order of the
// groups matters: the initial "Y" before the prefix "Y", the qualifier "SR"
// before the Hispanic title, the prefixes "EN" and "DEN" before the
// Indonesian title and the suffix, and the Western "KOLONEL" and Thai "YA"
// before the Indonesian titles.
const Group groups[] = {
    GROUP(INITIALS_ALL_CULTURES, ALL_CULTURES, TT_INITIAL),
    GROUP(INITIALS_ALL_BUT_HISPANIC, ALL_BUT_HISPANIC, TT_INITIAL),
    GROUP(QUALIFIERS_WESTERN, WESTERN, TT_QUALIFIER),
    GROUP(QUALIFIERS_ALL_CULTURES, ALL_CULTURES, TT_QUALIFIER),
    GROUP(QUALIFIERS_WESTERN_AND_AMBIGUOUS, WESTERN_AND_AMBIGUOUS, TT_QUALIFIER),
    GROUP(QUALIFIERS_SOUTHWEST_ASIAN, SOUTHWEST_ASIAN, TT_QUALIFIER),
    GROUP(QUALIFIERS_HISPANIC, HISPANIC, TT_QUALIFIER),
    GROUP(PREFIXES_SOUTHWEST_ASIAN, SOUTHWEST_ASIAN, TT_PREFIX),
    GROUP(PREFIXES_WESTERN, WESTERN, TT_PREFIX),
    GROUP(PREFIXES_WESTERN_AND_AMBIGUOUS, WESTERN_AND_AMBIGUOUS, TT_PREFIX),
    GROUP(PREFIXES_HISPANIC, HISPANIC, TT_PREFIX),
    GROUP(PREFIXES_FRENCH, FRENCH, TT_PREFIX),
    GROUP(PREFIXES_WESTERN_AND_SOUTHWEST_ASIAN, WESTERN_AND_SOUTHWEST_ASIAN, TT_PREFIX),
    GROUP(PREFIXES_INDONESIAN, INDONESIAN, TT_PREFIX),
    GROUP(SUFFIXES_SOUTHWEST_ASIAN, SOUTHWEST_ASIAN, TT_SUFFIX),
    GROUP(TITLES_KOREAN, KOREAN, TT_TITLE),
    GROUP(TITLES_WESTERN, WESTERN, TT_TITLE),
    GROUP(TITLES_THAI, THAI, TT_TITLE),
    GROUP(TITLES_ALL_CULTURES, ALL_CULTURES, TT_TITLE),
    GROUP(TITLES_INDONESIAN, INDONESIAN, TT_TITLE),
    GROUP(TITLES_SOUTHWEST_ASIAN, SOUTHWEST_ASIAN, TT_TITLE),
    GROUP(TITLES_HISPANIC, HISPANIC, TT_TITLE),
    GROUP(TITLES_EAST_ASIAN, EAST_ASIAN, TT_TITLE),
    GROUP(TITLES_GERMAN, GERMAN, TT_TITLE),
    GROUP(CONJUNCTIONS, ALL_CULTURES, TT_CONJUNCTION),
    GROUP(COMMA, ALL_CULTURES, TT_COMMA),
    GROUP(HYPHEN, ALL_CULTURES, TT_HYPHEN),
};

#undef GROUP

}  // namespace

namespace {
// Priority 101 is the earliest that GCC's init_priority allows user code, so these two are
// constructed before statics of default priority.
NoDestroy<PhraseList> taqList __attribute__((init_priority(101)));
NoDestroy<Mutex> taqListMutex __attribute__((init_priority(101)));
// Read and written only under TAQ_LIST_MUTEX. It turns true only after the swap, so a build that
// throws leaves it false.
bool taqListInitialized = false;
}  // namespace

// Exported as references into the wrappers. TAQ_LIST is const, so outside this file the list is
// only read; initializeTaqList writes it through taqList.value.
const PhraseList& TAQ_LIST = taqList.value;
Mutex& TAQ_LIST_MUTEX = taqListMutex.value;

void initializeTaqList() {
    MutexGuard guard(TAQ_LIST_MUTEX);
    // Every later caller, including each TokenDatabase built after the first, returns here without
    // rebuilding.
    if (taqListInitialized) return;
    PhraseList built;
    buildTaqList(built);
    // The swap puts the finished rows in place and hands the old, empty contents to built, which
    // is destroyed on return.
    taqList.value.swap(built);
    taqListInitialized = true;
}

// Appends rows group by group in the order of groups, and within a group in table order. It adds
// to whatever list it is given and does not clear it.
void buildTaqList(PhraseList& list) {
    for (const Group& g : groups) {
        // Initials carry the counts 0 and -1, which mark them in a phrase.
        const int snCount = g.type == TT_INITIAL ? -1 : 0;
        // Each text goes in as a pointer into a constant table, with its group's mask and type and
        // a given-name count of 0.
        for (size_t i = 0; i < g.count; ++i) list.addPhrase(g.texts[i], g.cultures, g.type, 0, snCount);
    }
}

}  // namespace parser
}  // namespace onomix
