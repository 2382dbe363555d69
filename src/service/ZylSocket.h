#ifndef ONOMIX_SERVICE_ZYLSOCKET_H
#define ONOMIX_SERVICE_ZYLSOCKET_H

// TCP stream sockets carrying NUL-terminated text messages, the transport of
// the name-server protocol. IPv4 only.
//
// Every operation reports failure by its result and keeps the cause as the
// last error: the errno value of the failed system call, the resolver's code
// after a failed name lookup, ETIMEDOUT when a wait ran out, ECONNRESET when
// the peer ended the stream before a message was complete, EMSGSIZE when a
// message outgrew its limit. It stays 0 until something fails. Only the
// constructors and accept() with throwOnError and the stream operators throw
// (Socket::Exception).
//
// A socket has no lock: one thread uses it at a time.

#include <netinet/in.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "runtime/export.h"

namespace onomix {

class ONOMIX_API Socket {
public:
    class ONOMIX_API Exception : public std::logic_error {
    public:
        // 0 "Create", 1 "Bind" (also a failed connect), 2 "Listen", 3 "Accept",
        // 4 "Recv", 5 "Send".
        explicit Exception(int code);
        ~Exception() override;
        int code() const { return code_; }

        static const char* const mMessages[6];

    private:
        int code_;
    };

    Socket();
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A TCP/IPv4 stream socket with SO_REUSEADDR; an open descriptor is closed
    // first.
    bool create(int protocol);
    // Resolves the host (name or dotted address) and connects. With a time-out
    // above 0 the connection wait ends after that long (ETIMEDOUT).
    bool connect(const char* host, unsigned short port,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());
    // Any local interface.
    bool bind(unsigned short port);
    bool listen(int backlog);
    // The new connection replaces the peer's descriptor (an old one is closed);
    // a failure leaves the peer as it was.
    bool accept(Socket& peer);

    // One send call; a broken connection fails with EPIPE rather than
    // raising a signal. Returns the bytes sent or -1.
    ssize_t send(const void* data, size_t length, int flags);
    // One receive call, after waiting at most timeoutSeconds for data when that
    // is above 0 (none: -1 with ETIMEDOUT). Returns the bytes received, 0 at
    // the end of the stream, -1 on failure.
    ssize_t recv(void* buffer, size_t length, int timeoutSeconds, int flags);

    int lastError() const { return lastError_; }
    int descriptor() const { return fd_; }
    bool isOpen() const { return fd_ != -1; }
    void close();
    // The local port of the descriptor (the kernel's choice after bind(0)); 0
    // when there is none.
    unsigned short localPort() const;
    // True when a receive would not block: data, the end of the stream or an
    // error is waiting. A connection kept for later use that turns readable
    // before a request holds stray bytes or has been closed by its peer.
    bool hasPendingInput() const;
    // Bounds every later blocking send to that long (0: no bound).
    bool sendTimeout(std::chrono::milliseconds timeout);

protected:
    // Milliseconds until the deadline; 0 once it has passed.
    static int remainingMs(long long deadlineMs);
    static long long nowMs();
    // Waits until the descriptor is readable; false with ETIMEDOUT or errno.
    bool waitReadable(long long deadlineMs);

    int fd_;
    sockaddr_in addr_;
    int lastError_;
};

// NUL-terminated text messages over a socket. Receiving reads in blocks (a
// look at what has arrived, then exactly the bytes through the NUL), so what
// follows a message stays on the connection for the next one.
class ONOMIX_API SocketComm : protected Socket {
public:
    SocketComm();
    ~SocketComm() override;

    // Sends the text and its terminating NUL, looping over partial sends.
    bool send(const char* text, int flags = 0);
    bool send(const std::string& text, int flags = 0);

    // Reads one message into the buffer: true when its NUL arrived within
    // size - 1 bytes (the NUL stands in the buffer); otherwise false with a
    // NUL after the bytes read, the rest staying unread. A size of 1 writes
    // just the NUL, a size of 0 nothing. A time-out above 0 bounds the whole
    // message.
    bool recv(char* buffer, size_t size, int timeoutSeconds = 0, int flags = 0);
    // Reads one message into the string, its NUL included. True when anything
    // arrived, so a message cut short by the peer (or by the time-out) still
    // counts; use receiveMessage to insist on a complete one.
    bool recv(std::string& out, int timeoutSeconds = 0, int flags = 0);
    // Reads one complete message, its NUL included, waiting at most
    // `timeout` for all of it (0: no bound) and taking at most maxBytes
    // bytes. False when the peer ends the stream first (ECONNRESET), the time
    // runs out (ETIMEDOUT), the message outgrows maxBytes (EMSGSIZE) or a
    // receive fails (its errno); `out` then holds what arrived.
    bool receiveMessage(std::string& out, std::chrono::milliseconds timeout, size_t maxBytes);

    // Throw Socket::Exception 5 when the send fails, 4 when nothing arrives.
    SocketComm& operator<<(const std::string& text);
    SocketComm& operator<<(const char* text);
    SocketComm& operator>>(std::string& out);

    using Socket::close;
    using Socket::descriptor;
    using Socket::hasPendingInput;
    using Socket::isOpen;
    using Socket::lastError;
    using Socket::localPort;

protected:
    enum ReadEnd { COMPLETE, ENDED, FULL, FAILED };
    // Appends bytes through the first NUL, at most `limit` bytes in all,
    // within timeoutMs milliseconds when that is above 0.
    ReadEnd readThrough(std::string& out, size_t limit, long long timeoutMs, int flags);
};

class ONOMIX_API ClientSocket : public SocketComm {
public:
    // Creates the socket and connects. Without throwOnError the object is
    // always built and a failure shows at its first use, or at once as a
    // lastError() other than 0; with it, a failed create throws 0 and a
    // failed connect 1. A time-out above 0 bounds the connection wait and
    // every later send.
    ClientSocket(const std::string& host, unsigned short port, bool throwOnError,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());
    ClientSocket(const char* host, unsigned short port, bool throwOnError,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());
    ~ClientSocket() override;

private:
    void open(const char* host, unsigned short port, bool throwOnError, std::chrono::milliseconds timeout);
};

class ONOMIX_API ServerSocket : public SocketComm {
public:
    // No descriptor: a peer for accept().
    ServerSocket();
    // Creates, binds to any local interface and listens (backlog 5). With
    // throwOnError each failing step throws its code (0, 1, 2); without it the
    // next step is still tried.
    ServerSocket(unsigned short port, bool throwOnError);
    ~ServerSocket() override;

    // Waits for a connection and hands it to the peer. A failure with
    // throwOnError throws 3.
    bool accept(ServerSocket& peer, bool throwOnError);
};

}  // namespace onomix

#endif
