/*
 * Checks socket_error_from_errno against a table of errno values: zero stays zero, EAGAIN and
 * EINPROGRESS both become the would-block code, socket errnos map onto their 10000-range numbers,
 * and an errno with no socket meaning becomes 10000 plus itself.
 */
#include "platform/socket_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace snaphound {
namespace {

TEST(SocketErrorFromErrno, MapsLinuxNumbersOntoTheNumbersTheTextsShow) {
    struct Case {
        int errno_value;
        int expected;
    };
    const Case cases[] = {
        {0, 0},
        {EAGAIN, ERROR_WOULD_BLOCK},
        {EINPROGRESS, ERROR_WOULD_BLOCK},
        {ECONNREFUSED, ERROR_REFUSED},  // Linux 111
        {ETIMEDOUT, ERROR_TIMED_OUT},   // Linux 110
        {ECONNRESET, 10054},            // Linux 104
        {EHOSTUNREACH, 10065},          // Linux 113
        {ENOTSOCK, ERROR_NOT_SOCKET},   // Linux 88
        {EBADF, 10009},                 // same number in both tables
        {EMFILE, 10024},
        {ENOENT, 10002},  // no socket meaning: 10000 + errno
    };
    for (const Case& c : cases) {
        // The streamed errno names the failing row, since every case runs under one test name.
        EXPECT_EQ(socket_error_from_errno(c.errno_value), c.expected) << "errno " << c.errno_value;
    }
}

}  // namespace
}  // namespace snaphound
