#ifndef ONOMIX_TESTS_SERVICE_NAMESERVER_FIXTURE_H
#define ONOMIX_TESTS_SERVICE_NAMESERVER_FIXTURE_H

// Helpers of the name-server tests: ports where nothing listens, a scoped
// environment variable, and server-backed datalists on fake name servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fakens.h"
#include "runtime/Configuration.h"
#include "service/ExternalDatalist.h"

namespace nsfix {

// A loopback port that refuses connections: bound once, then released
// without ever listening.
inline unsigned short closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Sets an environment variable for the life of the guard.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

inline onomix::Configuration::Datalist::Server server(unsigned short port, bool add = true) {
    onomix::Configuration::Datalist::Server s;
    s.host = L"127.0.0.1";
    s.port = port;
    s.add = add;
    return s;
}

// A configured server-backed datalist record.
inline onomix::Configuration::Datalist record(int type, const std::vector<unsigned short>& ports,
                                              bool includeTaqs = false) {
    onomix::Configuration::Datalist d;
    d.type = type;
    d.includeTAQs = includeTaqs;
    for (unsigned short p : ports) d.servers.push_back(server(p));
    return d;
}

inline std::unique_ptr<onomix::ExternalDatalist> datalistOn(const std::vector<unsigned short>& ports, int type = 2,
                                                            int maxThreads = 0) {
    onomix::Configuration::Datalist d = record(type, ports);
    return std::make_unique<onomix::ExternalDatalist>(type, false, d.servers, maxThreads);
}

inline std::string nul(const std::string& a, const std::string& b) { return a + std::string(1, '\0') + b; }

}  // namespace nsfix

#endif
