/*
 * Implements IPv4 TCP sockets that carry NUL-terminated text messages. Socket wraps one
 * descriptor, the address last resolved, bound or accepted, and the errno-style code of the last
 * failure. SocketComm frames messages on top of it: readThrough peeks at what has arrived, then
 * consumes exactly the bytes through the first NUL, and every receive variant maps its result to a
 * boolean and a last error. Deadlines come from one monotonic clock (nowMs, remainingMs), which
 * connect, waitReadable and readThrough share. ClientSocket and ServerSocket run create, then
 * connect, or create, bind and listen, in that order.
 */
#include "service/ZylSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace onomix {

namespace {

// Receives read at most this much at a time.
const size_t BLOCK = 64 * 1024;
// A host entry with more aliases and addresses than this is not worth having.
const size_t MAX_RESOLVER_BUFFER = 1024 * 1024;

}  // namespace

const char* const Socket::Exception::mMessages[6] = {"Create", "Bind", "Listen", "Accept", "Recv", "Send"};

// A code outside 0..5 gets an empty what() text but still keeps its code.
Socket::Exception::Exception(int code) : std::logic_error(code >= 0 && code < 6 ? mMessages[code] : ""), code_(code) {}

Socket::Exception::~Exception() = default;

Socket::Socket() : fd_(-1), lastError_(0) { std::memset(&addr_, 0, sizeof addr_); }

Socket::~Socket() { close(); }

void Socket::close() {
    if (fd_ != -1) ::close(fd_);
    // Resetting to -1 makes a second close, such as the one from the destructor, do nothing.
    fd_ = -1;
}

bool Socket::create(int protocol) {
    close();
    // SOCK_CLOEXEC keeps the descriptor out of processes started by exec.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    if (fd_ == -1) {
        lastError_ = errno;
        return false;
    }
    int on = 1;
    // On failure the descriptor stays open; a later create() or close() releases it.
    if (::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == -1) {
        lastError_ = errno;
        return false;
    }
    return true;
}

long long Socket::nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, tv_sec 5 and tv_nsec 250000000 give 5250.
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int Socket::remainingMs(long long deadlineMs) {
    long long left = deadlineMs - nowMs();
    if (left <= 0) return 0;
    // poll takes an int, so the wait is capped at INT_MAX ms; a deadline 10 ms away gives 10.
    return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

bool Socket::connect(const char* host, unsigned short port, std::chrono::milliseconds timeout) {
    if (fd_ == -1 || !host) return false;

    // The entry's aliases and addresses live in the work buffer; a host with
    // many of them needs a larger one than the usual page.
    hostent entry;
    hostent* found = nullptr;
    int herr = 0;
    // The buffer doubles on each ERANGE while below 1 MiB: 4095, 8190, and so on, up to a last try
    // of 2,096,640 bytes.
    std::vector<char> work(4095);
    int rc;
    while ((rc = gethostbyname_r(host, &entry, work.data(), work.size(), &found, &herr)) == ERANGE &&
           work.size() < MAX_RESOLVER_BUFFER)
        work.resize(work.size() * 2);
    if (rc != 0 || !found || !found->h_addr_list || !found->h_addr_list[0]) {
        // herr carries the resolver's code, not an errno; HOST_NOT_FOUND stands in when the
        // resolver set none.
        lastError_ = herr ? herr : HOST_NOT_FOUND;
        return false;
    }
    // Only an IPv4 address fits the record.
    if (found->h_addrtype != AF_INET || found->h_length != static_cast<int>(sizeof addr_.sin_addr)) {
        lastError_ = NO_DATA;
        return false;
    }
    std::memset(&addr_, 0, sizeof addr_);
    addr_.sin_family = AF_INET;
    addr_.sin_port = htons(port);
    // Only the first listed address is tried.
    std::memcpy(&addr_.sin_addr, found->h_addr_list[0], sizeof addr_.sin_addr);

    if (timeout.count() <= 0) {
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr_), sizeof addr_) == -1) {
            lastError_ = errno;
            return false;
        }
        return true;
    }

    // A bounded wait: connect without blocking, wait for the outcome, then
    // make the descriptor blocking again.
    int flags = fcntl(fd_, F_GETFL, 0);
    if (flags == -1 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == -1) {
        lastError_ = errno;
        return false;
    }
    bool ok = true;
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr_), sizeof addr_) == -1) {
        if (errno != EINPROGRESS) {
            lastError_ = errno;
            ok = false;
        } else {
            // The deadline is fixed once, so a poll restarted after EINTR waits only for the time
            // left.
            const long long deadline = nowMs() + static_cast<long long>(timeout.count());
            pollfd p = {fd_, POLLOUT, 0};
            int n;
            while ((n = ::poll(&p, 1, remainingMs(deadline))) == -1 && errno == EINTR) {
            }
            if (n == 0) {
                lastError_ = ETIMEDOUT;
                ok = false;
            } else if (n == -1) {
                lastError_ = errno;
                ok = false;
            } else {
                int err = 0;
                socklen_t len = sizeof err;
                // SO_ERROR holds the outcome of the connect that ran without blocking; 0 means it
                // connected.
                if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == -1) err = errno;
                if (err != 0) {
                    lastError_ = err;
                    ok = false;
                }
            }
        }
    }
    // Blocking mode is restored on every path, and a failed restore is recorded only when nothing
    // failed before, so the first cause survives.
    if (fcntl(fd_, F_SETFL, flags) == -1 && ok) {
        lastError_ = errno;
        ok = false;
    }
    return ok;
}

