/*
 * Builds the XML-like requests sent to external name servers, carries them over pooled socket
 * connections, and reads the replies into a flat list of tagged elements with attributes. Every
 * request starts with appendHead and ends with TAIL, and each free-text value passes through
 * appendValue, which escapes markup and refuses control characters. Server::exchange leases one
 * pooled connection, reconnects once when a kept connection fails to send, and refuses replies
 * that lack the protocol's root element. ExternalDatalist's add, sendToAll and fetch run exchanges
 * against the configured servers, gather failures as "datalist|code" entries joined by semicolons,
 * and throw a single PxException if any were gathered. ServerReply keeps the reply text and its
 * elements hold views into that text.
 */
#include "service/ExternalDatalist.h"

#include <errno.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/TextCharacters.h"
#include "service/iscoring.h"
#include "service/isshared.h"

namespace onomix {

namespace {

// The request_type attribute is left open here; appendHead writes the type letter and closes it.
const char HEAD[] = "<QSServerMessage protocol_version='3.2'>\n<BASIC_REQUEST_INFO request_type='";
const char TAIL[] = "</QSServerMessage>";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && isBlank(v.front())) v.remove_prefix(1);
    while (!v.empty() && isBlank(v.back())) v.remove_suffix(1);
    return v;
}

// A decimal integer at the start of the text, clamped to the int range;
// `digits` tells whether there was one.
int leadingInteger(std::string_view v, bool& digits) {
    v = trimmed(v);
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    long long n = 0;
    const size_t first = i;
    // Accumulation stops once n passes INT_MAX + 1, so the long long cannot overflow:
    // "99999999999" stops growing at 21474836489 and clamps to INT_MAX, while "-2147483648"
    // reaches 2147483648 and negates to exactly INT_MIN.
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        if (n <= static_cast<long long>(INT_MAX) + 1) n = n * 10 + (v[i] - '0');
    // With a sign and no digits, or no digits at all, the result is 0 and digits is false.
    digits = i > first;
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// 24 bytes hold any long long with its sign, so to_chars always succeeds and r.ptr marks the end
// of the written digits.
void appendNumber(std::string& message, long long n) {
    char buf[24];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, n);
    message.append(buf, r.ptr);
}

std::string codeText(int code) {
    std::string s;
    appendNumber(s, code);
    return s;
}

// Whether a reply holds the protocol's root element.
bool isProtocolMessage(const std::string& reply) {
    static const char ROOT[] = "<QSServerMessage";
    const size_t length = sizeof ROOT - 1;
    // A match only counts when the name is followed by the end of the text, a blank, '>' or '/',
    // so "<QSServerMessageX" is passed over; after a rejected hit the search resumes one byte
    // further on.
    for (size_t at = reply.find(ROOT); at != std::string::npos; at = reply.find(ROOT, at + 1)) {
        const size_t after = at + length;
        if (after == reply.size() || isBlank(reply[after]) || reply[after] == '>' || reply[after] == '/') return true;
    }
    return false;
}

// Entries are joined by ';' and written as name|entry, so two failures on list "L" with codes 5
// and 7 give "L|5;L|7".
void appendError(std::string& list, const std::string& datalistName, const std::string& entry) {
    if (!list.empty()) list += ';';
    list += datalistName;
    list += '|';
    list += entry;
}

// The start of every request: the root element and the request's type and id.
void appendHead(std::string& message, char type, int requestId) {
    // With type 'S' and id 7 this appends HEAD, then "S' request_id='7'/>\n", closing the
    // BASIC_REQUEST_INFO element.
    message += HEAD;
    message += type;
    message += "' request_id='";
    appendNumber(message, requestId);
    message += "'/>\n";
}

