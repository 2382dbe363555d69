#ifndef ONOMIX_PARSER_TAQLIST_H
#define ONOMIX_PARSER_TAQLIST_H

#include "parser/PhraseList.h"
#include "runtime/Thread.h"
#include "runtime/export.h"

namespace onomix {
namespace parser {

// Adds the built-in titles, particles, suffixes, qualifiers, initials,
// conjunctions, the comma and the hyphen (756 rows) to `list`. The texts are
// constants of the library, so the list need not copy them.
ONOMIX_API void buildTaqList(PhraseList& list);

// The built-in phrase list of the process, empty until the first token
// database is built, then never changed. It and its mutex are built before any
// other static object of the library and never destroyed, so threads still
// parsing at exit keep reading them.
extern ONOMIX_API const PhraseList& TAQ_LIST;
extern ONOMIX_API Mutex& TAQ_LIST_MUTEX;

// Fills TAQ_LIST once per process, under TAQ_LIST_MUTEX. The rows are built
// into a list of their own and installed only when complete: a failed build
// leaves the table empty and a later call builds it afresh.
ONOMIX_API void initializeTaqList();

}  // namespace parser
}  // namespace onomix

#endif
