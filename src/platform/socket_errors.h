#pragma once
// Error numbers of the socket layer. The engine's status texts show them
// ("Winsock Error %i (%i)") and branch on a few, so they keep the numbering
// the texts were written for: the Winsock numbers.

namespace snaphound {

inline constexpr int ERROR_WOULD_BLOCK = 10035;  // nothing to read yet, or connect under way
inline constexpr int ERROR_NOT_SOCKET = 10038;   // the handle is no open socket
inline constexpr int ERROR_TIMED_OUT = 10060;
inline constexpr int ERROR_REFUSED = 10061;
inline constexpr int ERROR_HOST_NOT_FOUND = 11001;  // the name does not exist
inline constexpr int ERROR_TRY_AGAIN = 11002;       // the lookup failed for now
inline constexpr int ERROR_NO_ADDRESS = 11004;      // the name exists but has no IPv4 address

// The Winsock number for a POSIX errno value: the socket errors by their
// meaning (ECONNREFUSED -> 10061, EAGAIN and EINPROGRESS -> 10035, ...),
// anything else 10000 + errno. 0 stays 0.
int socket_error_from_errno(int errno_value);

}  // namespace snaphound
