#pragma once
// How an address is taken apart: host and port to connect to, request path,
// and site text. Addresses are plain byte strings; there is no parsed type.

#include <string>
#include <string_view>

namespace snaphound {

// The host to connect to: the proxy when one is set, else the address's host
// without user part and port.
std::string host_to_connect(std::string_view url, std::string_view proxy);
// The port: the proxy port with a proxy, else the number after the first ':'
// that follows "//" (80 when absent or below 1).
int port_to_connect(std::string_view url, std::string_view proxy, int proxy_port);
// The request path ("/" when none), cut at its first ':' unless it begins "/POST".
std::string request_path(std::string_view url);
// Host with user part and port as written: the text after "//" up to the first '/'.
std::string site_text(std::string_view url);
// True when the host consists of digits and dots only (no name lookup).
bool is_dotted_address(std::string_view host);

}  // namespace snaphound