bool Socket::bind(unsigned short port) {
    if (fd_ == -1) return false;
    std::memset(&addr_, 0, sizeof addr_);
    addr_.sin_family = AF_INET;
    addr_.sin_port = htons(port);
    addr_.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr_), sizeof addr_) == -1) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool Socket::listen(int backlog) {
    if (fd_ == -1) return false;
    if (::listen(fd_, backlog) == -1) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool Socket::accept(Socket& peer) {
    socklen_t len = sizeof addr_;
    // The peer's address is written into this listening socket's addr_, not into the peer.
    int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&addr_), &len, SOCK_CLOEXEC);
    if (fd == -1) {
        lastError_ = errno;
        return false;
    }
    // The new descriptor is stored only after accept succeeds, so a failure leaves the peer
    // untouched.
    peer.close();
    peer.fd_ = fd;
    return true;
}

ssize_t Socket::send(const void* data, size_t length, int flags) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of SIGPIPE.
    ssize_t n = ::send(fd_, data, length, flags | MSG_NOSIGNAL);
    if (n == -1) lastError_ = errno;
    return n;
}

bool Socket::waitReadable(long long deadlineMs) {
    pollfd p = {fd_, POLLIN, 0};
    for (;;) {
        // The time left is recomputed on each pass, so EINTR never stretches the wait; once the
        // deadline has passed, poll returns at once with 0.
        int n = ::poll(&p, 1, remainingMs(deadlineMs));
        if (n > 0) return true;
        if (n == 0) {
            lastError_ = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) {
            lastError_ = errno;
            return false;
        }
    }
}

ssize_t Socket::recv(void* buffer, size_t length, int timeoutSeconds, int flags) {
    // The 1000LL factor makes the product 64-bit, so large second counts do not overflow int.
    if (timeoutSeconds > 0 && !waitReadable(nowMs() + timeoutSeconds * 1000LL)) return -1;
    ssize_t n;
    while ((n = ::recv(fd_, buffer, length, flags)) == -1 && errno == EINTR) {
    }
    if (n == -1) lastError_ = errno;
    return n;
}

unsigned short Socket::localPort() const {
    if (fd_ == -1) return 0;
    sockaddr_in local;
    socklen_t len = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) == -1) return 0;
    return ntohs(local.sin_port);
}

bool Socket::hasPendingInput() const {
    if (fd_ == -1) return false;
    pollfd p = {fd_, POLLIN, 0};
    // A zero time-out makes poll only look, never wait.
    return ::poll(&p, 1, 0) > 0;
}

bool Socket::sendTimeout(std::chrono::milliseconds timeout) {
    if (fd_ == -1) return false;
    const long long ms = timeout.count() > 0 ? static_cast<long long>(timeout.count()) : 0;
    // A negative time-out becomes 0, which SO_SNDTIMEO reads as no bound; 2500 ms gives {2,
    // 500000}.
    timeval tv = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
    if (::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == -1) {
        lastError_ = errno;
        return false;
    }
    return true;
}

SocketComm::SocketComm() = default;

SocketComm::~SocketComm() = default;

