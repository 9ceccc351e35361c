#pragma once
// What the hunt engine needs from the world: an event queue, timers, host
// lookups and non-blocking IPv4 stream sockets. The engine implements
// EngineEvents and calls Platform; platform/qt implements Platform on Qt's
// event loop, and the tests use a deterministic fake.
//
// One thread, one loop. Every EngineEvents call arrives on the loop's thread,
// from the loop itself, never from inside a Platform call the engine is
// making; each event is handled to completion before the next one starts.
//
// Error numbers are the Winsock numbers the engine's status texts show (see
// socket_errors.h): 0 means success.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/socket_errors.h"

namespace snaphound {

// The sink for everything the platform reports. Implemented by the engine.
class EngineEvents {
public:
    virtual ~EngineEvents() = default;

    // The connect started by connect_socket() on a watched socket has ended:
    // error 0 = connected, else why not (ERROR_REFUSED, ERROR_TIMED_OUT, ...).
    // Reported once per watch_connect(); the watch ends with the report.
    virtual void connect_done(int socket, int error) = 0;
    // A socket watched with watch_readable() has data to read, or the peer
    // closed it (receive() then gives 0), or it failed (error != 0).
    virtual void data_readable(int socket, int error) = 0;
    // One post_wake() reaching the front of the queue.
    virtual void wake() = 0;
    // The lookup started by start_lookup(slot, ...) has ended: error 0 and the
    // host's first IPv4 address in network byte order, or ERROR_HOST_NOT_FOUND
    // (or another error) and address 0.
    virtual void lookup_done(int slot, std::uint32_t address, int error) = 0;
    // One tick of timer `id`.
    virtual void timer(int id) = 0;
};

// The outcome of send_all(), receive() and peek(): a byte count, or -1 with
// the error number (ERROR_WOULD_BLOCK when nothing can be read yet).
struct IoResult {
    long count = 0;
    int error = 0;

    bool failed() const { return error != 0; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Where events go; nullptr drops them. The sink must outlive its
    // registration. Events already queued go to the sink set when they are
    // delivered.
    virtual void set_events(EngineEvents* events) = 0;

    // --- Event queue and timers ---

    // Queues one wake event. Wakes and posted ticks are delivered in the order
    // they were posted, never inside the call that posts them.
    virtual void post_wake() = 0;
    // Starts (or restarts with a new period) the periodic timer `id`.
    virtual void start_timer(int id, int period_ms) = 0;
    // Stops timer `id`; a tick already queued for it may still arrive.
    virtual void stop_timer(int id) = 0;
    virtual bool timer_running(int id) const = 0;
    // Queues one tick of timer `id` at once, running or not, in the same
    // queue as post_wake().
    virtual void post_timer(int id) = 0;

    // --- Host lookup ---

    // Starts an asynchronous lookup of `host` for Hound `slot` (0-19); one
    // lookup_done() follows unless the lookup is cancelled. A lookup already
    // pending for the slot is cancelled first. False when the lookup cannot
    // be started (no event follows).
    virtual bool start_lookup(int slot, std::string_view host) = 0;
    // Forgets the slot's pending lookup; its result is never delivered.
    virtual void cancel_lookup(int slot) = 0;

    // --- Sockets ---
    // Handles are positive ints (0 = none), owned by the engine from
    // create_socket() until close_socket().

    // A new non-blocking IPv4 stream socket, or 0 with `error` set.
    virtual int create_socket(int& error) = 0;
    // Starts connecting to `address` (IPv4, network byte order) at `port` (a
    // plain number, host byte order).
    // Returns 0 when connected at once, ERROR_WOULD_BLOCK when the connect is
    // under way (connect_done() follows if watched), or the error that ended it.
    virtual int connect_socket(int socket, std::uint32_t address, std::uint16_t port) = 0;
    // Asks for one connect_done() for the socket. 0 or an error number.
    virtual int watch_connect(int socket) = 0;
    // Asks for data_readable() events for the socket. 0 or an error number.
    // They are level-triggered but paced: after one event the next comes only
    // once the engine has called receive() or peek() on the socket and data
    // (or the peer's close) is still there, so a slot that does not read at
    // once does not keep the loop busy.
    virtual int watch_readable(int socket) = 0;
    // Cancels both kinds of watch; no event for the socket is delivered after.
    virtual void unwatch(int socket) = 0;
    // Sends all of `bytes`. The count sent, or -1 and the error.
    virtual IoResult send_all(int socket, std::string_view bytes) = 0;
    // Reads up to `n` bytes into `buffer`: the count, 0 when the peer has
    // closed the connection, or -1 and the error (ERROR_WOULD_BLOCK when
    // nothing has arrived yet).
    virtual IoResult receive(int socket, char* buffer, std::size_t n) = 0;
    // As receive(), but leaves the bytes in the socket.
    virtual IoResult peek(int socket, char* buffer, std::size_t n) = 0;
    // Unwatches and closes the socket; the handle is invalid afterwards.
    virtual void close_socket(int socket) = 0;
};

}  // namespace snaphound
