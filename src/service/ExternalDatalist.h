#ifndef ONOMIX_SERVICE_EXTERNALDATALIST_H
#define ONOMIX_SERVICE_EXTERNALDATALIST_H

// Datalists served by external name servers (types 1 and 2) and the text
// protocol that reaches them: one pool of connections per server, one
// request and one reply per exchange, the requests S (search), A (add),
// U (update), D (delete) and G (fetch), and the reading of replies.
//
// Name-server traffic is plain TCP: nothing is authenticated or encrypted.
//
// Every text a request carries is UTF-8, XML-escaped once and checked: a NUL
// or a control character other than tab, LF and CR would end the message
// early or let a name carry a second request, so such a text is refused
// before anything is sent (PxException 31 "control character in name").
//
// An exchange fails with a code: the errno of a failed connect or send
// (111 refused), 104 when the server closes before its reply is complete,
// 110 when the connect or the reply takes longer than the time-out, 90 when
// a reply outgrows 16 MiB, 74 (EBADMSG) when a complete reply is empty or
// holds no root element "<QSServerMessage", so that a broken server never
// reads as "no matches" or as success (the debug log names the server and
// shows the start of the reply). The time-out is 30 seconds, or the decimal
// number of seconds in ONOMIX_NAMESERVER_TIMEOUT (0.001 to 86400) when the
// datalist is made; any other text there refuses the datalist.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Configuration.h"
#include "runtime/Thread.h"
#include "runtime/export.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/Datalist.h"
#include "service/ZylSocket.h"
#include "service/scoring.h"

namespace onomix {

class IScoring;

// A reply of a name server, split into elements and their name='value'
// attributes. Lookups go by exact attribute name, so neither the order of
// the attributes nor the text inside a value can stand in for another
// attribute.
class ONOMIX_API ServerReply {
public:
    struct Attribute {
        std::string_view name;
        std::string_view value;  // still escaped
    };
    struct Element {
        std::string_view tag;
        std::vector<Attribute> attributes;

        // Whether the attribute is present (possibly with an empty value).
        bool has(const char* name) const;
        // The unescaped value; empty when absent.
        std::string text(const char* name) const;
        // The raw value, or null when absent.
        const std::string_view* raw(const char* name) const;
    };

    explicit ServerReply(std::string text);
    ServerReply(const ServerReply&) = delete;
    ServerReply& operator=(const ServerReply&) = delete;

    const std::vector<Element>& elements() const { return elements_; }

    // The error_code attribute of the first element other than NAME that has
    // one: whether there is one, its text, and the error_msg beside it (the
    // first one outside NAME elements).
    bool hasError() const;
    std::string errorCode() const;
    std::string errorMessage() const;
    // The value of the REQUEST_ID element; -1 without the element or with an
    // empty value.
    int requestId() const;

    // Numbers as the library reads them from replies: a score (a fraction)
    // times 100, truncated and clamped to 0-100 (0 when not a finite
    // number); a culture, -1 when it is not -1, 0-20 or 41-60 or not a
    // number (0 when empty); an integer saturating at the int range (0 when
    // not a number).
    static int score(std::string_view value);
    static int culture(std::string_view value);
    static int integer(std::string_view value);

private:
    void parse();

    std::string text_;
    std::vector<Element> elements_;
};

// The raw matches of a search reply, appended in reply order; the name
// count is read for type 2 only.
struct MatchedName;
ONOMIX_API void readSearchMatches(const ServerReply& reply, const std::string& datalistName, int datalistType,
                                  std::vector<MatchedName>& matches);
// The names of a fetch reply, appended in reply order.
ONOMIX_API void readOriginalNames(const ServerReply& reply, std::vector<OriginalName>& names);

class ONOMIX_API ExternalDatalist : public Datalist {
public:
    class ONOMIX_API Server {
    public:
        class ONOMIX_API ConnectionPool {
        public:
            // A connection to one server, opened at its first use and kept
            // open between requests.
            class ONOMIX_API Connection {
            public:
                Connection(const std::string& host, unsigned short port);
                ~Connection();

                // Opens a new socket in place of the old one; 0, or the code of
                // the failed connect (the socket is then gone).
                int connect(std::chrono::milliseconds timeout);

                std::string host;
                unsigned short port;
                std::unique_ptr<ClientSocket> socket;
            };

            // `size` connections, none opened yet.
            ConnectionPool(const std::string& host, unsigned short port, size_t size);
            ~ConnectionPool();
            ConnectionPool(const ConnectionPool&) = delete;
            ConnectionPool& operator=(const ConnectionPool&) = delete;

            // The connection at the front, waiting while every connection is in
            // use; give() puts it back at the end.
            Connection* take();
            void give(Connection* connection);
            // Connections not in use now.
            size_t idle();

        private:
            std::deque<Connection*> queue_;
            Mutex mutex_;
            Condition available_;
        };

