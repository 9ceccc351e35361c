#pragma once
// Non-blocking IPv4 stream sockets on POSIX, with errors as the Winsock
// numbers of socket_errors.h. The building blocks of every real Platform;
// they know nothing of events.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace snaphound {

// A new non-blocking, close-on-exec IPv4 stream socket: a descriptor above 0,
// or 0 with `error` set.
int open_stream_socket(int& error);

// Starts a connect to `address` (network byte order) at `port`: 0 when
// connected at once, ERROR_WOULD_BLOCK while under way, or the error.
int start_connect(int socket, std::uint32_t address, std::uint16_t port);

// The result of a finished non-blocking connect (SO_ERROR): 0 or the error.
int finished_connect_error(int socket);

// Sends every byte, waiting a bounded time for room when the socket's send
// buffer is full. Never raises SIGPIPE.
IoResult send_all_bytes(int socket, std::string_view bytes);

// Reads (or, with `peek`, looks at) up to `n` bytes without waiting.
IoResult receive_bytes(int socket, char* buffer, std::size_t n, bool peek);

void close_stream_socket(int socket);

}  // namespace snaphound
