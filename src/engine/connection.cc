/*
 * Moves a Hound from Busy, through the host lookup, to a connect that has been started, either
 * straight to the server or through the proxy. start_lookup picks the host and shows "Contacting".
 * A dotted address is taken at once; any other host goes to the platform's asynchronous lookup,
 * and lookup_pending is set. lookup_done accepts an answer only while that flag is set and the
 * slot is still Busy with a link. resolved stores the address, sets Resolved and runs the next
 * step, which is connect_slot. connect_slot starts a non-blocking connect whose completion arrives
 * later through connect_done, unless it succeeds or fails at once.
 */
#include "engine/connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

#include "engine/hunt_control.h"
#include "engine/hunt_display.h"
#include "engine/transfer.h"
#include "links/url_parts.h"
#include "shell/app_state.h"
#include "support/text.h"

namespace snaphound {

namespace {

// A dotted IPv4 text fits easily, so only a longer string passed through here is cut.
constexpr std::size_t ADDRESS_MAX = 19;
constexpr std::size_t TITLE_MAX = 50;
// A port below 1 or above this makes connect_slot give up with "Address translation error".
constexpr long HIGHEST_PORT = 65535;

HoundSlot& slot_at(AppState& app, int slot) {
    return app.slots[static_cast<std::size_t>(slot)];
}

// Runs the slot's step straight away, so the connect starts now rather than at the next tick.
void resolved(AppState& app, int slot, std::string address) {
    HoundSlot& hound = slot_at(app, slot);
    if (address.size() > ADDRESS_MAX)
        address.resize(ADDRESS_MAX);
    hound.address = std::move(address);
    hound.state = HoundState::Resolved;
    run_step(app, slot);
}

// `address` is in network order, as s_addr expects. On failure the empty result later fails
// inet_pton in connect_slot, which then closes the slot.
std::string dotted_text(std::uint32_t address) {
    in_addr in{};
    in.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &in, text, sizeof text) == nullptr)
        return {};
    return text;
}

}  // namespace

void start_lookup(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    HoundSlot& hound = slot_at(app, slot);
    // Without an address the slot waits for the time-out tick to give it up.
    if (!hound.link || hound.link->url.empty())
        return;
    LinkRecord& link = *hound.link;
    const std::string& proxy = app.settings.proxy;
    // Returns the proxy's host when a proxy is set, otherwise the URL's host. An empty result
    // means there is nothing to contact, so the slot is closed.
    const std::string host = host_to_connect(link.url, proxy);
    if (host.empty()) {
        close_slot(app, slot);
        return;
    }
    if (link.title.size() > TITLE_MAX)
        link.title.resize(TITLE_MAX);
    // The host is foreign text: it is only ever an argument, so a '%' in it
    // shows as it stands.
    hound_status(app, slot,
                 proxy.empty() ? format_text("Contacting %s", host.c_str())
                               : format_text("Contacting Proxy -> %s", host.c_str()));
    // A host that is already a dotted address needs no lookup.
    if (is_dotted_address(host)) {
        resolved(app, slot, host);
        return;
    }
    // If the platform refuses the lookup, the slot closes. Otherwise the pending flag lets
    // close_slot cancel the lookup and lets lookup_done know that an answer is expected.
    if (!app.platform->start_lookup(slot, host)) {
        close_slot(app, slot);
        return;
    }
    hound.lookup_pending = true;
}

void lookup_done(AppState& app, int slot, std::uint32_t address, int error) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    HoundSlot& hound = slot_at(app, slot);
    // An answer for a lookup the slot no longer waits for (closed, abandoned
    // or replaced) belongs to no link.
    if (!hound.lookup_pending)
        return;
    // The flag is cleared before the state check, so a second answer for the same lookup is
    // dropped as well.
    hound.lookup_pending = false;
    if (hound.state != HoundState::Busy || !hound.link)
        return;
    if (error != 0) {
        hound_status(app, slot, "Host Not Found");
        hound.link->status |= STATUS_HOST_NOT_FOUND;
        mark_bad(app, slot);
        return;
    }
    resolved(app, slot, dotted_text(address));
}

void connect_slot(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    HoundSlot& hound = slot_at(app, slot);
    if (!hound.link)
        return;
    LinkRecord& link = *hound.link;
    // The port comes from the proxy, the URL or the settings' default port.
    const int port = port_to_connect(link.url, app.settings.proxy, app.settings.port);
    in_addr parsed{};
    if (::inet_pton(AF_INET, hound.address.c_str(), &parsed) != 1 || port < 1 ||
        port > HIGHEST_PORT) {
        hound_status(app, slot, "Address translation error");
        close_slot(app, slot);
        return;
    }
    hound.peer_address = parsed.s_addr;
    hound.peer_port = static_cast<std::uint16_t>(port);

    // A non-zero result is shown together with the socket number, and the connect is not tried.
    const int watched = app.platform->watch_connect(hound.socket);
    if (watched != 0) {
        // Stays Resolved: the retry at the 10th tick runs this step again.
        hound_status(app, slot, format_text("Winsock Error %i (%i)", watched, hound.socket));
        return;
    }
    const int result =
        app.platform->connect_socket(hound.socket, hound.peer_address, hound.peer_port);
    if (result == ERROR_WOULD_BLOCK)
        return;  // connect_done() follows
    // The outcome is already known, so the socket's completion event is no longer watched.
    app.platform->unwatch(hound.socket);
    if (result == 0) {
        // Connected at once: no completion event will come.
        hound.state = HoundState::Connected;
        run_step(app, slot);
        return;
    }
    hound_status(app, slot, format_text("Connect Failed (%s)", link.url.c_str()));
    close_slot(app, slot);
    link.status &= ~STATUS_TIMED_OUT;
}

}  // namespace snaphound
