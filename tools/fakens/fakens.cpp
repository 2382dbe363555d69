/*
 * Turns script lines into Actions and runs them from a loopback TCP server. The acceptor thread
 * polls the listener and starts one worker thread per accepted connection. Each worker splits the
 * bytes it reads at every NUL into requests, records each one under mutex_, wakes any waiters and
 * then performs the next action from the single script that all connections share. The action's
 * result decides whether the connection stays open. Each loop waits in slices of at most TICK_MS,
 * so stop() can set stopping_, join the acceptor and then the workers, and close the listener
 * last.
 */
#include "fakens.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace fakens {

namespace {

// Every blocking call waits at most this long before it looks at the stop
// flag again.
const int TICK_MS = 50;
// A request larger than this ends its connection.
const size_t MAX_REQUEST = 64u * 1024u * 1024u;

// A backslash followed by n, t or 0 becomes a line feed, tab or NUL; followed by any other
// character it yields that character, so "\\\\" gives one backslash and "\\x" gives "x". A lone
// backslash at the very end is kept as it is.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == '0' ? '\0' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The search resumes after the inserted value, so a value that contains the placeholder is not
// replaced again. For example, "{request_id}/{request_id}" with value "7" becomes "7/7".
std::string substitute(std::string text, const char* placeholder, const std::string& value) {
    const size_t length = std::strlen(placeholder);
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, length, value);
    return text;
}

// Starts at -1 so that a missing, non-numeric or negative delay all throw.
int parseDelay(std::istringstream& in, const std::string& line) {
    int ms = -1;
    if (!(in >> ms) || ms < 0) throw std::invalid_argument("fakens: delay expected: " + line);
    return ms;
}

// The rest of the line after one blank: the reply text.
std::string restOf(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    // Only the single blank left by the preceding extraction is dropped; any further spaces or a
    // tab belong to the reply text.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return unescape(rest);
}

}  // namespace

const char* const badNumbersReply =
    "<QSServerMessage protocol_version='3.2'>\n"
    "<REQUEST_ID value='{request_id}'/>\n"
    "<NAME GN='JOHN' SN='SMITH' NAME='JOHN SMITH' NEC='P' NAME_ID='bad1' NAME_CNT='99999999999999999999'"
    " FULL_NAME_SCORE='1.5' GN_SCORE='abc' SN_SCORE='-0.25' CULTURE_SN='25' CULTURE_GN='99999999999'"
    " ALT_PARSE='N' IS_REG='N'/>\n"
    "<NAME GN='' SN='' NAME='ACME' NEC='O' NAME_ID='bad2' NAME_CNT='-99999999999' FULL_NAME_SCORE='1e999'"
    " GN_SCORE='nan' SN_SCORE='inf' CULTURE_SN='-7' CULTURE_GN='x' ALT_PARSE='Y' IS_REG='Y'/>\n"
    "<NAME GN='MARY' SN='JONES' NAME='MARY JONES' NEC='P' NAME_ID='good' NAME_CNT='3' FULL_NAME_SCORE='0.87'"
    " GN_SCORE='0.9' SN_SCORE='0.85' CULTURE_SN='1' CULTURE_GN='41' ALT_PARSE='N' IS_REG='N'/>\n"
    "</QSServerMessage>\n";

