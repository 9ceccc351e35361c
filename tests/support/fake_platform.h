#pragma once
// A deterministic Platform for engine tests: no sockets, no clock, no threads.
// It records every call the engine makes, answers them from a script, and
// holds every event in one queue that the test delivers with pump().
//
// Events follow the same rules as the Qt platform: queued in FIFO order,
// never delivered inside a Platform call; a connect is reported once per
// watch; readable events are level-triggered but paced (after one, the next
// comes only once the engine has received or peeked); nothing is delivered
// for a socket after unwatch() or close_socket(), nor for a cancelled lookup.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace snaphound::testing {

class FakePlatform final : public Platform {
public:
    // --- What the engine did ---

    // One line per call, in order: "create_socket 3", "connect_socket 3
    // 127.0.0.1:80", "watch_connect 3", "watch_readable 3", "unwatch 3",
    // "send_all 3 120", "receive 3 228", "peek 3 228", "close_socket 3",
    // "post_wake", "start_timer 1434 4000", "stop_timer 1434", "post_timer
    // 1434", "start_lookup 0 example.org", "cancel_lookup 0".
    std::vector<std::string> calls;

    struct FakeSocket {
        bool open = true;
        std::uint32_t address = 0;  // network byte order, as the engine gave it
        std::uint16_t port = 0;
        bool connect_started = false;
        bool watching_connect = false;
        bool watching_readable = false;
        std::string sent;      // every byte the engine sent
        std::string incoming;  // scripted bytes not yet received
        bool peer_closed = false;
        int read_error = 0;            // the next receive or peek fails with it, once
        bool readable_armed = true;    // the engine has read since the last event
        bool readable_queued = false;  // a readable event is in the queue
    };
    // Every socket ever created, by handle (3, 4, 5 ...; never reused).
    std::map<int, FakeSocket> sockets;
    int last_socket() const { return next_socket_ - 1; }

    struct FakeTimer {
        int period_ms = 0;
        bool running = false;
        long next_due_ms = 0;
    };
    std::map<int, FakeTimer> timers;

    // Pending lookups: slot -> host.
    std::map<int, std::string> lookups;

    // --- How the engine's calls are answered ---

    int next_create_error = 0;               // the next create_socket() fails with it, once
    int connect_result = ERROR_WOULD_BLOCK;  // what connect_socket() returns
    int watch_connect_error = 0;
    int watch_readable_error = 0;
    int send_error = 0;  // every send_all() fails with it while set
    bool lookups_fail_to_start = false;

    // --- Scripted events; queued, delivered by pump() ---

    // The pending lookup of `slot` ends; false (nothing queued) when none is
    // pending. The address is IPv4 in network byte order.
    bool finish_lookup(int slot, std::uint32_t address, int error = 0);
    // The connect under way on `socket` ends; false when it is not watched.
    bool finish_connect(int socket, int error = 0);
    // Bytes arrive from the server.
    void arrive(int socket, std::string_view bytes);
    // The server closes its end (after whatever has arrived).
    void close_by_peer(int socket);
    // The next receive or peek on `socket` fails with `error`.
    void fail_read(int socket, int error);
    // A data_readable event carrying an error.
    void readable_error(int socket, int error);
    // One tick of timer `id`, running or not.
    void tick(int id);

    // Delivers queued events in order, also those queued while delivering,
    // until none is left or `max_events` were delivered. Returns the count.
    int pump(int max_events = 100000);
    // Moves the virtual clock on by `ms`: every running timer ticks as often
    // as its period fits, in time order, each tick pumped before the next.
    void advance(long ms);
    std::size_t queued() const { return queue_.size(); }
    long now_ms() const { return now_ms_; }

    // --- Platform ---

    void set_events(EngineEvents* events) override { events_ = events; }
    void post_wake() override;
    void start_timer(int id, int period_ms) override;
    void stop_timer(int id) override;
    bool timer_running(int id) const override;
    void post_timer(int id) override;
    bool start_lookup(int slot, std::string_view host) override;
    void cancel_lookup(int slot) override;
    int create_socket(int& error) override;
    int connect_socket(int socket, std::uint32_t address, std::uint16_t port) override;
    int watch_connect(int socket) override;
    int watch_readable(int socket) override;
    void unwatch(int socket) override;
    IoResult send_all(int socket, std::string_view bytes) override;
    IoResult receive(int socket, char* buffer, std::size_t n) override;
    IoResult peek(int socket, char* buffer, std::size_t n) override;
    void close_socket(int socket) override;

private:
    enum class EventKind { Wake, Timer, Lookup, Connect, Readable };
    struct Event {
        EventKind kind;
        int target;  // timer id, slot or socket
        std::uint32_t address = 0;
        int error = 0;
        int generation = 0;  // of the lookup it answers
    };

    FakeSocket* find_open(int socket);
    IoResult take(int socket, char* buffer, std::size_t n, bool consume);
    void signal_readable(int socket);
    static bool has_readable(const FakeSocket& s);
    void deliver(const Event& event);

    EngineEvents* events_ = nullptr;
    std::deque<Event> queue_;
    std::map<int, int> lookup_generation_;  // slot -> generation of its pending lookup
    int generations_ = 0;
    int next_socket_ = 3;
    long now_ms_ = 0;
};

// "a.b.c.d" as a network-byte-order IPv4 address, for scripting lookups.
std::uint32_t ipv4(std::string_view dotted);

}  // namespace snaphound::testing
