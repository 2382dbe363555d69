// The fake name server itself: its script language, the order in which it
// hands out actions, what it records, and the program around it.

#include "fakens.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "service/ZylSocket.h"
#include "support/scratch_files.h"

using fakens::Action;
using fakens::FakeNameServer;

namespace {

// The largest reply the client reads in one message. It is also the unit of a flood's default
// size, 32 MiB.
const size_t MiB = 1024 * 1024;

// Each call opens a connection of its own with a 5-second timeout, sends one request and reads one
// reply. The reply is left empty when none arrives, for example after a close action. Because of
// this, the records below number their connections 1 to 5.
std::string exchange(FakeNameServer& server, const std::string& request) {
    onomix::ClientSocket client("127.0.0.1", server.port(), true, std::chrono::seconds(5));
    EXPECT_TRUE(client.send(request));
    std::string reply;
    client.receiveMessage(reply, std::chrono::seconds(5), MiB);
    return reply;
}

// The server ends every reply with a NUL. Expected replies are built the same way.
std::string withNul(const std::string& text) { return text + std::string(1, '\0'); }

// request_type and request_id sit on BASIC_REQUEST_INFO. protocol_version sits on the root
// element, which lets RequestInfo show where the lookup reads.
const char* searchRequest =
    "<QSServerMessage protocol_version='3.2'>\n<BASIC_REQUEST_INFO request_type='S' request_id='42'/>\n"
    "<SEARCH_NAME GN='JOHN' SN='SMITH'/>\n</QSServerMessage>\n";

}  // namespace

TEST(FakeNameServer, ScriptLines) {
    struct Case {
        const char* line;
        Action::Kind kind;
        const char* text;
        int delayMs;
    };
    const Case cases[] = {
        {"reply <A x='1'/>", Action::REPLY, "<A x='1'/>", 0},
        {"reply-close bye", Action::REPLY_CLOSE, "bye", 0},
        {"close", Action::CLOSE, "", 0},
        {"reset", Action::RESET, "", 0},
        {"stall", Action::STALL, "", 0},
        {"late 250 <X/>", Action::LATE, "<X/>", 250},
        {"partial half\\nof it", Action::PARTIAL, "half\nof it", 0},
        {"drip 5 a\\tb\\\\c", Action::DRIP, "a\tb\\c", 5},
        {"flood", Action::FLOOD, "", 0},
        {"bad-numbers", Action::BAD_NUMBERS, fakens::badNumbersReply, 0},
    };
    for (const Case& c : cases) {
        Action a = fakens::parseAction(c.line);
        EXPECT_EQ(a.kind, c.kind) << c.line;
        EXPECT_EQ(a.text, c.text) << c.line;
        EXPECT_EQ(a.delayMs, c.delayMs) << c.line;
    }
    // A flood with no size sends 32 MiB, which is more than the 1 MiB a client here will take.
    EXPECT_EQ(fakens::parseAction("flood 1000").bytes, 1000u);
    EXPECT_EQ(fakens::parseAction("flood").bytes, 32 * MiB);
    const Action random = fakens::parseAction("random 300 9");
    EXPECT_EQ(random.kind, Action::RANDOM);
    EXPECT_EQ(random.bytes, 300u);
    EXPECT_EQ(random.seed, 9u);
    // With no seed given, random uses seed 1.
    EXPECT_EQ(fakens::parseAction("random 5").seed, 1u);
    // Each line breaks one rule: an unknown verb, a missing or non-numeric delay, a negative drip
    // delay, a zero flood size, an empty line, random without a size or with size 0, or a seed
    // that is not a number or is negative.
    for (const char* bad : {"answer x", "late", "late x y", "drip -5 x", "flood 0", "", "random", "random 0",
                            "random 5 x", "random 5 -1"})
        EXPECT_THROW(fakens::parseAction(bad), std::invalid_argument) << bad;

    // The parser skips comments and blank lines, drops a trailing carriage return ("one", not
    // "one\r") and accepts leading blanks. A "default" line sets the fallback and adds no action,
    // so two actions remain.
    std::istringstream script("# comment\n\nreply one\r\n  default reset\nclose\n");
    Action fallback;
    std::vector<Action> actions = fakens::parseScript(script, fallback);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].text, "one");
    EXPECT_EQ(actions[1].kind, Action::CLOSE);
    EXPECT_EQ(fallback.kind, Action::RESET);
}