// Each factory starts from a default Action (CLOSE, empty text, zero delay and bytes, seed 1) and
// sets only the fields its kind reads; the derived ones build on reply or late and then overwrite
// kind.
Action Action::reply(const std::string& text) {
    Action a;
    a.kind = REPLY;
    a.text = text;
    return a;
}
Action Action::replyThenClose(const std::string& text) {
    Action a = reply(text);
    a.kind = REPLY_CLOSE;
    return a;
}
// The default-constructed Action already has kind CLOSE.
Action Action::close() { return Action(); }
Action Action::reset() {
    Action a;
    a.kind = RESET;
    return a;
}
Action Action::stall() {
    Action a;
    a.kind = STALL;
    return a;
}
Action Action::late(int delayMs, const std::string& text) {
    Action a = reply(text);
    a.kind = LATE;
    a.delayMs = delayMs;
    return a;
}
Action Action::partial(const std::string& text) {
    Action a = reply(text);
    a.kind = PARTIAL;
    return a;
}
Action Action::flood(size_t bytes) {
    Action a;
    a.kind = FLOOD;
    a.bytes = bytes;
    return a;
}
Action Action::drip(int delayMs, const std::string& text) {
    Action a = late(delayMs, text);
    a.kind = DRIP;
    return a;
}
Action Action::badNumbers() {
    Action a = reply(badNumbersReply);
    a.kind = BAD_NUMBERS;
    return a;
}

Action Action::random(size_t bytes, unsigned seed) {
    Action a;
    a.kind = RANDOM;
    a.bytes = bytes;
    a.seed = seed;
    return a;
}

std::string randomBytes(size_t bytes, unsigned seed) {
    // A small fixed generator, so that a script gives the same bytes on every
    // platform.
    std::string out;
    out.reserve(bytes);
    // Mixes the seed into a 64-bit state, then applies xorshift steps (13, 7, 17) and keeps the
    // top byte of each step.
    unsigned long long state = seed * 0x9E3779B97F4A7C15ULL + 1;
    while (out.size() < bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const char c = static_cast<char>(state >> 56);
        // Zero bytes are skipped, so the loop can run more steps than `bytes`; the output never
        // holds a NUL, which keeps perform's trailing NUL the only terminator.
        if (c != '\0') out += c;
    }
    return out;
}

// The first word picks the kind; for kinds that take no argument, any words after it are ignored.
Action parseAction(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "reply") return Action::reply(restOf(in));
    if (word == "reply-close") return Action::replyThenClose(restOf(in));
    if (word == "close") return Action::close();
    if (word == "reset") return Action::reset();
    if (word == "stall") return Action::stall();
    if (word == "partial") return Action::partial(restOf(in));
    if (word == "bad-numbers") return Action::badNumbers();
    if (word == "random") {
        long long bytes = 0;
        // Read as long long so that a negative size is caught here instead of wrapping when
        // converted to size_t.
        if (!(in >> bytes) || bytes <= 0) throw std::invalid_argument("fakens: random needs a positive size: " + line);
        unsigned seed = 1;
        std::string seedText;
        if (in >> seedText) {
            // Only digits, and at most nine of them, so stoul cannot overflow and the value (at
            // most 999999999) fits in unsigned.
            if (seedText.find_first_not_of("0123456789") != std::string::npos || seedText.size() > 9)
                throw std::invalid_argument("fakens: random seed expected: " + line);
            seed = static_cast<unsigned>(std::stoul(seedText));
        }
        return Action::random(static_cast<size_t>(bytes), seed);
    }
    if (word == "late") {
        int ms = parseDelay(in, line);
        return Action::late(ms, restOf(in));
    }
    if (word == "drip") {
        int ms = parseDelay(in, line);
        return Action::drip(ms, restOf(in));
    }
    if (word == "flood") {
        long long bytes = 0;
        if (in >> bytes) {
            if (bytes <= 0) throw std::invalid_argument("fakens: flood size must be positive: " + line);
            return Action::flood(static_cast<size_t>(bytes));
        }
        // With no size after the word, the 32 MiB default from the header is used.
        return Action::flood();
    }
    throw std::invalid_argument("fakens: unknown action: " + line);
}

std::vector<Action> parseScript(std::istream& in, Action& fallback) {
    std::vector<Action> script;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF files so that it does not end up in reply text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // Skips blank lines and lines whose first non-blank character is '#'.
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        // A "default" line needs the trailing space; a later default line replaces an earlier one.
        if (line.compare(0, 8, "default ") == 0)
            fallback = parseAction(line.substr(8));
        else
            script.push_back(parseAction(line));
    }
    return script;
}

