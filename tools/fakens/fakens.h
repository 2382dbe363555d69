#ifndef ONOMIX_TOOLS_FAKENS_H
#define ONOMIX_TOOLS_FAKENS_H

// A fake name server for tests: listens on 127.0.0.1 on a port of the
// kernel's choice, records every request it receives (NUL-terminated text
// messages), and answers each request with the next action of its script,
// whatever the connection it came on. Requests beyond the script get the
// fallback action (initially: close the connection).
//
// Written on plain POSIX sockets and threads, sharing no code with the
// library it stands in front of. Every wait it makes is bounded: by the
// action's own delay, by `holdLimitMs`, or by stop().
//
// Script lines (see parseAction): one action per request, in order.
//   reply TEXT         send TEXT and its NUL; keep the connection
//   reply-close TEXT   send TEXT and its NUL, then close
//   close              close without replying
//   reset              abort the connection (the peer sees a reset)
//   stall              never reply; hold the connection until the peer
//                      closes it, the hold limit passes or the server stops
//   late MS TEXT       wait MS milliseconds, then reply TEXT
//   partial TEXT       send TEXT without its NUL, then close
//   flood [BYTES]      send BYTES (default 32 MiB) without any NUL, then close
//   drip MS TEXT       send TEXT and its NUL one byte every MS milliseconds
//   bad-numbers        reply with a search answer whose numbers are all wrong
//                      (badNumbersReply)
//   random BYTES [SEED] reply with BYTES pseudo-random bytes (none of them
//                      NUL) and a NUL; the same SEED (default 1) gives the
//                      same bytes
//   default ACTION     (script files only) the fallback action
// TEXT may hold \n, \t, \0 and \\ escapes (a \0 inside a reply sends what
// follows it as bytes nobody asked for), and the placeholders {request_id} and
// {request_type}, replaced by the values of the request's BASIC_REQUEST_INFO.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <istream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakens {

struct Action {
    enum Kind { REPLY, REPLY_CLOSE, CLOSE, RESET, STALL, LATE, PARTIAL, FLOOD, DRIP, BAD_NUMBERS, RANDOM };
    Kind kind = CLOSE;
    std::string text;
    int delayMs = 0;    // LATE: before the reply; DRIP: between bytes
    size_t bytes = 0;   // FLOOD, RANDOM: how much to send
    unsigned seed = 1;  // RANDOM: which bytes

    static Action reply(const std::string& text);
    static Action replyThenClose(const std::string& text);
    static Action close();
    static Action reset();
    static Action stall();
    static Action late(int delayMs, const std::string& text);
    static Action partial(const std::string& text);
    static Action flood(size_t bytes = 32u * 1024u * 1024u);
    static Action drip(int delayMs, const std::string& text);
    static Action badNumbers();
    static Action random(size_t bytes, unsigned seed = 1);
};

// The bytes a RANDOM action sends before its NUL.
std::string randomBytes(size_t bytes, unsigned seed);

// A search reply with an out-of-range, a non-numeric, a non-finite and a
// huge value in every number the library reads, and one sound match.
extern const char* const badNumbersReply;

// One script line as an action; std::invalid_argument for anything else.
Action parseAction(const std::string& line);
// Every non-empty line that is not a comment ("#"); a "default" line sets
// the fallback instead of adding to the script.
std::vector<Action> parseScript(std::istream& in, Action& fallback);

// The value of attribute `name` in a request's BASIC_REQUEST_INFO element
// (empty when absent).
std::string requestInfo(const std::string& message, const char* name);

struct Record {
    int connection;       // 1 for the first connection accepted, and so on
    std::string message;  // the request without its NUL
};

class FakeNameServer {
public:
    explicit FakeNameServer(std::vector<Action> script = {}, Action fallback = Action::close());
    ~FakeNameServer();
    FakeNameServer(const FakeNameServer&) = delete;
    FakeNameServer& operator=(const FakeNameServer&) = delete;

    // False when the server could not listen (then port() is 0).
    bool listening() const { return port_ != 0; }
    unsigned short port() const { return port_; }

    void push(const Action& action);
    void setFallback(const Action& action);
    // Called with every request as it is recorded (under the server's lock).
    void setRecorder(std::function<void(const Record&)> recorder);

    std::vector<Record> records() const;
    std::vector<std::string> messages() const;
    // Waits until at least n requests have arrived; false after timeoutMs.
    bool waitForMessages(size_t n, int timeoutMs) const;
    int connectionsAccepted() const { return accepted_.load(); }

    // How long a stall holds its connection at most.
    std::atomic<int> holdLimitMs{60000};

    // Closes the listener and every connection and joins every thread.
    void stop();

private:
    void acceptLoop();
    void serve(int fd, int connection);
    Action nextAction();
    bool perform(int fd, const Action& action, const std::string& request);
    bool sendAll(int fd, const char* data, size_t length);
    bool pause(int ms);

    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Action> script_;
    size_t next_ = 0;
    Action fallback_;
    std::vector<Record> records_;
    std::function<void(const Record&)> recorder_;
    std::vector<std::thread> workers_;
};

}  // namespace fakens

#endif