// The part of A and U after the element's name.
void appendNameAttributes(std::string& message, const ExternalDatalist::NameTexts& name) {
    message += " SN='";
    ExternalDatalist::appendValue(message, name.surname);
    message += "' GN='";
    ExternalDatalist::appendValue(message, name.givenName);
    message += "' NAME='";
    ExternalDatalist::appendValue(message, name.fullName);
    message += "' NEC='";
    message += name.nec;
    message += "' CULTURE_SN='";
    appendNumber(message, name.surnameCulture);
    message += "' CULTURE_GN='";
    appendNumber(message, name.givenNameCulture);
    message += "' ALT_PARSE='";
    message += name.altParse ? 'Y' : 'N';
    // The trailing blank lets addMessage and updateMessage append NAME_ID directly after the name
    // attributes.
    message += "' ";
    // The original-script attributes are written only when an original surname or given name is
    // present.
    if (!name.originalSurname.empty() || !name.originalGivenName.empty()) {
        message += " ORIG_TYPE='";
        appendNumber(message, name.scriptType);
        message += "' ORIG_SN='";
        ExternalDatalist::appendValue(message, name.originalSurname);
        message += "' ORIG_GN='";
        ExternalDatalist::appendValue(message, name.originalGivenName);
        message += "' ORIG_NAME='";
        ExternalDatalist::appendValue(message, name.originalSurname);
        message += "' ";
    }
}

// Only ASCII letters, digits and the underscore qualify, so an override key can never hold a
// quote, blank, '=' or '>'.
bool isKeyCharacter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

}  // namespace

// ---- replies ----

bool ServerReply::Element::has(const char* name) const { return raw(name) != nullptr; }

// The first attribute with the name wins when a tag repeats it; the pointer is only valid while
// this element and the reply text it views stay alive.
const std::string_view* ServerReply::Element::raw(const char* name) const {
    for (const Attribute& a : attributes)
        if (a.name == name) return &a.value;
    return nullptr;
}

// A missing attribute and an empty one both give an empty string; otherwise the raw value is
// copied into a ustring and decoded with fromXml as the condition selects.
std::string ServerReply::Element::text(const char* name) const {
    const std::string_view* v = raw(name);
    if (!v || v->empty()) return std::string();
    ustring s(v->data(), v->size());
    if (s.find('&') >= 0) s.fromXml();
    return std::move(s);
}

// Parsing runs at construction, so elements() is ready as soon as the object exists.
ServerReply::ServerReply(std::string text) : text_(std::move(text)) { parse(); }

// A tolerant scan rather than a full XML parser: each '<' that opens a tag yields one Element with
// its attributes, text between tags is ignored, and nesting is flattened while document order is
// kept.
void ServerReply::parse() {
    const char* p = text_.data();
    const char* const end = p + text_.size();
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!p) break;
        ++p;
        // Closing tags, declarations and comments carry nothing the library
        // reads.
        if (p < end && (*p == '/' || *p == '?' || *p == '!')) {
            while (p < end && *p != '>') ++p;
            continue;
        }
        const char* tag = p;
        while (p < end && !isBlank(*p) && *p != '/' && *p != '>' && *p != '<') ++p;
        Element element;
        element.tag = std::string_view(tag, static_cast<size_t>(p - tag));
        for (;;) {
            while (p < end && isBlank(*p)) ++p;
            // A '<' inside a tag ends the element without being consumed, so the next pass of the
            // outer loop starts a fresh element at that spot.
            if (p >= end || *p == '<') break;
            if (*p == '>') {
                ++p;
                break;
            }
            // The slash of a self-closing tag is skipped, and the loop then meets the '>'.
            if (*p == '/') {
                ++p;
                continue;
            }
            const char* name = p;
            while (p < end && !isBlank(*p) && *p != '=' && *p != '/' && *p != '>' && *p != '<') ++p;
            std::string_view attributeName(name, static_cast<size_t>(p - name));
            if (p >= end || *p != '=') continue;  // a word without a value says nothing
            ++p;
            const char* value = p;
            // A quoted value runs to the matching quote, so a='x>y' keeps "x>y"; an unterminated
            // quote takes the rest of the text and ends the scan.
            if (p < end && (*p == '\'' || *p == '"')) {
                const char quote = *p++;
                value = p;
                const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<size_t>(end - p)));
                if (!close) close = end;
                p = close;
                element.attributes.push_back(
                    Attribute{attributeName, std::string_view(value, static_cast<size_t>(close - value))});
                if (p < end) ++p;
            } else {
                while (p < end && !isBlank(*p) && *p != '<' && *p != '/' && *p != '>') ++p;
                element.attributes.push_back(
                    Attribute{attributeName, std::string_view(value, static_cast<size_t>(p - value))});
            }
        }
        // A '<' followed directly by a blank gives an empty tag, and that element is dropped
        // together with its attributes.
        if (!element.tag.empty()) elements_.push_back(std::move(element));
    }
}

