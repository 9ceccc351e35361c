#include "platform/qt/qt_platform.h"

#include <arpa/inet.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include "platform/posix_sockets.h"

namespace snaphound {

namespace {

int lookup_error(QHostInfo::HostInfoError error) {
    switch (error) {
        case QHostInfo::NoError:
            return 0;
        case QHostInfo::HostNotFound:
            return ERROR_HOST_NOT_FOUND;
        default:
            return ERROR_TRY_AGAIN;
    }
}

}  // namespace

QtPlatform::QtPlatform() : context_(std::make_unique<QObject>()) {}

QtPlatform::~QtPlatform() {
    // Pending lookups are left to finish: their results go to context_,
    // which is gone by then, so they are dropped.
    for (auto& [socket, w] : watches_) {
        discard(w.connect);
        discard(w.readable);
    }
    for (int socket : open_sockets_) {
        close_stream_socket(socket);
    }
    // context_ goes next and deletes the timers and notifiers with it.
}

void QtPlatform::set_events(EngineEvents* events) {
    events_ = events;
}

void QtPlatform::post_wake() {
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            if (events_ != nullptr) {
                events_->wake();
            }
        },
        Qt::QueuedConnection);
}

void QtPlatform::start_timer(int id, int period_ms) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(context_.get());
        QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id] {
            if (events_ != nullptr) {
                events_->timer(id);
            }
        });
    }
    timer->start(period_ms < 0 ? 0 : period_ms);
}

void QtPlatform::stop_timer(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        it->second->stop();
    }
}

bool QtPlatform::timer_running(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

void QtPlatform::post_timer(int id) {
    // Through the same queue as post_wake(), so the two keep their order.
    QMetaObject::invokeMethod(
        context_.get(),
        [this, id] {
            if (events_ != nullptr) {
                events_->timer(id);
            }
        },
        Qt::QueuedConnection);
}

bool QtPlatform::start_lookup(int slot, std::string_view host) {
    cancel_lookup(slot);
    if (host.empty()) {
        return false;
    }
    // Host names are 8-bit texts; Latin-1 keeps every byte as it is.
    const QString name = QString::fromLatin1(host.data(), static_cast<qsizetype>(host.size()));
    // The id is known only once lookupHost() returns, and the result always
    // arrives later through the loop, so the callback reads it from lookups_.
    const int id = QHostInfo::lookupHost(name, context_.get(), [this, slot](const QHostInfo& info) {
        auto it = lookups_.find(slot);
        if (it == lookups_.end() || it->second != info.lookupId()) {
            return;  // cancelled, or replaced by a newer lookup for the slot
        }
        lookups_.erase(it);
        std::uint32_t address = 0;
        int error = lookup_error(info.error());
        if (error == 0) {
            error = ERROR_NO_ADDRESS;
            for (const QHostAddress& a : info.addresses()) {
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    address = htonl(a.toIPv4Address());
                    error = 0;
                    break;
                }
            }
        }
        if (events_ != nullptr) {
            events_->lookup_done(slot, address, error);
        }
    });
    if (id < 0) {
        return false;
    }
    lookups_[slot] = id;
    return true;
}

void QtPlatform::cancel_lookup(int slot) {
    // Only forgotten, not aborted: QHostInfo::abortHostLookup() leaks the
    // callback of a lookup started with a functor, and a name lookup already
    // running cannot be interrupted anyway. Its result is ignored on arrival.
    lookups_.erase(slot);
}

int QtPlatform::create_socket(int& error) {
    const int socket = open_stream_socket(error);
    if (socket > 0) {
        open_sockets_.insert(socket);
    }
    return socket;
}

int QtPlatform::connect_socket(int socket, std::uint32_t address, std::uint16_t port) {
    if (!open_sockets_.contains(socket)) {
        return ERROR_NOT_SOCKET;
    }
    return start_connect(socket, address, port);
}

int QtPlatform::watch_connect(int socket) {
    if (!open_sockets_.contains(socket)) {
        return ERROR_NOT_SOCKET;
    }
    Watches& w = watches_[socket];
    discard(w.connect);
    // A connect under way ends with the socket becoming writable, both on
    // success and on failure; SO_ERROR then tells which.
    w.connect = new QSocketNotifier(socket, QSocketNotifier::Write, context_.get());
    QObject::connect(w.connect, &QSocketNotifier::activated, context_.get(),
                     [this, socket] { connect_ready(socket); });
    return 0;
}

int QtPlatform::watch_readable(int socket) {
    if (!open_sockets_.contains(socket)) {
        return ERROR_NOT_SOCKET;
    }
    Watches& w = watches_[socket];
    if (w.readable == nullptr) {
        w.readable = new QSocketNotifier(socket, QSocketNotifier::Read, context_.get());
        QObject::connect(w.readable, &QSocketNotifier::activated, context_.get(),
                         [this, socket] { readable_ready(socket); });
    } else {
        w.readable->setEnabled(true);
    }
    return 0;
}

void QtPlatform::connect_ready(int socket) {
    auto it = watches_.find(socket);
    if (it == watches_.end() || it->second.connect == nullptr) {
        return;
    }
    // Reported once: the notifier goes before the engine hears of it.
    discard(it->second.connect);
    const int error = finished_connect_error(socket);
    if (events_ != nullptr) {
        events_->connect_done(socket, error);
    }
}

void QtPlatform::readable_ready(int socket) {
    auto it = watches_.find(socket);
    if (it == watches_.end() || it->second.readable == nullptr) {
        return;
    }
    // Quiet until the engine reads or peeks (rearm_readable), so that a slot
    // which leaves the data where it is does not spin the loop.
    it->second.readable->setEnabled(false);
    if (events_ != nullptr) {
        events_->data_readable(socket, 0);
    }
}

void QtPlatform::rearm_readable(int socket) {
    auto it = watches_.find(socket);
    if (it != watches_.end() && it->second.readable != nullptr) {
        it->second.readable->setEnabled(true);
    }
}

void QtPlatform::unwatch(int socket) {
    auto it = watches_.find(socket);
    if (it == watches_.end()) {
        return;
    }
    discard(it->second.connect);
    discard(it->second.readable);
    watches_.erase(it);
}

IoResult QtPlatform::send_all(int socket, std::string_view bytes) {
    if (!open_sockets_.contains(socket)) {
        return {-1, ERROR_NOT_SOCKET};
    }
    return send_all_bytes(socket, bytes);
}

IoResult QtPlatform::receive(int socket, char* buffer, std::size_t n) {
    if (!open_sockets_.contains(socket)) {
        return {-1, ERROR_NOT_SOCKET};
    }
    rearm_readable(socket);
    return receive_bytes(socket, buffer, n, false);
}

IoResult QtPlatform::peek(int socket, char* buffer, std::size_t n) {
    if (!open_sockets_.contains(socket)) {
        return {-1, ERROR_NOT_SOCKET};
    }
    rearm_readable(socket);
    return receive_bytes(socket, buffer, n, true);
}

void QtPlatform::close_socket(int socket) {
    if (open_sockets_.erase(socket) == 0) {
        return;  // not ours, or closed already: never close a stranger's descriptor
    }
    unwatch(socket);
    close_stream_socket(socket);
}

void QtPlatform::discard(QSocketNotifier*& notifier) {
    if (notifier != nullptr) {
        // Possibly called from the notifier's own signal: disable it now so
        // that it never fires again, and let the loop delete it.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
}

}  // namespace snaphound
