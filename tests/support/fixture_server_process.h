#pragma once
// Runs tests/support/fixture_server.py for the length of a test: started on
// 127.0.0.1 at a port the system picks, stopped with SIGTERM (and waited for)
// when the object goes.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace snaphound::testing {

class FixtureServerProcess {
public:
    struct Options {
        std::string root;      // directory to serve; empty: data/sample-site
        int delay_ms = 0;      // wait before every response
        std::string log_path;  // where request lines go; empty: nowhere
    };

    FixtureServerProcess() : FixtureServerProcess(Options{}) {}
    explicit FixtureServerProcess(const Options& options);
    ~FixtureServerProcess();
    FixtureServerProcess(const FixtureServerProcess&) = delete;
    FixtureServerProcess& operator=(const FixtureServerProcess&) = delete;

    // The port it listens on; 0 when it could not be started.
    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path` (which starts with "/").
    std::string url(std::string_view path) const;

private:
    pid_t pid_ = -1;
    int output_ = -1;  // the server's standard output, kept open while it runs
    int port_ = 0;
};

// A port on 127.0.0.1 that nobody listens on: bound, then released. A connect
// to it is refused. It lies below the range the system hands out by itself,
// so no server started on port 0 and no outgoing connection takes it meanwhile.
int unused_loopback_port();

}  // namespace snaphound::testing