// NAME elements are never counted as errors; any other element with an error_code attribute, such
// as a REPLY_INFO-style header, is.
bool ServerReply::hasError() const {
    for (const Element& e : elements_)
        if (e.tag != "NAME" && e.has("error_code")) return true;
    return false;
}

std::string ServerReply::errorCode() const {
    for (const Element& e : elements_)
        if (e.tag != "NAME" && e.has("error_code")) return e.text("error_code");
    return std::string();
}

// The message is looked up separately, so it can come from a different element than errorCode when
// several carry error attributes.
std::string ServerReply::errorMessage() const {
    for (const Element& e : elements_)
        if (e.tag != "NAME" && e.has("error_msg")) return e.text("error_msg");
    return std::string();
}

// Only the first REQUEST_ID element counts; a missing or empty value gives -1, and a value without
// leading digits gives 0.
int ServerReply::requestId() const {
    for (const Element& e : elements_) {
        if (e.tag != "REQUEST_ID") continue;
        const std::string_view* v = e.raw("value");
        if (!v || v->empty()) return -1;
        return integer(*v);
    }
    return -1;
}

// Maps a fraction to a whole percentage, truncating: "0.857" gives 85, "1.2" gives 100, and
// "-0.1", "abc" and "nan" give 0. from_chars refuses a leading '+', hence the strip, and it reads
// only a numeric prefix, so "0.5xyz" gives 50.
int ServerReply::score(std::string_view value) {
    value = trimmed(value);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    double v = 0;
    std::from_chars_result r = std::from_chars(value.data(), value.data() + value.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v) || v <= 0) return 0;
    if (v >= 1) return 100;
    return static_cast<int>(v * 100.0);
}

// Empty text means no culture (0); anything but an optional sign followed by digits means -1. Of
// the numbers, only -1, 0 to 20 and 41 to 60 pass: " 7 " gives 7, "45" gives 45, "25", "-3" and
// "+" give -1, and an overflowing "99999999999" clamps to INT_MAX and so gives -1.
int ServerReply::culture(std::string_view value) {
    std::string_view t = trimmed(value);
    if (t.empty()) return 0;
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) return -1;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return -1;
    bool digits = false;
    int c = leadingInteger(t, digits);
    if (c == -1 || (c >= 0 && c <= 20) || (c >= 41 && c <= 60)) return c;
    return -1;
}

int ServerReply::integer(std::string_view value) {
    bool digits = false;
    return leadingInteger(value, digits);
}

// Appends to names without clearing it, one OriginalName for each NAME element in reply order.
void readOriginalNames(const ServerReply& reply, std::vector<OriginalName>& names) {
    for (const ServerReply::Element& e : reply.elements()) {
        if (e.tag != "NAME") continue;
        OriginalName n;
        // Only NEC "P" makes a personal name; any other value, a missing one included, makes an
        // organization.
        if (e.text("NEC") == "P") {
            n.category = PERSONALSET;
            n.givenName = toWstring(e.text("GN"));
            n.surname = toWstring(e.text("SN"));
            n.fullName = n.givenName;
            // The blank is inserted only when both parts are non-empty, so a lone given name or
            // surname becomes the full name unchanged.
            if (!n.givenName.empty() && !n.surname.empty()) n.fullName += L' ';
            n.fullName += n.surname;
            const std::string_view* sn = e.raw("CULTURE_SN");
            const std::string_view* gn = e.raw("CULTURE_GN");
            // A missing culture attribute gives 0, while a present but invalid one gives -1
            // through culture.
            n.surnameCulture = sn ? ServerReply::culture(*sn) : 0;
            n.givenNameCulture = gn ? ServerReply::culture(*gn) : 0;
        } else {
            n.category = ORGANIZATIONSET;
            n.fullName = toWstring(e.text("NAME"));
            n.surnameCulture = 0;
            n.givenNameCulture = 0;
        }
        n.nameId = toWstring(e.text("NAME_ID"));
        n.altParse = e.text("ALT_PARSE") == "Y";
        n.isReg = e.text("IS_REG") == "Y";
        names.push_back(std::move(n));
    }
}

// ---- connections ----

const int ExternalDatalist::NOT_A_MESSAGE = EBADMSG;

