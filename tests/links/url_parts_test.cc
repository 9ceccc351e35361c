#include "links/url_parts.h"

#include <gtest/gtest.h>

namespace snaphound {
namespace {

TEST(UrlParts, HostToConnect) {
    struct Case {
        const char* url;
        const char* proxy;
        const char* host;
    } cases[] = {
        {"http://www.example.com/a/b.htm", "", "www.example.com"},
        {"http://www.example.com", "", "www.example.com"},
        {"http://www.example.com:8080/x", "", "www.example.com"},
        {"http://user:secret@www.example.com:8080/x", "", "www.example.com"},
        {"http://user@www.example.com", "", "www.example.com"},
        {"http://www.example.com/mail@box", "", "www.example.com"},  // '@' in the path only
        {"www.example.com/a", "", "www.example.com/a"},              // no "//": all of it
        {"http://www.example.com/a", "proxy.example", "proxy.example"},
    };
    for (const Case& c : cases) EXPECT_EQ(host_to_connect(c.url, c.proxy), c.host) << c.url;
}

TEST(UrlParts, PortToConnect) {
    struct Case {
        const char* url;
        const char* proxy;
        int port;
    } cases[] = {
        {"http://h.example:8080/x", "", 8080},
        {"http://h.example/x", "", 80},
        {"http://h.example/a:letters", "", 80},
        {"http://h.example/dir:8081/", "", 8081},  // the first ':' after "//", wherever it is
        {"h.example:8080/x", "", 80},              // no "//"
        {"http://h.example:0/", "", 80},
        {"http://h.example:-5/", "", 80},
        {"http://h.example:70000/", "", 80},  // no socket has such a port
        {"http://h.example:8080/x", "proxy.example", 3128},
    };
    for (const Case& c : cases) EXPECT_EQ(port_to_connect(c.url, c.proxy, 3128), c.port) << c.url;
}

TEST(UrlParts, RequestPath) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"http://h.example/a/b.htm", "/a/b.htm"},
        {"http://h.example", "/"},
        {"http://h.example/", "/"},
        {"http://h.example:8080/a/b:c/d", "/a/b"},
        {"http://h.example/POST /form.cgi HTTP/1.0:x", "/POST /form.cgi HTTP/1.0:x"},
        {"http://h.example/post:x", "/post"},  // "/POST" only in capitals
        {"http://h.example/a#part", "/a#part"},
        {"nothing", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(request_path(c.url), c.path) << c.url;
}

TEST(UrlParts, SiteTextKeepsUserPartAndPort) {
    EXPECT_EQ(site_text("http://user:secret@h.example:8080/x/y"), "user:secret@h.example:8080");
    EXPECT_EQ(host_to_connect("http://user:secret@h.example:8080/x/y", ""), "h.example");
    EXPECT_EQ(site_text("http://h.example"), "h.example");
    EXPECT_EQ(site_text("h.example/x"), "h.example");
}

TEST(UrlParts, DottedAddress) {
    EXPECT_TRUE(is_dotted_address("127.0.0.1"));
    EXPECT_TRUE(is_dotted_address("10.1.2.3"));
    EXPECT_FALSE(is_dotted_address("1host.example"));
    EXPECT_FALSE(is_dotted_address("127.0.0.1:80"));
    EXPECT_FALSE(is_dotted_address(""));
}

}  // namespace
}  // namespace snaphound