// Only the first BASIC_REQUEST_INFO element is searched, and a match past its closing '>' is
// rejected so that attributes of later elements are not taken. The key carries a leading space and
// "='", so only whole names with single-quoted values match. For example, request_id='42' yields
// "42".
std::string requestInfo(const std::string& message, const char* name) {
    size_t element = message.find("<BASIC_REQUEST_INFO");
    if (element == std::string::npos) return "";
    size_t end = message.find('>', element);
    std::string key = std::string(" ") + name + "='";
    size_t at = message.find(key, element);
    if (at == std::string::npos || (end != std::string::npos && at > end)) return "";
    at += key.size();
    size_t close = message.find('\'', at);
    if (close == std::string::npos) return "";
    return message.substr(at, close - at);
}

// Port 0 lets the kernel choose a port, which getsockname reads back. On any failure listener_ is
// -1, port_ stays 0 and no thread starts.
FakeNameServer::FakeNameServer(std::vector<Action> script, Action fallback)
    : script_(std::move(script)), fallback_(std::move(fallback)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ == -1) return;
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == -1 || ::listen(listener_, 64) == -1 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == -1) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread(&FakeNameServer::acceptLoop, this);
}

FakeNameServer::~FakeNameServer() { stop(); }

// The acceptor is joined before workers_ is swapped out, so no worker can be added afterwards.
// Each worker sees stopping_ within a tick and closes its own socket. A second call finds nothing
// left to join or close.
void FakeNameServer::stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
    if (listener_ != -1) ::close(listener_);
    listener_ = -1;
}

// next_ only grows, so pushed actions come after all the actions not yet used.
void FakeNameServer::push(const Action& action) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(action);
}

void FakeNameServer::setFallback(const Action& action) {
    std::lock_guard<std::mutex> lock(mutex_);
    fallback_ = action;
}

void FakeNameServer::setRecorder(std::function<void(const Record&)> recorder) {
    std::lock_guard<std::mutex> lock(mutex_);
    recorder_ = std::move(recorder);
}

std::vector<Record> FakeNameServer::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

std::vector<std::string> FakeNameServer::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const Record& r : records_) out.push_back(r.message);
    return out;
}

// serve notifies after every record, and the predicate is checked under the same lock.
bool FakeNameServer::waitForMessages(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return records_.size() >= n; });
}

Action FakeNameServer::nextAction() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Past the end of the script, each request gets a copy of whatever fallback_ is at that
    // moment.
    if (next_ < script_.size()) return script_[next_++];
    return fallback_;
}

void FakeNameServer::acceptLoop() {
    while (!stopping_) {
        pollfd p = {listener_, POLLIN, 0};
        int n = ::poll(&p, 1, TICK_MS);
        if (n <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd == -1) continue;
        // Connection numbers start at 1; finished workers stay in workers_ until stop() joins
        // them.
        int connection = ++accepted_;
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back(&FakeNameServer::serve, this, fd, connection);
    }
}

// Sleeps in slices of at most TICK_MS, so 120 ms runs as 50, 50 and 20. Returns true once the time
// is up, and false as soon as stopping_ is seen, even for 0 ms.
bool FakeNameServer::pause(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left.count(), TICK_MS)));
    }
    return false;
}

// Waits for writability and then sends without blocking; partial sends advance `sent`.
// MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE. Returns false on stop or on any other
// error.
bool FakeNameServer::sendAll(int fd, const char* data, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        if (stopping_) return false;
        pollfd p = {fd, POLLOUT, 0};
        int n = ::poll(&p, 1, TICK_MS);
        if (n == 0 || (n == -1 && errno == EINTR)) continue;
        if (n == -1) return false;
        ssize_t k = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0)
            sent += static_cast<size_t>(k);
        else if (k == -1 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        else
            return false;
    }
    return true;
}