ExternalDatalist::Server::ConnectionPool::Connection::Connection(const std::string& host_, unsigned short port_)
    : host(host_), port(port_) {}

ExternalDatalist::Server::ConnectionPool::Connection::~Connection() = default;

// Replaces any current socket. Returns 0 when the new socket is open with no error; otherwise the
// socket is dropped and the socket's error is returned, or ECONNREFUSED when it reported none.
int ExternalDatalist::Server::ConnectionPool::Connection::connect(std::chrono::milliseconds timeout) {
    socket.reset(new ClientSocket(host, port, false, timeout));
    if (socket->isOpen() && socket->lastError() == 0) return 0;
    int code = socket->lastError();
    socket.reset();
    return code ? code : ECONNREFUSED;
}

// Connections start without sockets; exchange opens each one on first use and keeps it open
// afterwards.
ExternalDatalist::Server::ConnectionPool::ConnectionPool(const std::string& host, unsigned short port, size_t size) {
    MutexGuard g(mutex_);
    for (size_t i = 0; i < size; ++i) queue_.push_back(new Connection(host, port));
}

ExternalDatalist::Server::ConnectionPool::~ConnectionPool() {
    MutexGuard g(mutex_);
    for (Connection* c : queue_) delete c;
    queue_.clear();
}

// Blocks without a time limit until give returns a connection; the loop rechecks the queue after
// every wake-up.
ExternalDatalist::Server::ConnectionPool::Connection* ExternalDatalist::Server::ConnectionPool::take() {
    MutexGuard g(mutex_);
    while (queue_.empty()) available_.wait(mutex_);
    Connection* c = queue_.front();
    queue_.pop_front();
    return c;
}

// Wakes one waiting take after the connection is queued again.
void ExternalDatalist::Server::ConnectionPool::give(Connection* connection) {
    MutexGuard g(mutex_);
    queue_.push_back(connection);
    available_.signal();
}

size_t ExternalDatalist::Server::ConnectionPool::idle() {
    MutexGuard g(mutex_);
    return queue_.size();
}

ExternalDatalist::Server::Server(const std::string& host_, unsigned short port_, bool acceptsAdditions_,
                                 size_t connections, std::chrono::milliseconds timeout_)
    : host(host_), port(port_), acceptsAdditions(acceptsAdditions_), timeout(timeout_),
      pool(host_, port_, connections) {}

