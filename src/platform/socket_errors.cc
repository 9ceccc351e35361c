#include "platform/socket_errors.h"

#include <cerrno>

namespace snaphound {

namespace {

struct ErrnoMapping {
    int errno_value;
    int winsock;
};

// Linux numbers the socket errors differently from the BSD table Winsock
// copied, so these are mapped by meaning. The low errno values (EBADF,
// EACCES, EINVAL, EMFILE ...) agree with it and fall through to 10000 + errno.
constexpr ErrnoMapping MAPPINGS[] = {
    {EAGAIN, ERROR_WOULD_BLOCK},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, ERROR_WOULD_BLOCK},
#endif
    // A non-blocking connect under way is "would block" to the engine.
    {EINPROGRESS, ERROR_WOULD_BLOCK},
    {EALREADY, 10037},
    {ENOTSOCK, ERROR_NOT_SOCKET},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    // Writing to a connection the peer has reset.
    {EPIPE, 10054},
    {ENOBUFS, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, ERROR_TIMED_OUT},
    {ECONNREFUSED, ERROR_REFUSED},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

}  // namespace

int socket_error_from_errno(int errno_value) {
    if (errno_value == 0) {
        return 0;
    }
    for (const ErrnoMapping& m : MAPPINGS) {
        if (m.errno_value == errno_value) {
            return m.winsock;
        }
    }
    return 10000 + errno_value;
}

}  // namespace snaphound