TEST(FakeNameServer, RequestInfo) {
    EXPECT_EQ(fakens::requestInfo(searchRequest, "request_id"), "42");
    EXPECT_EQ(fakens::requestInfo(searchRequest, "request_type"), "S");
    // Only attributes of BASIC_REQUEST_INFO are looked up, so the root element's version is not
    // found. The same holds for request_id on any other element.
    EXPECT_EQ(fakens::requestInfo(searchRequest, "protocol_version"), "");  // not in BASIC_REQUEST_INFO
    EXPECT_EQ(fakens::requestInfo("<NAME request_id='1'/>", "request_id"), "");
}

TEST(FakeNameServer, ActionsInScriptOrderAcrossConnections) {
    // {request_type} and {request_id} are filled from the request, so the first reply becomes
    // "first S42".
    FakeNameServer server({Action::reply("first {request_type}{request_id}"), Action::reply("second")},
                          Action::reply("fallback"));
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(exchange(server, searchRequest), withNul("first S42"));
    EXPECT_EQ(exchange(server, "two"), withNul("second"));
    // A pushed action is used after the remaining script actions and before the fallback.
    server.push(Action::reply("pushed"));
    EXPECT_EQ(exchange(server, "three"), withNul("pushed"));
    EXPECT_EQ(exchange(server, "four"), withNul("fallback"));
    // A close fallback sends nothing back, so exchange returns an empty reply. The message is
    // still recorded.
    server.setFallback(Action::close());
    EXPECT_EQ(exchange(server, "five"), "");

    // One record per message received, each tagged with the number of its connection, counted from
    // 1.
    std::vector<fakens::Record> records = server.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].message, searchRequest);
    EXPECT_EQ(records[4].message, "five");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(records[i].connection, i + 1);
    EXPECT_EQ(server.connectionsAccepted(), 5);
}

