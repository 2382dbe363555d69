// Start-up of the configured datalists: embedded ones created with their
// defaults and loaded in parallel, then the worker threads.

#include <memory>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"

namespace onomix {

class IScoring::SubLoader : public Runnable {
public:
    SubLoader(EmbeddedDatalist& datalist, size_t position, const Configuration::Datalist::List& list, bool multiLine,
              ISShared& shared)
        : datalist_(datalist), position_(position), path_(list.file), multiLine_(multiLine), addable_(list.add),
          shared_(shared) {}

    int run() override {
        datalist_.fillList(position_, path_, multiLine_, addable_, shared_);
        return 0;
    }

private:
    EmbeddedDatalist& datalist_;
    size_t position_;
    ustring path_;
    bool multiLine_;
    bool addable_;
    ISShared& shared_;
};

class IScoring::EdLoader : public Runnable {
public:
    EdLoader(const Configuration::Datalist& record, EmbeddedDatalist& datalist, IScoring& service)
        : record_(record), datalist_(datalist), service_(service) {}

    int run() override {
        // A datalist's own files load in this order, unlike the service's.
        QuestorEx& engine = datalist_.engine;
        const Configuration::ComparisonFiles& files = record_.comparisonFiles;
        engine.loadTaqs(files.taqFiles);
        engine.loadTerms(files.onTermFiles);
        engine.loadVariants(files.snvFiles, 2);
        engine.loadVariants(files.gnvFiles, 1);
        engine.loadVariants(files.onvFiles, 3);
        engine.loadRegRules(files.pnRegFiles, 1);
        engine.loadRegRules(files.onRegFiles, 2);
        engine.loadNativeVariants(files.nativeVarFiles);
        engine.compressedBitsig(record_.compressedBitSig);
        engine.onToPNListSearch(record_.onToPn);

        if (record_.lists.empty()) {
            datalist_.addList();
            return 0;
        }
        // Each file fills the place of its List entry, so list indexes and
        // the list for additions are the same on every start, whatever order
        // the loads finish in.
        const size_t first = datalist_.reserveLists(record_.lists.size());
        RunnableGroup group(record_.lists.size());
        for (size_t i = 0; i < record_.lists.size(); ++i)
            group.append(new SubLoader(datalist_, first + i, record_.lists[i], record_.multiLine, service_.shared));
        group.run();
        return 0;
    }

private:
    const Configuration::Datalist& record_;
    EmbeddedDatalist& datalist_;
    IScoring& service_;
};

namespace {

// A datalist without any reference file compares its names bare: legal
// forms, titles and common words weigh as much as the names themselves and
// no spelling variant counts. That is rarely meant, so say it.
void warnWithoutReferenceFiles(const std::wstring& name, const Configuration::Datalist& record) {
    const Configuration::ComparisonFiles& f = record.comparisonFiles;
    if (!f.taqFiles.empty() || !f.onTermFiles.empty() || !f.snvFiles.empty() || !f.gnvFiles.empty() ||
        !f.onvFiles.empty() || !f.pnRegFiles.empty() || !f.onRegFiles.empty() || !f.nativeVarFiles.empty() ||
        !record.compParmsDefaults.empty())
        return;
    std::string text = "Warning: datalist ";
    text += ustring(name);
    text += " has no reference files (none of TAQ, ONTERM, SNV, GNV, ONV, NativeVar, PNREG, ONREG, "
            "CompParmsDefaults): its names are compared without titles, legal forms, word weights, name variants "
            "or comparison defaults of its own";
    ISShared::log(text);
}

}  // namespace

void IScoring::startDatalists() {
    const Configuration& c = configuration();
    {
        RunnableGroup loaders;
        for (const auto& entry : c.datalists) {
            const std::wstring& name = entry.first;
            const Configuration::Datalist& record = entry.second;
            if (record.type != 0) {
                // Connections open at their first use, not here.
                ExternalDatalist::create(name, record, *this);
                continue;
            }
            ISShared::log("Embedded=", ustring(name));
            warnWithoutReferenceFiles(name, record);
            std::unique_ptr<EmbeddedDatalist> datalist(new EmbeddedDatalist(0, record.includeTAQs, parmsDefaults));
            datalist->loadDefaultCompParms(ustring(record.compParmsDefaults));
            EmbeddedDatalist& made = *datalist;
            catalog.add(name, std::move(datalist));
            loaders.append(new EdLoader(record, made, *this));
        }
        loaders.run();
    }
    workers_ = claimWorkers(c.maxThreads);
}

}  // namespace onomix
