#include "transliteration/LatinTransliteratorModule.h"

#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

// One rule text, written in pieces only for reading. The first pass removes
// U+E111, reads the middle dots that part the pieces of a name (Chinese and
// Japanese ways of writing foreign names) as blanks, except the Catalan dot
// between two Ls (COL·LELL), decomposes, folds to ASCII upper case, drops non-Latin characters
// (keeping separators, digits and a few symbols) and maps rare Latin letters;
// after "::Null" the second pass tidies delimiters: none at either end, one
// comma or hyphen for a run around it, single blanks.
const char* const LATIN_VRX =
    R"VRX(\ue111 >;[lL] { \u00B7 } [lL] >;[\u00B7 \u2027 \u30FB \uFF65] > ' ';)VRX"
    R"VRX(::NFKD;::Latin-ASCII;::Upper;::[^[[:Latin:] [:Separator:] [\, \- \t \n \r \v] [\@ \$ \% \& \+ \= \. \/ \' \u0023 0-9]]] Remove;)VRX"
    R"VRX(::[\u01BE-\u01C3 \u023f-\u0242 \u0294-\u02AF \u1E9C-\u1E9F \u1EFA-\u1EFF \u2C60-\u2C7F] Remove;)VRX"
    R"VRX(\u0184 > B;\u0186 > O;\u018d > D;\u018e > E;\u018f > A;\u0194 > G;\u0196 > I;)VRX"
    R"VRX(\u019b > L;\u019c > M;\u019f > O;\u01A6 > YR;\u01A7 > S;\u01A9 > S;\u01AA > S;)VRX"
    R"VRX(\u01B1 > U;\u01B7 > Z;\u01B8 > Z;\u01BA > Z;\u01BB > 2;\u01BC > 5;\u01F6 > HU;)VRX"
    R"VRX(\u01F7 > P;\u021C > Y;\u0220 > N;\u0222 > OU;\u0245 > V;\u024A > Q;\u0258 > E;)VRX"
    R"VRX(\u025A > A;\u025C > E;\u025D > E;\u025E > E;\u0264 > H;\u026E > LZ;\u0270 > M;)VRX"
    R"VRX(\u0277 > O;\u0278 > P;\u0279 > R;\u027A > R;\u027B > R;\u027F > R;\u0281 > R;)VRX"
    R"VRX(\u0284 > J;\u0285 > S;\u0286 > S;\u0287 > T;\u028D > W;\u028E > Y;\u0293 > Z;)VRX"
    R"VRX(\uA722 > A;\uA724 > A;\uA726 > HJ;\uA728 > TZ;\uA72A > ;\uA72C > ;\uA72E > ;)VRX"
    R"VRX(\uA730 > F;\uA731 > S;\uA732 > AA;\uA734 > AO;\uA736 > AU;\uA738 > AV;\uA73A > AV;)VRX"
    R"VRX(\uA73C > AY;\uA73E > C;\uA740 > K;\uA742 > K;\uA744 > K;\uA746 > L;\uA748 > L;)VRX"
    R"VRX(\uA74A > O;\uA74C > O;\uA74E > OO;\uA750 > P;\uA752 > P;\uA754 > P;\uA756 > Q;)VRX"
    R"VRX(\uA758 > Q;\uA75A > R;\uA75C > RM;\uA75E > V;\uA760 > VY;\uA762 > Z;\uA764 > TH;)VRX"
    R"VRX(\uA766 > TH;\uA768 > V;\uA76A > ET;\uA76C > IS;\uA76E > CO;\uA771 > D;\uA772 > L;)VRX"
    R"VRX(\uA773 > M;\uA774 > N;\uA775 > R;\uA776 > R;\uA777 > T;\uA778 > U;\uA779 > D;)VRX"
    R"VRX(\uA77B > F;\uA77D > G;\uA77E > G;\uA780 > L;\uA782 > R;\uA784 > S;\uA786 > T;)VRX"
    R"VRX(\uA78B > \';\uA78D > H;\uA78E > L;\uA790 > N;\uA7A0 > G;\uA7A2 > K;\uA7A4 > N;)VRX"
    R"VRX(\uA7A6 > R;\uA7A8 > S;\uA7FA > M;\uA7FB > F;\uA7FC > P;\uA7FD > M;\uA7FE > I;)VRX"
    R"VRX(\uA7FF > M;::Null;$letter = [A-Z];$digit = [0-9];$BN_symbol = [\@ \$ \% \& \+ \= \. \/ \' \u0023];)VRX"
    R"VRX($BN_char = [$BN_symbol $digit $letter];$ws = [[:Separator:] \t \n \r \v] ;)VRX"
    R"VRX($comma = [\,];$hyphen = [\-];$delim = [$ws $comma $hyphen];$symbol = [$delim $BN_symbol];)VRX"
    R"VRX($eos = [$];$eos { $symbol+ } $eos > ;$eos { $delim+ > ;$delim+ } $eos > ;)VRX"
    R"VRX([$ws+ $hyphen+]* $comma [$ws+ $hyphen+ $comma+]* > \,;$ws* $hyphen [$ws+ $hyphen+]* > \-;)VRX"
    R"VRX($ws+ > ' ';)VRX";

icu::Transliterator* LatinTransliteratorModule::createMainTransliterator(const std::string&) const {
    return TranslitUtils::createLockFreeFromRules(getName(), LATIN_VRX);
}

std::string LatinTransliteratorModule::getName() const { return "Latin-VRX"; }

std::string LatinTransliteratorModule::getCharactersHandled() const {
    return R"([\u0000-\u02AF \u1E00-\u1EFF \uA720-\uA7FF \uFF20-\uFF5F])";
}

std::string LatinTransliteratorModule::getCharactersTolerated() const {
    return R"([[\ue111 \u0000-\u02AF \u0399 \u039C \u1E00-\u1EFF \uA720-\uA7FF \uFF20-\uFF5F] [:Mn:] [:Common:] [:Inherited:]])";
}

bool LatinTransliteratorModule::allowsAutoDetect() const { return true; }

}  // namespace xlit
}  // namespace onomix
