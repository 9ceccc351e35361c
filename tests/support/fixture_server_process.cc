#include "support/fixture_server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace snaphound::testing {

namespace {

// How long to wait for the server's first line. Only a broken installation
// ever gets near it.
constexpr int START_WAIT_MS = 30000;

int read_port_line(int fd) {
    std::string line;
    while (line.find('\n') == std::string::npos && line.size() < 32) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, START_WAIT_MS) <= 0) {
            return 0;
        }
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return 0;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    const int port = std::atoi(line.c_str());
    return port > 0 && port < 65536 ? port : 0;
}

}  // namespace

FixtureServerProcess::FixtureServerProcess(const Options& options) {
    std::vector<std::string> args = {
        SNAPHOUND_PYTHON, SNAPHOUND_FIXTURE_SOURCE_DIR "/tests/support/fixture_server.py"};
    if (!options.root.empty()) {
        args.insert(args.end(), {"--root", options.root});
    }
    if (options.delay_ms > 0) {
        args.insert(args.end(), {"--delay-ms", std::to_string(options.delay_ms)});
    }
    if (!options.log_path.empty()) {
        args.insert(args.end(), {"--log", options.log_path});
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return;
    }
    // posix_spawn rather than fork: the test process may already run threads.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    output_ = pipe_fds[0];
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    port_ = read_port_line(output_);
}

FixtureServerProcess::~FixtureServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (output_ >= 0) {
        ::close(output_);
    }
}

std::string FixtureServerProcess::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int unused_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace snaphound::testing