namespace {

// Holds a pooled connection for one exchange and gives it back on every path.
class Lease {
public:
    typedef ExternalDatalist::Server::ConnectionPool Pool;
    // Construction may block in take until a connection is free.
    explicit Lease(Pool& pool) : pool_(pool), connection_(pool.take()) {}
    ~Lease() { pool_.give(connection_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Pool::Connection& operator*() { return *connection_; }

private:
    Pool& pool_;
    Pool::Connection* connection_;
};

}  // namespace

// Returns 0 with the reply filled, or an errno-style code with the reply empty. Every failure
// drops the socket, so the next exchange on that connection reconnects.
int ExternalDatalist::Server::exchange(const std::string& message, std::string& reply) {
    reply.clear();
    Lease lease(pool);
    ConnectionPool::Connection& c = *lease;

    // A kept connection that turned readable before any request was closed
    // by its server or holds bytes nobody asked for: either way its next
    // reply could not be trusted.
    if (c.socket && c.socket->hasPendingInput()) c.socket.reset();
    // A send failure on a connection opened for this request is reported rather than retried.
    bool fresh = false;
    if (!c.socket) {
        if (int code = c.connect(timeout)) return code;
        fresh = true;
    }
    if (!c.socket->send(message)) {
        int code = c.socket->lastError();
        c.socket.reset();
        if (fresh) return code ? code : EPIPE;
        // The server may have dropped a connection kept since an earlier
        // request: one new connection, one more send.
        if ((code = c.connect(timeout)) != 0) return code;
        if (!c.socket->send(message)) {
            code = c.socket->lastError();
            c.socket.reset();
            return code ? code : EPIPE;
        }
    }
    // The limit is one byte above MAX_REPLY to leave room for the terminating NUL that a received
    // message ends with.
    if (!c.socket->receiveMessage(reply, timeout, MAX_REPLY + 1)) {
        int code = c.socket->lastError();
        c.socket.reset();
        reply.clear();
        return code ? code : ECONNRESET;
    }
    reply.pop_back();  // the NUL
    // Replies without the protocol root are reported as NOT_A_MESSAGE, with the first 40 bytes
    // made printable in the debug log.
    if (!isProtocolMessage(reply)) {
        // Read tolerantly, such a reply would say "no matches" or "done".
        if (ISShared::debugLog) {
            std::string line = "Name server " + host + ":" + std::to_string(port) + ": reply of " +
                               std::to_string(reply.size()) + " bytes is no QSServerMessage";
            if (!reply.empty()) line += ": " + ISShared::printable(reply, 40);
            ISShared::log(line);
        }
        c.socket.reset();
        reply.clear();
        return NOT_A_MESSAGE;
    }
    return 0;
}

// ---- the datalist ----

ExternalDatalist::ExternalDatalist(int type_, bool includeTaqs_,
                                   const std::vector<Configuration::Datalist::Server>& configured, int maxThreads)
    : Datalist(type_, includeTaqs_), timeout(timeoutFromEnvironment()) {
    // Each server gets at least one connection and otherwise one per allowed thread, so every
    // thread can hold a lease at once.
    const size_t connections = maxThreads > 1 ? static_cast<size_t>(maxThreads) : 1;
    for (const Configuration::Datalist::Server& s : configured) {
        // Ports outside 1 to 65535 would not fit the unsigned short cast, so the whole
        // construction fails instead.
        if (s.port < 1 || s.port > 65535) {
            std::string text = "invalid server port: ";
            appendNumber(text, s.port);
            throw PxException(PX_INVALID_PARAMETER, text);
        }
        servers.emplace_back(
            new Server(ustring(s.host), static_cast<unsigned short>(s.port), s.add, connections, timeout));
    }
}

ExternalDatalist::~ExternalDatalist() = default;

// Reads seconds with an optional fraction, for example "2.5" gives 2500 ms. Unset or blank text
// gives DEFAULT_TIMEOUT; anything else that is malformed, under 1 ms or above 86400 s throws.
std::chrono::milliseconds ExternalDatalist::timeoutFromEnvironment() {
    const char* value = std::getenv("ONOMIX_NAMESERVER_TIMEOUT");
    if (!value) return DEFAULT_TIMEOUT;
    const std::string_view v = trimmed(value);
    if (v.empty()) return DEFAULT_TIMEOUT;
    // Whole seconds and up to nine decimals, in nanoseconds; later decimals
    // cannot move the result by a millisecond.
    const long long MAX_SECONDS = 86400;
    // scale starts at the nanoseconds of a tenth of a second; after nine decimals it reaches 0 and
    // later digits are ignored.
    long long seconds = 0, nanos = 0, scale = 100000000;
    bool point = false, digits = false, ok = true;
    for (char c : v) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (!point) {
                seconds = seconds * 10 + (c - '0');
                if (seconds > MAX_SECONDS) ok = false;
            } else if (scale > 0) {
                nanos += (c - '0') * scale;
                scale /= 10;
            }
        } else {
            ok = false;
        }
        if (!ok) break;
    }
    // A second '.' or any other character clears ok, so "1.2.3" and "5s" are refused here.
    const long long total = seconds * 1000000000LL + nanos;
    if (!ok || !digits || total < 1000000LL || total > MAX_SECONDS * 1000000000LL)
        throw PxException(PX_INVALID_PARAMETER, "ONOMIX_NAMESERVER_TIMEOUT=" + shownText(std::string(value)));
    // Rounds half up to whole milliseconds: "0.0015" is 1500000 ns and gives (1500000 + 500000) /
    // 1000000 = 2 ms.
    return std::chrono::milliseconds((total + 500000) / 1000000);
}

// The new datalist is handed to service.catalog, and the returned reference points at the object
// the catalog now holds.
ExternalDatalist& ExternalDatalist::create(const std::wstring& name, const Configuration::Datalist& record,
                                           IScoring& service) {
    ISShared::log("External=", ustring(name));
    std::unique_ptr<ExternalDatalist> datalist(
        new ExternalDatalist(record.type, record.includeTAQs, record.servers, service.configuration().maxThreads));
    ExternalDatalist& made = *datalist;
    service.catalog.add(name, std::move(datalist));
    return made;
}

