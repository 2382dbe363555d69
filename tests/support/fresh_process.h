#ifndef ONOMIX_TESTS_SUPPORT_FRESH_PROCESS_H
#define ONOMIX_TESTS_SUPPORT_FRESH_PROCESS_H

// A test case that needs a process where no other test ran first: one that
// chooses what the library reads once a process (the name-data image, the
// debug log, the transliteration registry, the search workers' pool) or that
// compares against what a fresh process answers. ctest runs every case alone
// and the case runs where it is; when a whole test program runs in one
// process, a case that is not the first starts this program again, with the
// environment it was started with, to run that case alone, and reports what
// that run reported.
//
//     TEST(Suite, Case) {
//         IN_A_FRESH_PROCESS();
//         ...
//     }

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Counts the cases this process has started, so that a case knows whether
// another ran before it.
class CasesStarted : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ++count; }
    static inline int count = 0;
};

// The environment as the program started, taken before any case runs: cases
// set variables of their own, which a fresh run must not inherit.
inline std::vector<std::string> startEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
    return env;
}

inline const std::vector<std::string> processStartEnvironment = startEnvironment();
// The working folder as the program started: some cases change to another.
inline std::string startFolder() {
    std::string folder(4096, '\0');
    if (getcwd(&folder[0], folder.size()) == nullptr) return "";
    folder.resize(folder.find('\0'));
    return folder;
}
inline const std::string processStartFolder = startFolder();
inline const bool casesStartedCounted = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CasesStarted);
    return true;
}();

inline bool runAloneInAFreshProcess();

// Runs the current case alone in a new process of this program and reports
// its output as a failure unless it passed. False when this process ran no
// other case before this one, which then runs here. A second call in the same
// case (a fixture's SetUp, then the body) answers as the first did.
inline bool ranInAFreshProcess() {
    if (CasesStarted::count <= 1) return false;
    static int askedIn = 0;
    static bool answer = false;
    if (askedIn != CasesStarted::count) {
        askedIn = CasesStarted::count;
        answer = runAloneInAFreshProcess();
    }
    return answer;
}

inline bool runAloneInAFreshProcess() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &self[0], self.size() - 1);
    if (n <= 0) {
        ADD_FAILURE() << "cannot find this program to run the case alone";
        return true;
    }
    self.resize(static_cast<size_t>(n));
    std::vector<char*> argv{&self[0], const_cast<char*>(filter.c_str()), const_cast<char*>("--gtest_color=no"),
                            nullptr};
    std::vector<std::string> envText = processStartEnvironment;
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe to run the case alone";
        return true;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (!processStartFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, processStartFolder.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(got));
    }
    close(fds[0]);
    int status = -1;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "could not run the case alone";
        return true;
    }
    // A filter that picked nothing also exits with 0: the run must say it
    // passed the one case.
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        output.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << "the case run alone in a fresh process:\n" << output;
    return true;
}

}  // namespace testsupport

// The case runs in a process where no other case ran before it (see above).
#define IN_A_FRESH_PROCESS()                                 \
    do {                                                      \
        if (::testsupport::ranInAFreshProcess()) return;      \
    } while (false)

#endif
