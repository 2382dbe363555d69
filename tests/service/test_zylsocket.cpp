// TCP sockets carrying NUL-terminated messages, against the fake name server
// and against plain POSIX peers. Every wait in here is bounded.

#include "service/ZylSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fakens.h"

using namespace onomix;
using fakens::Action;
using fakens::FakeNameServer;

namespace {

const size_t MiB = 1024 * 1024;

// A listening POSIX socket on 127.0.0.1 and a port of the kernel's choice,
// for checking exactly what goes over the wire.
class RawListener {
public:
    explicit RawListener(bool listening = true) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listening && ::listen(fd_, 4) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "cannot set up a listener: " << errno;
        port_ = ntohs(addr.sin_port);
    }
    ~RawListener() {
        if (peer_ != -1) ::close(peer_);
        ::close(fd_);
    }
    unsigned short port() const { return port_; }

    // Accepts one connection within two seconds.
    bool accept() {
        pollfd p = {fd_, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) return false;
        peer_ = ::accept(fd_, nullptr, nullptr);
        return peer_ != -1;
    }
    // Everything that arrives until `count` bytes are in or two seconds pass.
    std::string read(size_t count) {
        std::string got;
        char buf[4096];
        while (got.size() < count) {
            pollfd p = {peer_, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1) break;
            ssize_t n = ::recv(peer_, buf, std::min(sizeof buf, count - got.size()), 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    void write(const std::string& bytes) {
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    }
    void closePeer() {
        ::close(peer_);
        peer_ = -1;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    unsigned short port_ = 0;
};

// A connected client of the fake server whose request has been sent.
std::unique_ptr<ClientSocket> ask(FakeNameServer& server, const std::string& request = "request") {
    auto client = std::make_unique<ClientSocket>("127.0.0.1", server.port(), true, std::chrono::seconds(5));
    EXPECT_TRUE(client->send(request));
    return client;
}

// Waits up to three seconds for the socket to turn readable.
bool becomesReadable(const SocketComm& s) {
    for (int i = 0; i < 300; ++i) {
        if (s.hasPendingInput()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(Socket, ExceptionTexts) {
    const char* texts[] = {"Create", "Bind", "Listen", "Accept", "Recv", "Send"};
    for (int code = 0; code < 6; ++code) {
        Socket::Exception e(code);
        EXPECT_EQ(e.code(), code);
        EXPECT_STREQ(e.what(), texts[code]);
    }
}

TEST(Socket, MessagesTravelWithTheirNul) {
    RawListener peer;
    ClientSocket client("127.0.0.1", peer.port(), true);
    EXPECT_EQ(client.lastError(), 0);  // nothing has failed
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(client.send("abc"));
    EXPECT_EQ(peer.read(4), std::string("abc\0", 4));
    // Nothing more than the NUL went out: the next message follows directly.
    ASSERT_TRUE(client.send(std::string("x")));
    EXPECT_EQ(peer.read(2), std::string("x\0", 2));

    peer.write(std::string("abc\0", 4));
    std::string got;
    ASSERT_TRUE(client.recv(got));
    EXPECT_EQ(got, std::string("abc\0", 4));
    EXPECT_EQ(got.size(), 4u);
}

TEST(Socket, ReceivingStopsAtTheNulAndLeavesTheRest) {
    FakeNameServer server({Action::reply(std::string("one\0two", 7)), Action::reply("abcdef")});
    ASSERT_TRUE(server.listening());
    auto client = ask(server);
    std::string got;
    ASSERT_TRUE(client->recv(got, 5));
    EXPECT_EQ(got, std::string("one\0", 4));
    ASSERT_TRUE(client->receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, std::string("two\0", 4));

    // A four-byte buffer takes three bytes and its NUL; the rest waits.
    ASSERT_TRUE(client->send("again"));
    char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_FALSE(client->recv(buffer, sizeof buffer, 5));
    EXPECT_STREQ(buffer, "abc");
    ASSERT_TRUE(client->recv(got, 5));
    EXPECT_EQ(got, std::string("def\0", 4));
}

TEST(Socket, BufferReceiveOfWholeMessageAndTinyBuffers) {
    FakeNameServer server({Action::reply("abc")});
    auto client = ask(server);
    char big[16];
    ASSERT_TRUE(client->recv(big, sizeof big, 5));
    EXPECT_EQ(std::string(big, 4), std::string("abc\0", 4));

    char one[2] = {'Z', 'Z'};
    EXPECT_FALSE(client->recv(one, 1));
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], 'Z');
    one[0] = 'Z';
    EXPECT_FALSE(client->recv(one, 0));
    EXPECT_EQ(one[0], 'Z');  // a buffer of size 0 is not written
}

TEST(Socket, MessagesCutShortByThePeer) {
    // Partial reply then close: the lax string receive keeps what came, the
    // strict one and the buffer receive fail, all noting the early end.
    FakeNameServer server({Action::partial("ab"), Action::partial("ab"), Action::partial("ab"), Action::close()});
    std::string got;
    auto c1 = ask(server);
    EXPECT_TRUE(c1->recv(got, 5));
    EXPECT_EQ(got, "ab");
    EXPECT_EQ(c1->lastError(), ECONNRESET);

    auto c2 = ask(server);
    char buffer[16];
    EXPECT_FALSE(c2->recv(buffer, sizeof buffer, 5));
    EXPECT_STREQ(buffer, "ab");

    auto c3 = ask(server);
    EXPECT_FALSE(c3->receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, "ab");
    EXPECT_EQ(c3->lastError(), ECONNRESET);

    // Closed without a byte: nothing received.
    auto c4 = ask(server);
    EXPECT_FALSE(c4->recv(got, 5));
    EXPECT_TRUE(got.empty());
}

TEST(Socket, ResetIsReported) {
    FakeNameServer server({Action::reset()});
    auto client = ask(server);
    std::string got;
    EXPECT_FALSE(client->receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(client->lastError(), ECONNRESET);
}

TEST(Socket, TimeOutBoundsTheWholeMessage) {
    FakeNameServer server({Action::stall(), Action::drip(20, std::string(200, 'd')), Action::drip(5, "slow but sure")});
    server.holdLimitMs = 5000;
    std::string got;
    auto stalled = ask(server);
    EXPECT_FALSE(stalled->receiveMessage(got, std::chrono::seconds(1), MiB));
    EXPECT_EQ(stalled->lastError(), ETIMEDOUT);

    // Every byte comes quickly, the message as a whole does not: 200 bytes
    // at 20 ms each take four seconds.
    auto dripping = ask(server);
    EXPECT_FALSE(dripping->receiveMessage(got, std::chrono::seconds(1), MiB));
    EXPECT_EQ(dripping->lastError(), ETIMEDOUT);
    EXPECT_LT(got.size(), 200u);

    auto slow = ask(server);
    EXPECT_TRUE(slow->receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, std::string("slow but sure\0", 14));
}

TEST(Socket, SingleReceiveWaitsAtMostItsTimeOut) {
    FakeNameServer server({Action::stall()});
    Socket s;
    ASSERT_TRUE(s.create(6));
    ASSERT_TRUE(s.connect("127.0.0.1", server.port()));
    ASSERT_EQ(s.send("x", 2, 0), 2);
    char c;
    EXPECT_EQ(s.recv(&c, 1, 1, 0), -1);
    EXPECT_EQ(s.lastError(), ETIMEDOUT);
}

TEST(Socket, FloodOutgrowsTheLimit) {
    FakeNameServer server({Action::flood(4 * MiB)});
    auto client = ask(server);
    std::string got;
    EXPECT_FALSE(client->receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(client->lastError(), EMSGSIZE);
    EXPECT_EQ(got.size(), MiB);
}

TEST(Socket, LargeMessagesBothWays) {
    std::string reply(3 * MiB, 'r');
    FakeNameServer server({Action::reply(reply)});
    std::string request(2 * MiB, 'q');
    auto client = ask(server, request);
    std::string got;
    ASSERT_TRUE(client->receiveMessage(got, std::chrono::seconds(5), 16 * MiB));
    EXPECT_EQ(got.size(), reply.size() + 1);
    EXPECT_EQ(got.compare(0, reply.size(), reply), 0);
    ASSERT_TRUE(server.waitForMessages(1, 5000));
    EXPECT_EQ(server.messages()[0], request);
}

TEST(Socket, PendingInputShowsStrayBytesAndClosedPeers) {
    FakeNameServer server({Action::late(1500, "late"), Action::replyThenClose("bye")});
    std::string got;
    auto late = ask(server);
    EXPECT_FALSE(late->hasPendingInput());
    EXPECT_FALSE(late->receiveMessage(got, std::chrono::seconds(1), MiB));
    EXPECT_EQ(late->lastError(), ETIMEDOUT);
    // The late reply turns up afterwards: a connection kept for the next
    // request would answer it with this one.
    EXPECT_TRUE(becomesReadable(*late));

    auto closing = ask(server);
    ASSERT_TRUE(closing->receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, std::string("bye\0", 4));
    EXPECT_TRUE(becomesReadable(*closing));  // the end of the stream
}

TEST(Socket, SendingToAClosedPeerFailsWithoutASignal) {
    FakeNameServer server({Action::reset()});
    auto client = ask(server);
    ASSERT_TRUE(server.waitForMessages(1, 5000));
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i) {
        failed = !client->send(std::string(64 * 1024, 'x'));
        if (!failed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(client->lastError() == EPIPE || client->lastError() == ECONNRESET) << client->lastError();
}

TEST(Socket, ConnectFailures) {
    // No descriptor: false at once, no system call, no error recorded.
    Socket none;
    EXPECT_FALSE(none.connect("127.0.0.1", 1));
    EXPECT_EQ(none.lastError(), 0);

    // A bound port that does not listen refuses connections.
    RawListener deaf(false);
    ClientSocket refused("127.0.0.1", deaf.port(), false);
    EXPECT_EQ(refused.lastError(), ECONNREFUSED);
    EXPECT_FALSE(refused.send("hello"));
    ClientSocket refusedBounded("127.0.0.1", deaf.port(), false, std::chrono::seconds(2));
    EXPECT_EQ(refusedBounded.lastError(), ECONNREFUSED);
    try {
        ClientSocket("127.0.0.1", deaf.port(), true);
        ADD_FAILURE() << "no exception";
    } catch (const Socket::Exception& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_STREQ(e.what(), "Bind");
    }

    // A name the resolver refuses without asking anyone.
    try {
        ClientSocket("bad..name", 80, true);
        ADD_FAILURE() << "no exception";
    } catch (const Socket::Exception& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_STREQ(e.what(), "Bind");
    }
    ClientSocket unresolved("bad..name", 80, false);
    EXPECT_NE(unresolved.lastError(), 0);

    // Host names resolve, with and without a bounded wait.
    RawListener open;
    ClientSocket byName("localhost", open.port(), false, std::chrono::seconds(2));
    EXPECT_EQ(byName.lastError(), 0);
    EXPECT_TRUE(open.accept());
}

TEST(Socket, ServerSocketAcceptsIntoItsPeer) {
    ServerSocket server(0, true);
    const unsigned short port = server.localPort();
    ASSERT_NE(port, 0);

    ClientSocket first("127.0.0.1", port, true, std::chrono::seconds(5));
    ServerSocket peer;
    ASSERT_TRUE(server.accept(peer, true));
    ASSERT_TRUE(first.send("hello"));
    std::string got;
    ASSERT_TRUE(peer.receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, std::string("hello\0", 6));
    peer << "welcome";
    ASSERT_TRUE(first.receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, std::string("welcome\0", 8));

    // A second accept into the same peer closes the first connection.
    ClientSocket second("127.0.0.1", port, true, std::chrono::seconds(5));
    ASSERT_TRUE(server.accept(peer, true));
    EXPECT_FALSE(first.receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(first.lastError(), ECONNRESET);  // the stream ended
    peer << "second";
    ASSERT_TRUE(second.receiveMessage(got, std::chrono::seconds(5), MiB));
    EXPECT_EQ(got, std::string("second\0", 7));
}

TEST(Socket, ServerSocketOnABusyPort) {
    FakeNameServer busy;  // listens on 127.0.0.1
    try {
        ServerSocket s(busy.port(), true);
        ADD_FAILURE() << "no exception";
    } catch (const Socket::Exception& e) {
        EXPECT_EQ(e.code(), 1);
    }
    // Without throwing the object is built; the bind failure is kept while
    // listen is still tried.
    ServerSocket quiet(busy.port(), false);
    EXPECT_EQ(quiet.lastError(), EADDRINUSE);
    EXPECT_NE(quiet.localPort(), busy.port());

    // accept on a socket that is not listening fails.
    ServerSocket notListening;
    ServerSocket peer;
    EXPECT_FALSE(notListening.accept(peer, false));
    EXPECT_EQ(notListening.lastError(), EBADF);
    EXPECT_THROW(notListening.accept(peer, true), Socket::Exception);
    EXPECT_FALSE(peer.isOpen());
}

TEST(Socket, StreamOperators) {
    FakeNameServer server({Action::reply("pong")});
    ClientSocket client("127.0.0.1", server.port(), true, std::chrono::seconds(5));
    std::string got;
    client << "ping" >> got;
    EXPECT_EQ(got, std::string("pong\0", 5));
    // The fallback closes the connection: nothing more arrives.
    client << std::string("ping");
    try {
        client >> got;
        ADD_FAILURE() << "no exception";
    } catch (const Socket::Exception& e) {
        EXPECT_EQ(e.code(), 4);
    }
    client.close();
    try {
        client << "ping";
        ADD_FAILURE() << "no exception";
    } catch (const Socket::Exception& e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_EQ(client.lastError(), EBADF);
    }
}