        Server(const std::string& host, unsigned short port, bool acceptsAdditions, size_t connections,
               std::chrono::milliseconds timeout);

        // Sends one request and reads its reply (without the NUL). 0 on
        // success, otherwise the failure code (see above). A failed exchange
        // closes its socket, so a late reply cannot answer the next request;
        // the connection goes back to the pool on every path.
        int exchange(const std::string& message, std::string& reply);

        const std::string host;
        const unsigned short port;
        const bool acceptsAdditions;
        const std::chrono::milliseconds timeout;
        ConnectionPool pool;
    };

    // The longest reply taken from a server.
    static const size_t MAX_REPLY = 16u * 1024u * 1024u;
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{30000};
    // The failure code of a reply that is no message of the protocol.
    static const int NOT_A_MESSAGE;

    // A type 1 or 2 datalist with one pool of max(maxThreads, 1) connections
    // per server, in the order given. A port outside 1-65535 is refused:
    // PxException 31 "invalid server port: N"; so is a time-out setting that
    // is no number of seconds from 0.001 to 86400 (see timeoutFromEnvironment).
    ExternalDatalist(int type, bool includeTaqs, const std::vector<Configuration::Datalist::Server>& servers,
                     int maxThreads);
    ~ExternalDatalist() override;

    // Start-up of one configured server-backed datalist: writes "External="
    // and the name to the debug log, builds the datalist with the service's
    // MaxThreads and enters it into the service's catalogue under its name.
    // The caller walks the configured datalists in ascending name order.
    static ExternalDatalist& create(const std::wstring& name, const Configuration::Datalist& record, IScoring& service);

    // The time-out of connects and replies: DEFAULT_TIMEOUT, or the decimal
    // seconds of ONOMIX_NAMESERVER_TIMEOUT (blanks around allowed; digits and
    // at most one '.', no sign or exponent; 0.001 to 86400; rounded to the
    // nearest millisecond). An unset or blank setting gives the default;
    // anything else raises PxException 31 "ONOMIX_NAMESERVER_TIMEOUT=" and
    // the setting's text.
    static std::chrono::milliseconds timeoutFromEnvironment();

    // ---- requests ----

    // A to the first server that accepts additions: 23 without servers, 27
    // with the table text when none accepts additions (nothing sent), 27 with
    // the error list when the exchange fails or the server reports an error.
    void add(const std::string& datalistName, const std::string& message);
    // U or D to every server in order; `code` (28 or 29) with the error list
    // when any server failed or reported an error. 23 without servers.
    void sendToAll(const std::string& datalistName, const std::string& message, PxErrorCode code);
    // G to every server in order, the names of each reply appended to
    // `names` until a server fails; 30 with the error list then. 39 unless
    // the type is 2, 23 without servers. `names` is emptied first.
    void fetch(const std::string& datalistName, const std::string& recordId, std::vector<OriginalName>& names);

    // ---- messages ----

    // The texts of a name in an A or U request.
    struct NameTexts {
        std::string surname;
        std::string givenName;
        std::string fullName;
        std::string originalSurname;
        std::string originalGivenName;
        const char* nec = "P";  // "A" both categories, "P" personal, "O" organisation
        int surnameCulture = -1;
        int givenNameCulture = -1;
        int scriptType = 0;
        bool altParse = false;
    };
    static std::string addMessage(const NameTexts& name, const std::string& nameId);
    static std::string updateMessage(const NameTexts& name, const std::string& nameId, const std::string& recordId);
    static std::string deleteMessage(const std::string& recordId);
    static std::string fetchMessage(const std::string& recordId);

    // The search request, query fields as a searcher holds them.
    struct SearchRequest {
        int queryId = -1;
        int datalistType = 1;
        const CompParmsOverrides* overrides = nullptr;
        double altScoreFactor = -1;
        int categories = 3;
        int maxResults = -1;
        int threshold = -1;
        int queryCategory = 1;
        std::string surname;
        std::string givenName;
        std::string fullName;
        int surnameCulture = -1;
        int givenNameCulture = -1;
        std::string originalSurname;
        std::string originalGivenName;
        int scriptType = 0;
    };
    static std::string searchMessage(const SearchRequest& request);

    // At most one COMP_PARMS_<field> element of the usable entries (key and
    // value non-empty) in key order. A key of anything but ASCII letters,
    // digits and underscores raises PxException 37 "key=value".
    static void addParms(std::string& message, const char* field,
                         const std::map<std::wstring, std::wstring>& overrides);

    // Appends the text escaped for an attribute value; PxException 31
    // "control character in name" for a NUL or a control character other
    // than tab, LF and CR.
    static void appendValue(std::string& message, const std::string& text);

    const std::chrono::milliseconds timeout;
    std::vector<std::unique_ptr<Server>> servers;
};

}  // namespace onomix

#endif