// Returns whether the connection stays open for further requests.
bool FakeNameServer::perform(int fd, const Action& action, const std::string& request) {
    // Placeholders are filled for every kind; an attribute missing from the request becomes an
    // empty string.
    std::string text = substitute(action.text, "{request_id}", requestInfo(request, "request_id"));
    text = substitute(text, "{request_type}", requestInfo(request, "request_type"));
    switch (action.kind) {
    case Action::REPLY:
    case Action::BAD_NUMBERS:
        // size() + 1 also sends the NUL that c_str() provides.
        return sendAll(fd, text.c_str(), text.size() + 1);
    case Action::REPLY_CLOSE:
        // The result does not matter because the connection closes either way.
        sendAll(fd, text.c_str(), text.size() + 1);
        return false;
    case Action::CLOSE:
        return false;
    // serve closes the socket after this returns, and it is that close, with linger on and zero
    // time, that resets the connection.
    case Action::RESET: {
        // Closing with a zero linger time aborts the connection.
        linger l = {1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        return false;
    }
    case Action::STALL: {
        // holdLimitMs is read once, so changing it later does not affect a stall that is already
        // under way.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdLimitMs.load());
        char sink[4096];
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, TICK_MS) <= 0) continue;
            // Anything the peer sends now is dropped; its close ends the hold.
            if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
        }
        return false;
    }
    case Action::LATE:
        // If stop interrupts the wait, nothing is sent and the connection ends.
        return pause(action.delayMs) && sendAll(fd, text.c_str(), text.size() + 1);
    case Action::PARTIAL:
        sendAll(fd, text.data(), text.size());
        return false;
    case Action::FLOOD: {
        // Sent in 64 KiB blocks of 'x', so the 32 MiB default takes 512 blocks.
        std::string block(64 * 1024, 'x');
        size_t left = action.bytes;
        while (left > 0) {
            size_t n = std::min(left, block.size());
            if (!sendAll(fd, block.data(), n)) break;
            left -= n;
        }
        return false;
    }
    case Action::RANDOM: {
        const std::string bytes = randomBytes(action.bytes, action.seed);
        return sendAll(fd, bytes.c_str(), bytes.size() + 1);
    }
    case Action::DRIP:
        // The loop runs to text.size() so that the NUL is dripped too, with no pause before the
        // first byte. For example, "ab" at 100 ms sends a, waits, sends b, waits and sends the
        // NUL: 200 ms in all.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i > 0 && !pause(action.delayMs)) return false;
            if (!sendAll(fd, text.c_str() + i, 1)) return false;
        }
        return true;
    }
    // Reached only for a kind value outside the enum.
    return false;
}

// pending keeps bytes across reads, so several requests that arrive in one read are served one
// after another with no further recv. Data that grows past MAX_REQUEST without a NUL ends the
// connection.
void FakeNameServer::serve(int fd, int connection) {
    std::string pending;
    char buffer[64 * 1024];
    bool open = true;
    while (open && !stopping_) {
        size_t nul = pending.find('\0');
        if (nul == std::string::npos) {
            if (pending.size() > MAX_REQUEST) break;
            pollfd p = {fd, POLLIN, 0};
            int n = ::poll(&p, 1, TICK_MS);
            if (n == 0 || (n == -1 && errno == EINTR)) continue;
            if (n == -1) break;
            ssize_t k = ::recv(fd, buffer, sizeof buffer, 0);
            if (k <= 0) break;
            pending.append(buffer, static_cast<size_t>(k));
            continue;
        }
        std::string request = pending.substr(0, nul);
        // The NUL is removed along with the request.
        pending.erase(0, nul + 1);
        {
            // The request is recorded, and the recorder called, before its action runs, so a
            // waiter can see it while the reply is still pending.
            std::lock_guard<std::mutex> lock(mutex_);
            records_.push_back(Record{connection, request});
            if (recorder_) recorder_(records_.back());
        }
        changed_.notify_all();
        open = perform(fd, nextAction(), request);
    }
    ::close(fd);
}

}  // namespace fakens
