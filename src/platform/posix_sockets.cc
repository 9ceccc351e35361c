#include "platform/posix_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace snaphound {

namespace {

// How long send_all_bytes() waits for the peer to make room before it gives
// up. A request is a few kilobytes and fits a fresh socket's send buffer, so
// this only matters for a peer that has stopped reading altogether.
constexpr int SEND_WAIT_MS = 2000;

int last_error() {
    return socket_error_from_errno(errno);
}

}  // namespace

int open_stream_socket(int& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = last_error();
        return 0;
    }
    if (fd == 0) {
        // Handle 0 means "no socket" to the engine; move it out of the way
        // (possible only when the process was started with stdin closed).
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        int saved = errno;
        ::close(fd);
        if (moved < 0) {
            error = socket_error_from_errno(saved);
            return 0;
        }
        fd = moved;
    }
    error = 0;
    return fd;
}

int start_connect(int socket, std::uint32_t address, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    int rc;
    do {
        rc = ::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    } while (rc < 0 && errno == EINTR);
    return rc == 0 ? 0 : last_error();
}

int finished_connect_error(int socket) {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &value, &length) < 0) {
        return last_error();
    }
    return socket_error_from_errno(value);
}

IoResult send_all_bytes(int socket, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd waiting{socket, POLLOUT, 0};
            int ready = ::poll(&waiting, 1, SEND_WAIT_MS);
            if (ready > 0) {
                continue;
            }
            return {-1, ready == 0 ? ERROR_TIMED_OUT : last_error()};
        }
        return {-1, n < 0 ? last_error() : ERROR_WOULD_BLOCK};
    }
    return {static_cast<long>(sent), 0};
}

IoResult receive_bytes(int socket, char* buffer, std::size_t n, bool peek) {
    ssize_t got;
    do {
        got = ::recv(socket, buffer, n, peek ? MSG_PEEK : 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return {-1, last_error()};
    }
    return {static_cast<long>(got), 0};
}

void close_stream_socket(int socket) {
    if (socket > 0) {
        ::close(socket);
    }
}

}  // namespace snaphound
