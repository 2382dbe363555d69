// Adding, updating, deleting and fetching the names of a datalist, in memory
// or on its name servers.

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"

namespace onomix {

namespace {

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
    t.nec = name.category == BOTHSET ? "A" : (name.category & PERSONALSET) ? "P" : "O";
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

// Embedded datalists arrive with their own unit.
void addEmbedded(Datalist&, const Name&, const ExternalDatalist::NameTexts&, const std::wstring&, bool) {
    throw PxException(PX_NOT_IMPLEMENTED, nullptr);
}
void updateEmbedded(Datalist&, const std::string&, const Name&, const ExternalDatalist::NameTexts&, const std::wstring&,
                    bool) {
    throw PxException(PX_NOT_IMPLEMENTED, nullptr);
}
void deleteEmbedded(Datalist&, const std::string&) { throw PxException(PX_NOT_IMPLEMENTED, nullptr); }

}  // namespace

void IScoring::addName(const std::wstring& datalist, const Name& name, const std::wstring& nameId, bool altParse) {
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
    Datalist& d = catalog.find(datalist);
    // Only type 2 keeps names a fetch can return; embedded datalists are type 0.
    if (d.type != 2) throw PxException(PX_INVALID_DATALIST_TYPE, std::string(ustring(datalist)));
    served(d).fetch(ustring(datalist), ustring(recordId), result);
}

}  // namespace onomix