bool SocketComm::send(const std::string& text, int flags) {
    if (fd_ == -1) {
        lastError_ = EBADF;
        return false;
    }
    // The terminating NUL goes out with the text.
    const char* data = text.c_str();
    // c_str() guarantees a NUL at size(), so size() + 1 bytes include it.
    const size_t total = text.size() + 1;
    size_t sent = 0;
    while (sent < total) {
        ssize_t n = Socket::send(data + sent, total - sent, flags);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n == -1 && errno == EINTR) {
            continue;
        } else {
            // A send bounded by sendTimeout() reports its expiry as EAGAIN.
            if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) lastError_ = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

bool SocketComm::send(const char* text, int flags) { return send(std::string(text ? text : ""), flags); }

SocketComm::ReadEnd SocketComm::readThrough(std::string& out, size_t limit, long long timeoutMs, int flags) {
    if (fd_ == -1) {
        lastError_ = EBADF;
        return FAILED;
    }
    // A single deadline bounds the whole message, across every block read for it.
    const long long deadline = timeoutMs > 0 ? nowMs() + timeoutMs : 0;
    for (;;) {
        // Checked before any read, so a limit of 0 returns FULL without touching the socket.
        if (out.size() >= limit) return FULL;
        const size_t room = std::min(BLOCK, limit - out.size());
        if (timeoutMs > 0 && !waitReadable(deadline)) return FAILED;
        const size_t at = out.size();
        // The string grows first so that the peek and the read can write straight into its
        // storage.
        out.resize(at + room);
        // Look first, then take exactly the bytes through the NUL: the next
        // message stays where it is.
        ssize_t seen;
        while ((seen = ::recv(fd_, &out[at], room, flags | MSG_PEEK)) == -1 && errno == EINTR) {
        }
        if (seen <= 0) {
            out.resize(at);
            if (seen == 0) return ENDED;
            lastError_ = errno;
            return FAILED;
        }
        const char* nul = static_cast<const char*>(std::memchr(&out[at], '\0', static_cast<size_t>(seen)));
        // If a peek sees 10 bytes with the NUL at index 3, take is 4, and the other 6 bytes stay
        // queued for the next message.
        const size_t take = nul ? static_cast<size_t>(nul - &out[at]) + 1 : static_cast<size_t>(seen);
        ssize_t got;
        while ((got = ::recv(fd_, &out[at], take, flags)) == -1 && errno == EINTR) {
        }
        if (got <= 0) {
            out.resize(at);
            if (got == 0) return ENDED;
            lastError_ = errno;
            return FAILED;
        }
        out.resize(at + static_cast<size_t>(got));
        // If fewer than take bytes were read, or no NUL was seen, the loop reads again until the
        // NUL, the limit or the deadline.
        if (nul && static_cast<size_t>(got) == take) return COMPLETE;
    }
}

bool SocketComm::recv(char* buffer, size_t size, int timeoutSeconds, int flags) {
    if (size == 0 || !buffer) return false;
    std::string got;
    // A limit of size - 1 leaves room for the NUL written below; size 1 skips the read as FULL and
    // writes only the NUL.
    ReadEnd end = size > 1 ? readThrough(got, size - 1, timeoutSeconds * 1000LL, flags) : FULL;
    if (end == ENDED) lastError_ = ECONNRESET;
    std::memcpy(buffer, got.data(), got.size());
    if (end == COMPLETE) return true;
    buffer[got.size()] = '\0';
    return false;
}

bool SocketComm::recv(std::string& out, int timeoutSeconds, int flags) {
    out.clear();
    // size_t(-1) means no limit. An end of stream with nothing read leaves lastError_ as it was,
    // and the call returns false.
    if (readThrough(out, static_cast<size_t>(-1), timeoutSeconds * 1000LL, flags) == ENDED && !out.empty())
        lastError_ = ECONNRESET;
    return !out.empty();
}

bool SocketComm::receiveMessage(std::string& out, std::chrono::milliseconds timeout, size_t maxBytes) {
    out.clear();
    switch (readThrough(out, maxBytes, static_cast<long long>(timeout.count()), 0)) {
    case COMPLETE:
        return true;
    case ENDED:
        lastError_ = ECONNRESET;
        return false;
    case FULL:
        lastError_ = EMSGSIZE;
        return false;
    // FAILED has already set lastError_, through waitReadable or a failed recv.
    default:
        return false;
    }
}

SocketComm& SocketComm::operator<<(const std::string& text) {
    if (!send(text, 0)) throw Socket::Exception(5);
    return *this;
}

SocketComm& SocketComm::operator<<(const char* text) {
    if (!send(text, 0)) throw Socket::Exception(5);
    return *this;
}

SocketComm& SocketComm::operator>>(std::string& out) {
    // A time-out of 0 blocks until data or the end of the stream arrives.
    if (!recv(out, 0, 0)) throw Socket::Exception(4);
    return *this;
}

ClientSocket::ClientSocket(const std::string& host, unsigned short port, bool throwOnError,
                           std::chrono::milliseconds timeout) {
    open(host.c_str(), port, throwOnError, timeout);
}

ClientSocket::ClientSocket(const char* host, unsigned short port, bool throwOnError,
                           std::chrono::milliseconds timeout) {
    open(host, port, throwOnError, timeout);
}

ClientSocket::~ClientSocket() = default;

void ClientSocket::open(const char* host, unsigned short port, bool throwOnError, std::chrono::milliseconds timeout) {
    // Without throwOnError a failed create falls through to connect, which returns false at once
    // because the descriptor is closed.
    if (!create(6) && throwOnError) {
        close();
        throw Socket::Exception(0);
    }
    if (!connect(host, port, timeout)) {
        if (throwOnError) {
            close();
            throw Socket::Exception(1);
        }
        return;
    }
    // The connect time-out also bounds later sends.
    if (timeout.count() > 0) sendTimeout(timeout);
}

ServerSocket::ServerSocket() = default;

ServerSocket::ServerSocket(unsigned short port, bool throwOnError) {
    if (!create(6) && throwOnError) {
        close();
        throw Socket::Exception(0);
    }
    if (!bind(port) && throwOnError) {
        close();
        throw Socket::Exception(1);
    }
    // Each step runs even after an earlier one failed when throwOnError is false.
    if (!listen(5) && throwOnError) {
        close();
        throw Socket::Exception(2);
    }
}

ServerSocket::~ServerSocket() = default;

bool ServerSocket::accept(ServerSocket& peer, bool throwOnError) {
    // The peer must be a ServerSocket; its old descriptor is closed and replaced by the new
    // connection.
    bool ok = Socket::accept(peer);
    if (!ok && throwOnError) throw Socket::Exception(3);
    return ok;
}

}  // namespace onomix
