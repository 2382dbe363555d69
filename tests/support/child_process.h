#ifndef ONOMIX_TESTS_SUPPORT_CHILD_PROCESS_H
#define ONOMIX_TESTS_SUPPORT_CHILD_PROCESS_H

// Work done in a process of its own, forked from the test's: what a fresh
// process answers, or what a process does at its end. Fork only while the
// test process runs no other thread (at the start of a test case, which
// ctest runs in a process of its own).

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace testsupport {

struct ChildRun {
    int status = -1;     // as waitpid gives it
    std::string output;  // what the child wrote to its descriptor
    bool timedOut = false;

    bool exitedWith(int code) const { return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == code; }
    std::string describe() const {
        if (timedOut) return "killed after the time limit";
        if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
        return "status " + std::to_string(status);
    }
};

// Runs `body` in a forked child that writes to the descriptor it is given.
// A body that returns ends the child at once with code 0 (no exit handlers
// run); one that throws ends it with code 3 after writing the exception's
// text. With `stderrToo` the child's standard error goes to the same
// descriptor (a sanitizer report among it). A child still running after
// `limitSeconds` is killed.
inline ChildRun runInChild(const std::function<void(int fd)>& body, bool stderrToo = false, int limitSeconds = 300) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        close(fds[0]);
        if (stderrToo) dup2(fds[1], 2);
        try {
            body(fds[1]);
        } catch (const std::exception& e) {
            const std::string text = std::string("exception: ") + e.what() + "\n";
            if (write(fds[1], text.data(), text.size()) < 0) _exit(4);
            _exit(3);
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        if (ready > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            run.output.append(buffer, static_cast<size_t>(n));
        } else if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            run.timedOut = true;
            break;
        }
    }
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

// Writes the whole text to the descriptor.
inline void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace testsupport

#endif