TEST(FakeNameServer, SeveralRequestsOnOneConnection) {
    FakeNameServer server({Action::reply("a"), Action::reply("b")});
    onomix::ClientSocket client("127.0.0.1", server.port(), true, std::chrono::seconds(5));
    // Both requests in one go: the server splits them at their NULs.
    ASSERT_TRUE(client.send(std::string("one\0two", 7)));
    std::string reply;
    ASSERT_TRUE(client.receiveMessage(reply, std::chrono::seconds(5), MiB));
    EXPECT_EQ(reply, withNul("a"));
    ASSERT_TRUE(client.receiveMessage(reply, std::chrono::seconds(5), MiB));
    EXPECT_EQ(reply, withNul("b"));
    // The recorded messages no longer have their NUL separators.
    EXPECT_EQ(server.messages(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST(FakeNameServer, BadNumbersCarryTheRequestId) {
    // The request id is copied into the reply, and a score is written in a form that does not fit
    // a double.
    FakeNameServer server({Action::badNumbers()});
    std::string reply = exchange(server, searchRequest);
    EXPECT_NE(reply.find("<REQUEST_ID value='42'/>"), std::string::npos);
    EXPECT_NE(reply.find("FULL_NAME_SCORE='1e999'"), std::string::npos);
    EXPECT_EQ(reply.back(), '\0');
}

TEST(FakeNameServer, RandomRepliesHaveNoNulAndFollowTheirSeed) {
    // The same size and seed give the same bytes, and none of them is NUL. A NUL would end the
    // reply early, because the client splits messages at NULs.
    const std::string a = fakens::randomBytes(4096, 3);
    EXPECT_EQ(a.size(), 4096u);
    EXPECT_EQ(a.find('\0'), std::string::npos);
    EXPECT_EQ(fakens::randomBytes(4096, 3), a);
    EXPECT_NE(fakens::randomBytes(4096, 4), a);
    // Bytes of every kind, not only text.
    size_t high = 0, control = 0;
    for (char c : a) {
        high += static_cast<unsigned char>(c) >= 0x80;
        control += static_cast<unsigned char>(c) < 0x20;
    }
    EXPECT_GT(high, 1000u);
    EXPECT_GT(control, 100u);

    FakeNameServer server({Action::random(100, 3)});
    // The server's reply is exactly randomBytes(100, 3) plus the closing NUL.
    EXPECT_EQ(exchange(server, searchRequest), withNul(fakens::randomBytes(100, 3)));
}

TEST(FakeNameServer, WaitsAreBounded) {
    FakeNameServer server({Action::stall()});
    // A stall holds the connection for at most 200 ms. It then closes, and the client sees a
    // reset.
    server.holdLimitMs = 200;
    onomix::ClientSocket client("127.0.0.1", server.port(), true, std::chrono::seconds(5));
    ASSERT_TRUE(client.send("x"));
    // The stall ends at its hold limit and closes the connection.
    std::string reply;
    EXPECT_FALSE(client.receiveMessage(reply, std::chrono::seconds(5), MiB));
    EXPECT_EQ(client.lastError(), ECONNRESET);
    // The one message sent is recorded, so waiting for a second one runs out.
    EXPECT_FALSE(server.waitForMessages(2, 100));
    // stop() ends a late reply that is still waiting.
    FakeNameServer slow({Action::late(60000, "never")});
    onomix::ClientSocket waiting("127.0.0.1", slow.port(), true, std::chrono::seconds(5));
    ASSERT_TRUE(waiting.send("x"));
    // Waiting until the message has arrived makes sure the 60-second late reply is already pending
    // when stop is called.
    ASSERT_TRUE(slow.waitForMessages(1, 5000));
    auto start = std::chrono::steady_clock::now();
    slow.stop();
    // stop has to cut the pending reply short instead of waiting out its 60 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

#ifdef FAKENS_PROGRAM
TEST(FakeNameServer, ProgramReadsAScriptAndReportsItsPort) {
    scratch::Files files("fakens_program", ".txt");
    const std::string script = files.write("# two answers\nreply hello {request_id}\ndefault reply-close bye\n");
    const std::string record = files.write("");

    int out[2];
    // The child's standard output is sent into this pipe. The program reports the port it listens
    // on as its first line.
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    // In the child, standard output becomes the pipe's write end before the exec. If exec fails,
    // exit code 127 tells the parent that the program never ran.
    if (pid == 0) {
        dup2(out[1], 1);
        ::close(out[0]);
        execl(FAKENS_PROGRAM, FAKENS_PROGRAM, "--script", script.c_str(), "--record", record.c_str(), "--lifetime",
              "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    pollfd p = {out[0], POLLIN, 0};
    while (::poll(&p, 1, 5000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // atoi gives 0 for text that is not a number, so a garbled or empty line fails the assertion
    // below, and the line is shown.
    const int port = std::atoi(line.c_str());
    ASSERT_GT(port, 0) << "[" << line << "]";

    onomix::ClientSocket client("127.0.0.1", static_cast<unsigned short>(port), true, std::chrono::seconds(5));
    std::string reply;
    ASSERT_TRUE(client.send(searchRequest));
    ASSERT_TRUE(client.receiveMessage(reply, std::chrono::seconds(5), MiB));
    EXPECT_EQ(reply, withNul("hello 42"));
    // The script has one action, so this second message on the same connection gets the default
    // reply-close.
    ASSERT_TRUE(client.send("second\nline"));
    ASSERT_TRUE(client.receiveMessage(reply, std::chrono::seconds(5), MiB));
    EXPECT_EQ(reply, withNul("bye"));

    // Asks the program to stop, then checks every 10 ms for up to 500 times, about 5 seconds. If
    // it has not stopped by then, it is killed so the test does not leave a process behind.
    kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 500 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "fakens did not stop";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(record);
    std::stringstream recorded;
    recorded << in.rdbuf();
    // The record file holds one line per message: the connection number, a tab, and the message
    // with each newline written as \n.
    std::string first = searchRequest;
    std::string escaped;
    for (char ch : first) escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    EXPECT_EQ(recorded.str(), "1\t" + escaped + "\n1\tsecond\\nline\n");
}
#endif
