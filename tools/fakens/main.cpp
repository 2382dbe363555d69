// fakens: the fake name server as a program, for tests in other languages.
//
//   fakens [--script FILE] [--record FILE] [--lifetime SECONDS]
//
// Reads the script (see fakens.h) from FILE or, without --script, from
// standard input up to its end; then listens on 127.0.0.1, prints the port
// on a line of its own and serves until SIGTERM or SIGINT, or until the
// lifetime (default 600 seconds) has passed. With --record every request is
// appended to FILE as it arrives, one line each: the connection number, a
// tab and the request with "\\" and line feeds escaped as \\ and \n.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "fakens.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

std::string escapeLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

int usage() {
    std::cerr << "usage: fakens [--script FILE] [--record FILE] [--lifetime SECONDS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* scriptPath = nullptr;
    const char* recordPath = nullptr;
    long lifetime = 600;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return usage();
        if (std::strcmp(argv[i], "--script") == 0) {
            scriptPath = argv[++i];
        } else if (std::strcmp(argv[i], "--record") == 0) {
            recordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--lifetime") == 0) {
            char* end = nullptr;
            lifetime = std::strtol(argv[++i], &end, 10);
            if (*end || lifetime <= 0) return usage();
        } else {
            return usage();
        }
    }

    fakens::Action fallback = fakens::Action::close();
    std::vector<fakens::Action> script;
    try {
        if (scriptPath) {
            std::ifstream in(scriptPath);
            if (!in) {
                std::cerr << "fakens: cannot read " << scriptPath << "\n";
                return 1;
            }
            script = fakens::parseScript(in, fallback);
        } else {
            script = fakens::parseScript(std::cin, fallback);
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }

    std::ofstream record;
    if (recordPath) {
        record.open(recordPath, std::ios::app);
        if (!record) {
            std::cerr << "fakens: cannot write " << recordPath << "\n";
            return 1;
        }
    }

    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    signal(SIGPIPE, SIG_IGN);

    fakens::FakeNameServer server(script, fallback);
    if (!server.listening()) {
        std::cerr << "fakens: cannot listen\n";
        return 1;
    }
    if (recordPath) {
        server.setRecorder([&record](const fakens::Record& r) {
            record << r.connection << '\t' << escapeLine(r.message) << '\n';
            record.flush();
        });
    }
    std::cout << server.port() << std::endl;

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (!stopRequested && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
    return 0;
}
