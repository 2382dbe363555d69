#ifndef ONOMIX_TESTS_SUPPORT_ERROR_TEXT_H
#define ONOMIX_TESTS_SUPPORT_ERROR_TEXT_H

// Tests compare failure messages as text: what an action raises (of the
// type the layer raises), or a marker when it raises nothing.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace testsupport {

template <class Failure>
std::string errorText(const std::function<void()>& action, const char* none) {
    try {
        action();
    } catch (const Failure& e) {
        return e.what();
    }
    return none;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport

#endif
