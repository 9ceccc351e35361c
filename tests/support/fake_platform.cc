#include "support/fake_platform.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "support/text.h"

namespace snaphound::testing {

namespace {

std::string dotted(std::uint32_t address) {
    const std::uint32_t host = ntohl(address);
    return format_text("%u.%u.%u.%u", (host >> 24) & 0xff, (host >> 16) & 0xff, (host >> 8) & 0xff,
                       host & 0xff);
}

}  // namespace

// Returns the address in network byte order. Text that is not a dotted IPv4 address gives 0.
std::uint32_t ipv4(std::string_view text) {
    in_addr parsed{};
    const std::string copy(text);
    if (::inet_pton(AF_INET, copy.c_str(), &parsed) != 1) {
        return 0;
    }
    return parsed.s_addr;
}

// --- Scripted events ---

bool FakePlatform::finish_lookup(int slot, std::uint32_t address, int error) {
    // Only a lookup that is currently started can be finished. The event records its generation
    // now, so a later cancel or restart makes it stale when delivered.
    auto it = lookup_generation_.find(slot);
    if (it == lookup_generation_.end()) {
        return false;
    }
    queue_.push_back({EventKind::Lookup, slot, address, error, it->second});
    return true;
}

bool FakePlatform::finish_connect(int socket, int error) {
    FakeSocket* s = find_open(socket);
    // A connect result can only be scripted while the engine is watching for it.
    if (s == nullptr || !s->watching_connect) {
        return false;
    }
    queue_.push_back({EventKind::Connect, socket, 0, error});
    return true;
}

// Data for a closed or unknown socket is dropped. Otherwise it queues a readable event if the
// socket's flags allow one.
void FakePlatform::arrive(int socket, std::string_view bytes) {
    if (FakeSocket* s = find_open(socket)) {
        s->incoming.append(bytes);
        signal_readable(socket);
    }
}

void FakePlatform::close_by_peer(int socket) {
    if (FakeSocket* s = find_open(socket)) {
        s->peer_closed = true;
        signal_readable(socket);
    }
}

void FakePlatform::fail_read(int socket, int error) {
    if (FakeSocket* s = find_open(socket)) {
        s->read_error = error;
        signal_readable(socket);
    }
}

// Pushes a readable event with an error directly, bypassing the armed and queued checks that
// signal_readable applies.
void FakePlatform::readable_error(int socket, int error) {
    queue_.push_back({EventKind::Readable, socket, 0, error});
}

void FakePlatform::tick(int id) {
    queue_.push_back({EventKind::Timer, id});
}

// Events are delivered in queue order, up to max_events. Events queued during delivery go to the
// back and can still be delivered in the same call if the limit allows.
int FakePlatform::pump(int max_events) {
    int delivered = 0;
    while (!queue_.empty() && delivered < max_events) {
        const Event event = queue_.front();
        queue_.pop_front();
        deliver(event);
        ++delivered;
    }
    return delivered;
}

// Fires each timer that falls due by the target time, earliest first. Ties go to the lower id,
// because the comparison is strict over an ordered scan. For example, a 100 ms timer started at
// time 0 and advanced by 250 ticks at 100 and 200, and the clock ends at 250.
void FakePlatform::advance(long ms) {
    const long target = now_ms_ + ms;
    for (;;) {
        // The timers may be started, stopped or restarted by every tick, so
        // the next one due is looked for afresh each time.
        int next_id = 0;
        const FakeTimer* next = nullptr;
        for (const auto& [id, t] : timers) {
            if (t.running && t.next_due_ms <= target &&
                (next == nullptr || t.next_due_ms < next->next_due_ms)) {
                next_id = id;
                next = &t;
            }
        }
        if (next == nullptr) {
            break;
        }
        FakeTimer& due = timers[next_id];
        // std::max keeps the clock from moving backwards when a timer was already overdue.
        now_ms_ = std::max(now_ms_, due.next_due_ms);
        // A period of 0 or less is treated as 1 ms so that the loop always moves forward.
        due.next_due_ms += std::max(1, due.period_ms);
        tick(next_id);
        // Pumping after each tick lets handlers start or stop timers before the next due one is
        // chosen.
        pump();
    }
    now_ms_ = target;
}

void FakePlatform::deliver(const Event& event) {
    if (events_ == nullptr) {
        return;
    }
    switch (event.kind) {
        case EventKind::Wake:
            events_->wake();
            break;
        case EventKind::Timer:
            events_->timer(event.target);
            break;
        case EventKind::Lookup: {
            auto it = lookup_generation_.find(event.target);
            if (it == lookup_generation_.end() || it->second != event.generation) {
                return;  // cancelled or replaced meanwhile
            }
            lookup_generation_.erase(it);
            lookups.erase(event.target);
            // A failed lookup reports address 0 along with its error.
            events_->lookup_done(event.target, event.error == 0 ? event.address : 0, event.error);
            break;
        }
        case EventKind::Connect: {
            FakeSocket* s = find_open(event.target);
            if (s == nullptr || !s->watching_connect) {
                return;
            }
            s->watching_connect = false;  // reported once
            events_->connect_done(event.target, event.error);
            break;
        }
        case EventKind::Readable: {
            FakeSocket* s = find_open(event.target);
            if (s == nullptr || !s->watching_readable) {
                return;
            }
            // Error events are delivered even when no data is waiting.
            if (event.error == 0) {
                // Level-triggered: what the engine has read meanwhile (say
                // after a peek on the fast tick) is no longer news.
                s->readable_queued = false;
                // A plain readable event is dropped when nothing is left to read. Otherwise it is
                // disarmed until the next receive or peek.
                if (!has_readable(*s)) {
                    return;
                }
                s->readable_armed = false;
            }
            events_->data_readable(event.target, event.error);
            break;
        }
    }
}

// --- Platform ---

void FakePlatform::post_wake() {
    calls.push_back("post_wake");
    queue_.push_back({EventKind::Wake, 0});
}

void FakePlatform::start_timer(int id, int period_ms) {
    calls.push_back(format_text("start_timer %d %d", id, period_ms));
    FakeTimer& t = timers[id];
    t.period_ms = period_ms;
    t.running = true;
    // The first tick falls one period from now, with at least 1 ms.
    t.next_due_ms = now_ms_ + std::max(1, period_ms);
}

void FakePlatform::stop_timer(int id) {
    calls.push_back(format_text("stop_timer %d", id));
    auto it = timers.find(id);
    if (it != timers.end()) {
        it->second.running = false;
    }
}

bool FakePlatform::timer_running(int id) const {
    auto it = timers.find(id);
    return it != timers.end() && it->second.running;
}

void FakePlatform::post_timer(int id) {
    calls.push_back(format_text("post_timer %d", id));
    tick(id);
}

bool FakePlatform::start_lookup(int slot, std::string_view host) {
    calls.push_back("start_lookup " + std::to_string(slot) + " " + std::string(host));
    // Any earlier lookup for this slot is forgotten even if the new one fails to start. An empty
    // host always fails.
    lookup_generation_.erase(slot);
    lookups.erase(slot);
    if (lookups_fail_to_start || host.empty()) {
        return false;
    }
    // Generations only increase, so each started lookup gets a number no earlier one had.
    lookup_generation_[slot] = ++generations_;
    lookups[slot] = std::string(host);
    return true;
}

void FakePlatform::cancel_lookup(int slot) {
    calls.push_back(format_text("cancel_lookup %d", slot));
    lookup_generation_.erase(slot);
    lookups.erase(slot);
}

int FakePlatform::create_socket(int& error) {
    // The scripted creation error is used once and then cleared. A failed creation returns socket
    // 0.
    if (next_create_error != 0) {
        error = next_create_error;
        next_create_error = 0;
        calls.push_back(format_text("create_socket failed %d", error));
        return 0;
    }
    error = 0;
    // Socket ids are handed out in sequence from next_socket_.
    const int socket = next_socket_++;
    sockets[socket] = FakeSocket{};
    calls.push_back(format_text("create_socket %d", socket));
    return socket;
}

int FakePlatform::connect_socket(int socket, std::uint32_t address, std::uint16_t port) {
    calls.push_back(format_text("connect_socket %d ", socket) + dotted(address) +
                    format_text(":%u", static_cast<unsigned>(port)));
    FakeSocket* s = find_open(socket);
    if (s == nullptr) {
        return ERROR_NOT_SOCKET;
    }
    s->address = address;
    s->port = port;
    s->connect_started = true;
    // The connect outcome is whatever the test scripted in connect_result.
    return connect_result;
}

int FakePlatform::watch_connect(int socket) {
    calls.push_back(format_text("watch_connect %d", socket));
    FakeSocket* s = find_open(socket);
    if (s == nullptr) {
        return ERROR_NOT_SOCKET;
    }
    if (watch_connect_error != 0) {
        return watch_connect_error;
    }
    s->watching_connect = true;
    return 0;
}

int FakePlatform::watch_readable(int socket) {
    calls.push_back(format_text("watch_readable %d", socket));
    FakeSocket* s = find_open(socket);
    if (s == nullptr) {
        return ERROR_NOT_SOCKET;
    }
    if (watch_readable_error != 0) {
        return watch_readable_error;
    }
    // Only the first watch arms the socket, so data that arrived before watching is reported once.
    const bool was_watching = s->watching_readable;
    s->watching_readable = true;
    if (!was_watching) {
        s->readable_armed = true;
        signal_readable(socket);
    }
    return 0;
}

void FakePlatform::unwatch(int socket) {
    calls.push_back(format_text("unwatch %d", socket));
    if (FakeSocket* s = find_open(socket)) {
        s->watching_connect = false;
        s->watching_readable = false;
    }
}

IoResult FakePlatform::send_all(int socket, std::string_view bytes) {
    calls.push_back(format_text("send_all %d %zu", socket, bytes.size()));
    FakeSocket* s = find_open(socket);
    if (s == nullptr) {
        return {-1, ERROR_NOT_SOCKET};
    }
    // A scripted send error fails every send and leaves the sent buffer unchanged.
    if (send_error != 0) {
        return {-1, send_error};
    }
    s->sent.append(bytes);
    return {static_cast<long>(bytes.size()), 0};
}

IoResult FakePlatform::receive(int socket, char* buffer, std::size_t n) {
    calls.push_back(format_text("receive %d %zu", socket, n));
    return take(socket, buffer, n, true);
}

IoResult FakePlatform::peek(int socket, char* buffer, std::size_t n) {
    calls.push_back(format_text("peek %d %zu", socket, n));
    return take(socket, buffer, n, false);
}

void FakePlatform::close_socket(int socket) {
    calls.push_back(format_text("close_socket %d", socket));
    if (FakeSocket* s = find_open(socket)) {
        s->open = false;
        s->watching_connect = false;
        s->watching_readable = false;
    }
}

// --- Helpers ---

bool FakePlatform::has_readable(const FakeSocket& s) {
    return !s.incoming.empty() || s.peer_closed || s.read_error != 0;
}

FakePlatform::FakeSocket* FakePlatform::find_open(int socket) {
    auto it = sockets.find(socket);
    return it != sockets.end() && it->second.open ? &it->second : nullptr;
}

// Results come in priority order: a pending read error (reported once, then cleared), then
// buffered data (removed only when consuming), then 0 bytes after the peer closed, and otherwise
// would-block.
IoResult FakePlatform::take(int socket, char* buffer, std::size_t n, bool consume) {
    FakeSocket* s = find_open(socket);
    if (s == nullptr) {
        return {-1, ERROR_NOT_SOCKET};
    }
    IoResult result;
    if (s->read_error != 0) {
        result = {-1, s->read_error};
        s->read_error = 0;
    } else if (!s->incoming.empty()) {
        const std::size_t count = std::min(n, s->incoming.size());
        std::memcpy(buffer, s->incoming.data(), count);
        if (consume) {
            s->incoming.erase(0, count);
        }
        result = {static_cast<long>(count), 0};
    } else if (s->peer_closed) {
        result = {0, 0};
    } else {
        result = {-1, ERROR_WOULD_BLOCK};
    }
    // Reading re-arms the readable event, as it does on the real platform.
    s->readable_armed = true;
    signal_readable(socket);
    return result;
}

// At most one readable event per socket is queued at a time, and only while the socket is open,
// watched, armed and has something to report.
void FakePlatform::signal_readable(int socket) {
    FakeSocket* s = find_open(socket);
    if (s == nullptr || !s->watching_readable || !s->readable_armed || s->readable_queued ||
        !has_readable(*s)) {
        return;
    }
    s->readable_queued = true;
    queue_.push_back({EventKind::Readable, socket});
}

}  // namespace snaphound::testing
