// Adding, updating, deleting and fetching the names of a datalist, in memory
// or on its name servers.

#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"

namespace onomix {

namespace {

const char* const NO_NAMES_OF_ITS_OWN = "Datalist add: the datalist holds no names of its own";

// The texts of a validated name as a datalist stores them: with the
// datalist's flag the title part goes before the given name and the affix
// part after the surname.
ExternalDatalist::NameTexts storedTexts(const Name& name, bool includeTaqs, bool altParse) {
    ExternalDatalist::NameTexts t;
    std::wstring gn = name.givenName;
    if (includeTaqs && !name.givenNameTaq.empty())
        gn = name.givenNameTaq + (name.givenName.empty() ? L"" : L" ") + name.givenName;
    std::wstring sn = name.surname;
    if (includeTaqs && !name.surnameTaq.empty())
        sn = name.surname + (name.surname.empty() ? L"" : L" ") + name.surnameTaq;
    t.givenName = ustring(gn);
    t.surname = ustring(sn);
    t.fullName = ustring(name.fullName);
    t.originalSurname = ustring(name.originalSurname);
    t.originalGivenName = ustring(name.originalGivenName);
    const bool personal = (name.category & PERSONALSET) != 0;
    t.nec = personal && (name.category & ORGANIZATIONSET) ? "A" : personal ? "P" : "O";
    t.surnameCulture = name.surnameCulture;
    t.givenNameCulture = name.givenNameCulture;
    t.scriptType = name.scriptType;
    t.altParse = altParse;
    return t;
}

// The server-backed datalist behind a catalogue entry of type 1 or 2; one
// without servers of its own counts as having none.
ExternalDatalist& served(Datalist& d) {
    ExternalDatalist* x = dynamic_cast<ExternalDatalist*>(&d);
    if (!x) throw PxException(PX_DATALIST_NO_SERVER, nullptr);
    return *x;
}

// The embedded datalist behind a catalogue entry of type 0; null for an
// entry that holds no names of its own.
EmbeddedDatalist* embedded(Datalist& d) { return dynamic_cast<EmbeddedDatalist*>(&d); }

// The form of the addition follows the validated name: validation turns a
// Chinese-script organisation into a person, whose full name it empties.
void addEmbedded(Datalist& d, const Name& validated, const ExternalDatalist::NameTexts& texts,
                 const std::wstring& nameId, bool altParse) {
    EmbeddedDatalist* e = embedded(d);
    if (!e) throw PxException(PX_DATALIST_ADD, std::string(NO_NAMES_OF_ITS_OWN));
    if (validated.category & PERSONALSET)
        e->addName(ustring(nameId), texts.surname, texts.givenName, validated.surnameCulture,
                   validated.givenNameCulture, texts.originalSurname, texts.originalGivenName, validated.scriptType,
                   altParse);
    else
        e->addName(ustring(nameId), texts.fullName, texts.originalSurname);
}

// Whatever the addition would refuse is refused before the old record goes:
// no list to add to (27), no text for the form the addition uses (31), and
// a name or id the list refuses (27, see replaceName).
void updateEmbedded(Datalist& d, const std::string& recordId, const Name& validated,
                    const ExternalDatalist::NameTexts& texts, const std::wstring& nameId, bool altParse) {
    const bool personal = (validated.category & PERSONALSET) != 0;
    const bool blank = personal ? texts.surname.empty() && texts.givenName.empty() : texts.fullName.empty();
    if (blank) throw PxException(PX_INVALID_PARAMETER, std::string("blank name"));
    EmbeddedDatalist* e = embedded(d);
    if (!e) throw PxException(PX_DATALIST_ADD, std::string(NO_NAMES_OF_ITS_OWN));
    if (personal)
        e->replaceName(recordId,
                       EmbeddedDatalist::personEntry(texts.surname, texts.givenName, validated.surnameCulture,
                                                     validated.givenNameCulture, texts.originalSurname,
                                                     texts.originalGivenName, validated.scriptType),
                       ustring(nameId), validated.scriptType, altParse);
    else
        e->replaceName(recordId, EmbeddedDatalist::organisationEntry(texts.fullName, texts.originalSurname),
                       ustring(nameId), 0, false);
}

void deleteEmbedded(Datalist& d, const std::string& recordId) {
    if (EmbeddedDatalist* e = embedded(d)) e->deleteName(recordId);
}

}  // namespace

void IScoring::addName(const std::wstring& datalist, const Name& name, const std::wstring& nameId, bool altParse) {
    ISShared::requireCharacters(nameId);
    Name copy(name);
    validateName(copy, -1, -1);
    Datalist& d = catalog.find(datalist);
    const ExternalDatalist::NameTexts texts = storedTexts(copy, d.includeTaqs, altParse);
    if (d.isEmbedded()) {
        addEmbedded(d, copy, texts, nameId, altParse);
        return;
    }
    ExternalDatalist& x = served(d);
    const std::string message = ExternalDatalist::addMessage(texts, ustring(nameId));
    x.add(ustring(datalist), message);
}

void IScoring::updateName(const std::wstring& datalist, const std::wstring& recordId, const Name& name,
                          const std::wstring& nameId, bool altParse) {
    ISShared::requireCharacters(recordId);
    ISShared::requireCharacters(nameId);
    Datalist& d = catalog.find(datalist);
    Name copy(name);
    validateName(copy, -1, -1);
    const ExternalDatalist::NameTexts texts = storedTexts(copy, d.includeTaqs, altParse);
    if (d.isEmbedded()) {
        updateEmbedded(d, ustring(recordId), copy, texts, nameId, altParse);
        return;
    }
    if (texts.givenName.empty() && texts.surname.empty())
        throw PxException(PX_INVALID_PARAMETER, std::string("blank name"));
    ExternalDatalist& x = served(d);
    if (x.servers.empty()) throw PxException(PX_DATALIST_NO_SERVER, nullptr);
    x.sendToAll(ustring(datalist), ExternalDatalist::updateMessage(texts, ustring(nameId), ustring(recordId)),
                PX_DATALIST_UPDATE);
}

void IScoring::deleteName(const std::wstring& datalist, const std::wstring& recordId) {
    ISShared::requireCharacters(recordId);
    Datalist& d = catalog.find(datalist);
    if (d.isEmbedded()) {
        deleteEmbedded(d, ustring(recordId));
        return;
    }
    ExternalDatalist& x = served(d);
    if (x.servers.empty()) throw PxException(PX_DATALIST_NO_SERVER, nullptr);
    x.sendToAll(ustring(datalist), ExternalDatalist::deleteMessage(ustring(recordId)), PX_DATALIST_DELETE);
}

void IScoring::dataFetch(const std::wstring& datalist, const std::wstring& recordId,
                         std::vector<OriginalName>& result) {
    result.clear();
    ISShared::requireCharacters(recordId);
    Datalist& d = catalog.find(datalist);
    // Only type 2 keeps names a fetch can return; embedded datalists are type 0.
    if (d.type != 2) throw PxException(PX_INVALID_DATALIST_TYPE, shownText(datalist));
    served(d).fetch(ustring(datalist), ustring(recordId), result);
}

}  // namespace onomix
