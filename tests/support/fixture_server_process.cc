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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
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

namespace {

// The lowest port the system hands out by itself (to bind(0) and to the
// source side of outgoing connections); 32768 when it cannot be read.
int first_automatic_port() {
    std::FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r");
    int low = 32768;
    int high = 0;
    if (range != nullptr) {
        if (std::fscanf(range, "%d %d", &low, &high) != 2)
            low = 32768;
        std::fclose(range);
    }
    return low;
}

bool can_bind_loopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

// The port is taken below the range the system hands out by itself: a port
// from that range, once released, can be given at once to another test's
// server or to an outgoing connection's source side before the caller's
// server binds it, and the caller would then talk to a stranger.
int unused_loopback_port() {
    const int low = 10000;
    const int high = first_automatic_port() - 1;
    if (high > low) {
        std::random_device seed;
        std::uniform_int_distribution<int> pick(low, high);
        for (int attempt = 0; attempt < 64; ++attempt) {
            const int port = pick(seed);
            if (can_bind_loopback(port))
                return port;
        }
    }
    return 0;
}

}  // namespace snaphound::testing
