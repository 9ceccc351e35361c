#pragma once
// The Platform on Qt's event loop, for both front ends. Queued events go
// through the loop of the thread that created the QtPlatform, which must have
// a QCoreApplication (or QApplication) and be the only thread that uses it.
// Sockets are the POSIX ones of posix_sockets.h, watched with QSocketNotifier;
// lookups use QHostInfo; each timer id is a QTimer.

#include <QObject>

#include <map>
#include <memory>
#include <set>

#include "platform/platform.h"

class QSocketNotifier;
class QTimer;

namespace snaphound {

class QtPlatform final : public Platform {
public:
    QtPlatform();
    // Stops every timer, drops pending lookups and queued events, and closes
    // any socket the engine left open.
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    void set_events(EngineEvents* events) override;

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
    struct Watches {
        QSocketNotifier* connect = nullptr;
        QSocketNotifier* readable = nullptr;
    };

    void connect_ready(int socket);
    void readable_ready(int socket);
    void rearm_readable(int socket);
    static void discard(QSocketNotifier*& notifier);

    EngineEvents* events_ = nullptr;
    std::set<int> open_sockets_;
    std::map<int, Watches> watches_;
    std::map<int, QTimer*> timers_;
    std::map<int, int> lookups_;  // slot -> QHostInfo lookup id
    // Owns the timers and notifiers and is the context of every queued call
    // and lookup; declared last so that it goes first, taking everything
    // still queued for it along.
    std::unique_ptr<QObject> context_;
};

}  // namespace snaphound