// Only the first server that accepts additions receives the message. With no servers at all this
// throws PX_DATALIST_NO_SERVER, and with none accepting additions it throws PX_DATALIST_ADD
// without text.
void ExternalDatalist::add(const std::string& datalistName, const std::string& message) {
    if (servers.empty()) throw PxException(PX_DATALIST_NO_SERVER, nullptr);
    Server* target = nullptr;
    for (const auto& s : servers)
        if (s->acceptsAdditions) {
            target = s.get();
            break;
        }
    if (!target) throw PxException(PX_DATALIST_ADD, nullptr);
    std::string reply, errors;
    if (int code = target->exchange(message, reply))
        appendError(errors, datalistName, codeText(code));
    else {
        ServerReply r(std::move(reply));
        if (r.hasError()) appendError(errors, datalistName, r.errorCode());
    }
    if (!errors.empty()) throw PxException(PX_DATALIST_ADD, errors);
}

// Every server is tried even after earlier ones fail, and all failures are reported together under
// the caller's code.
void ExternalDatalist::sendToAll(const std::string& datalistName, const std::string& message, PxErrorCode code) {
    if (servers.empty()) throw PxException(PX_DATALIST_NO_SERVER, nullptr);
    std::string reply, errors;
    for (const auto& s : servers) {
        // Reusing the moved-from reply is valid because exchange clears it first.
        if (int failed = s->exchange(message, reply)) {
            appendError(errors, datalistName, codeText(failed));
            continue;
        }
        ServerReply r(std::move(reply));
        if (r.hasError()) appendError(errors, datalistName, r.errorCode());
    }
    if (!errors.empty()) throw PxException(code, errors);
}

// Only datalists of type 2 can fetch; names is cleared first, then filled from the servers'
// replies.
void ExternalDatalist::fetch(const std::string& datalistName, const std::string& recordId,
                             std::vector<OriginalName>& names) {
    names.clear();
    if (type != 2) throw PxException(PX_INVALID_DATALIST_TYPE, datalistName);
    if (servers.empty()) throw PxException(PX_DATALIST_NO_SERVER, nullptr);
    const std::string message = fetchMessage(recordId);
    std::string reply, errors;
    for (const auto& s : servers) {
        if (int failed = s->exchange(message, reply)) {
            appendError(errors, datalistName, codeText(failed));
            continue;
        }
        ServerReply r(std::move(reply));
        // Names are read only while no server has failed; any failure throws at the end,
        // discarding whatever was read.
        if (r.hasError())
            appendError(errors, datalistName, r.errorCode());
        else if (errors.empty())
            readOriginalNames(r, names);
    }
    if (!errors.empty()) throw PxException(PX_DATALIST_FETCH, errors);
}

// ---- messages ----

void ExternalDatalist::appendValue(std::string& message, const std::string& text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            throw PxException(PX_INVALID_PARAMETER, std::string("control character in name"));
        switch (c) {
        case '&':
            message += "&amp;";
            break;
        case '<':
            message += "&lt;";
            break;
        case '>':
            message += "&gt;";
            break;
        case '"':
            message += "&quot;";
            break;
        case '\'':
            message += "&apos;";
            break;
        default:
            message += c;
        }
    }
}

// Additions carry request id -1; the result is the head, one NAME_TO_ADD element holding the name
// and its NAME_ID, and the closing root.
std::string ExternalDatalist::addMessage(const NameTexts& name, const std::string& nameId) {
    std::string m;
    appendHead(m, 'A', -1);
    m += "<NAME_TO_ADD";
    appendNameAttributes(m, name);
    m += "NAME_ID='";
    appendValue(m, nameId);
    m += "'/>\n";
    m += TAIL;
    m += '\n';
    return m;
}

// Built like addMessage, plus a RECORD_ID_TO_UPDATE element naming the record to replace.
std::string ExternalDatalist::updateMessage(const NameTexts& name, const std::string& nameId,
                                            const std::string& recordId) {
    std::string m;
    appendHead(m, 'U', -1);
    m += "<UPDATED_NAME";
    appendNameAttributes(m, name);
    m += "NAME_ID='";
    appendValue(m, nameId);
    m += "'/>\n<RECORD_ID_TO_UPDATE value='";
    appendValue(m, recordId);
    m += "'/>\n";
    m += TAIL;
    m += '\n';
    return m;
}

