#include "links/url_parts.h"

#include "support/text.h"

namespace snaphound {

namespace {

constexpr int DEFAULT_PORT = 80;
constexpr long HIGHEST_PORT = 65535;

// The text after the first "//"; the whole address when there is none.
std::string_view after_scheme(std::string_view url) {
    const std::size_t slashes = url.find("//");
    return slashes == npos ? url : url.substr(slashes + 2);
}

}  // namespace

std::string host_to_connect(std::string_view url, std::string_view proxy) {
    if (!proxy.empty())
        return std::string(proxy);
    const std::size_t slashes = url.find("//");
    if (slashes == npos)
        return std::string(url);
    std::string_view host = url.substr(slashes + 2);
    // A user part counts only when its '@' comes before the path.
    const std::size_t at = host.find('@');
    const std::size_t slash = host.find('/');
    if (at != npos && (slash == npos || slash > at))
        host.remove_prefix(at + 1);
    host = host.substr(0, host.find('/'));
    host = host.substr(0, host.find(':'));
    return std::string(host);
}

int port_to_connect(std::string_view url, std::string_view proxy, int proxy_port) {
    if (!proxy.empty())
        return proxy_port;
    const std::size_t slashes = url.find("//");
    if (slashes == npos)
        return DEFAULT_PORT;
    const std::size_t colon = url.find(':', slashes + 2);
    if (colon == npos)
        return DEFAULT_PORT;
    const long port = parse_leading_long(url.substr(colon + 1));
    // A number no socket can use would otherwise wrap to some other port.
    if (port < 1 || port > HIGHEST_PORT)
        return DEFAULT_PORT;
    return static_cast<int>(port);
}

std::string request_path(std::string_view url) {
    const std::size_t first_slash = url.find('/');
    if (first_slash == npos || first_slash + 2 > url.size())
        return "/";
    const std::size_t start = url.find('/', first_slash + 2);
    if (start == npos)
        return "/";
    std::string_view path = url.substr(start);
    // An address whose path begins "/POST" carries a whole request text.
    if (!path.starts_with("/POST"))
        path = path.substr(0, path.find(':'));
    return std::string(path);
}

std::string site_text(std::string_view url) {
    const std::string_view rest = after_scheme(url);
    return std::string(rest.substr(0, rest.find('/')));
}

bool is_dotted_address(std::string_view host) {
    if (host.empty())
        return false;
    for (char c : host)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace snaphound