std::string ExternalDatalist::deleteMessage(const std::string& recordId) {
    std::string m;
    appendHead(m, 'D', -1);
    m += "<RECORD_ID_TO_DELETE value='";
    appendValue(m, recordId);
    m += "'/>\n";
    m += TAIL;
    m += '\n';
    return m;
}

std::string ExternalDatalist::fetchMessage(const std::string& recordId) {
    std::string m;
    appendHead(m, 'G', -1);
    m += "<NAME_ID value='";
    appendValue(m, recordId);
    m += "'/>\n";
    m += TAIL;  // no line feed after a fetch
    return m;
}

// The query's own id becomes the request id, so ServerReply::requestId can match the reply to the
// query.
std::string ExternalDatalist::searchMessage(const SearchRequest& q) {
    // A query is personal when its category has the PERSONALSET bit; otherwise it is sent as an
    // organization with NEC 'O', and ORIG_GN and ORIG_SN are left empty.
    const bool personal = (q.queryCategory & PERSONALSET) != 0;
    std::string m;
    appendHead(m, 'S', q.queryId);
    m += "<SEARCH_NAME GN='";
    appendValue(m, q.givenName);
    m += "' SN='";
    appendValue(m, q.surname);
    m += "' NAME='";
    appendValue(m, q.fullName);
    m += "' ORIG_GN='";
    if (personal) appendValue(m, q.originalGivenName);
    m += "' ORIG_SN='";
    if (personal) appendValue(m, q.originalSurname);
    m += "' ORIG_NAME='";
    appendValue(m, q.originalSurname);
    m += "' ORIG_TYPE='";
    appendNumber(m, q.scriptType);
    m += "' CULTURE_SN='";
    appendNumber(m, q.surnameCulture);
    m += "' CULTURE_GN='";
    appendNumber(m, q.givenNameCulture);
    m += "' NEC='";
    m += personal ? 'P' : 'O';
    m += "' SRCH_OPT='";
    appendNumber(m, q.categories);
    m += "'/>\n<GENERAL_PARMS RETURN_ORIG_NAMES='";
    // Original names are asked for only when the datalist type is 1.
    m += q.datalistType == 1 ? 'Y' : 'N';
    m += '\'';
    // The threshold is a percentage sent as a fraction, so 85 becomes NAME_THRESH='0.85'; zero or
    // less leaves the attribute out.
    if (q.threshold > 0) m += ustring().format(" NAME_THRESH='%lg'", q.threshold / 100.0);
    if (q.maxResults > 0) {
        m += " MAX_RETURN_NAMES='";
        appendNumber(m, q.maxResults);
        m += '\'';
    }
    // A NaN factor fails the comparison and is left out.
    if (q.altScoreFactor >= 0) m += ustring().format(" ALT_SCORE_FACTOR='%lg'", q.altScoreFactor);
    m += "/>\n";
    if (q.overrides) {
        addParms(m, "SN", q.overrides->snOverrides);
        addParms(m, "GN", q.overrides->gnOverrides);
        addParms(m, "ON", q.overrides->onOverrides);
    }
    m += TAIL;
    m += '\n';
    return m;
}

// Writes one COMP_PARMS_ element per field, with keys in the map's sorted order; for example field
// "SN" with W mapped to 2 gives <COMP_PARMS_SN W='2'/>.
void ExternalDatalist::addParms(std::string& message, const char* field,
                                const std::map<std::wstring, std::wstring>& overrides) {
    std::string attributes;
    for (const auto& entry : overrides) {
        // An entry with an empty key or an empty value is skipped rather than refused.
        if (entry.first.empty() || entry.second.empty()) continue;
        // The key is written as it is, so it must not be able to end the
        // attribute or the element it stands in.
        if (!std::all_of(entry.first.begin(), entry.first.end(), isKeyCharacter))
            throw PxException(PX_OVERRIDE_REFUSED, shownKeyValue(entry.first, entry.second));
        attributes += ' ';
        attributes += ustring(entry.first);
        attributes += "='";
        appendValue(attributes, ustring(entry.second));
        attributes += '\'';
    }
    // The attributes are built apart from message, so a refused key leaves message untouched, and
    // a field with no usable entries adds no element at all.
    if (attributes.empty()) return;
    message += "<COMP_PARMS_";
    message += field;
    message += attributes;
    message += "/>\n";
}

}  // namespace onomix
