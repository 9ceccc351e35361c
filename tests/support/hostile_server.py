#!/usr/bin/env python3
"""A web server on 127.0.0.1 that misbehaves on purpose, for Snaphound's
hostile-server hunts.

Every route is one fault. A hunt starts at /start, a small related page whose
links (query parameters "a", for anchors, and "img", for pictures) point at
the faults, so that each faulty link has a line of its own in the project
file whose marks the test can check.

    hostile_server.py [--port N]      prints the port, serves until SIGTERM

or, from Python: server = HostileServer(); server.start(); server.port.

Routes
  /start?a=PATH&img=PATH...  related page (title "Boat hunt") with those links
  /h/stall-header            reads the request, then sends nothing
  /h/stall-body              header and a related start of a page, then nothing
  /h/trickle                 "HTTP/1.0 404 \\r\\n\\r\\n", one byte a second
  /h/endless-page            a related page that never ends
  /h/endless-picture.jpg     a 640x480 JPEG header, then bytes without end
  /h/huge-header             1 MB of header lines without the empty line, close
  /h/endless-header          header lines without end
  /h/garbage                 4096 bytes of binary garbage instead of a response
  /h/binary-page.htm         a 200 header, then binary bytes
  /h/reset-accept            reset the connection without reading the request
  /h/reset-mid               header and a related part of a page, then reset
  /h/self                    301 to itself
  /h/chain/N                 302 to /h/chain/N+1
  /h/loop-a, /h/loop-b       301 to each other
  /h/redirect-refused/P      301 to a refused port P on 127.0.0.1
  /h/redirect-no-address     302 without any address
  /h/long-location           301 to an address of 100 kB
  /h/many-links              100,000 picture links on one page
  /h/big-page                a related page of 10 MB
  /h/jpeg-loop.jpg           a JPEG whose segment lengths lead back (-2) forever
  /h/jpeg-chain.jpg          a JPEG of 5000 empty segments before its frame
  /h/jpeg-zero.jpg           a JPEG with a zero segment length
  /h/picture.jpg             a well-formed 640x480 JPEG (just the header parts)
  /h/stall-picture.jpg       the 640x480 JPEG's first bytes, then nothing
  /h/gif-huge.gif            a GIF claiming 60000 x 60000
  /h/zero-200                200 with an empty body
  /h/empty                   close without sending anything
  /h/no-header-end           200, header lines and a related page, no empty line
  /h/half-status             "HTTP/1.0 2", then close
  /h/hang-after-page         a whole related page, then the connection stays open
  /h/status/NNN[/N]          status NNN, body padded to N bytes

Found links lose their query strings, so routes take their numbers from the path.
  /h/unclosed-tags           a related page with a tag that never closes (300 kB)
  /h/nul-header              a 200 header with NUL bytes in it, then a page
Anything else: 404.
"""

import socket
import socketserver
import struct
import sys
import threading
import urllib.parse

HOLD_S = 120  # the longest any route keeps a connection waiting

RELATED_START = (b"<html><head><title>Boat pictures</title></head><body>"
                 b"<p>Sailing boats in the harbour</p>")


def head(status="200 OK", content_type="text/html", extra=b""):
    return (b"HTTP/1.0 " + status.encode() + b"\r\nServer: hostile\r\n"
            b"Content-Type: " + content_type.encode() + b"\r\n" + extra + b"\r\n")


def jpeg_frame(width, height):
    """Start of image, one APP0 segment and a baseline frame header."""
    app0 = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    sof0 = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00"
    return b"\xff\xd8" + app0 + sof0


def start_page(params):
    parts = [RELATED_START]
    for i, path in enumerate(params.get("a", [])):
        parts.append(b'<a href="%s">link %d</a>\n' % (path.encode("latin-1"), i))
    for path in params.get("img", []):
        parts.append(b'<img src="%s" width=640 height=480>\n' % path.encode("latin-1"))
    parts.append(b"</body></html>\n")
    return head() + b"".join(parts)


class HostileServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256

    def __init__(self, port=0):
        self.stopping = threading.Event()
        super().__init__(("127.0.0.1", port), Handler)
        self.port = self.server_address[1]

    def start(self):
        thread = threading.Thread(target=self.serve_forever, daemon=True)
        thread.start()
        return self

    def stop(self):
        self.stopping.set()
        self.shutdown()
        self.server_close()


class Handler(socketserver.BaseRequestHandler):

    def handle(self):
        self.request.settimeout(HOLD_S + 10)
        try:
            split = self.peek_target()
            if split is None:
                return
            if split.path == "/h/reset-accept":
                return self.reset()
            self.read_request()
            params = urllib.parse.parse_qs(split.query)
            self.route(split.path, {k: v for k, v in params.items()})
        except (OSError, ValueError):
            pass  # the client went away: that is what most routes expect

    # The target is peeked, so that the reset route can drop the connection
    # with the request still unread.
    def peek_target(self):
        data = b""
        for _ in range(100):
            data = self.request.recv(65536, socket.MSG_PEEK)
            if b"\n" in data or not data:
                break
            if self.wait(0.01):
                return None
        parts = data.split(b"\n", 1)[0].split(b" ")
        if len(parts) < 2:
            return None
        return urllib.parse.urlsplit(parts[1].decode("latin-1"))

    def read_request(self):
        data = b""
        while b"\r\n\r\n" not in data and len(data) < 65536:
            chunk = self.request.recv(4096)
            if not chunk:
                break
            data += chunk

    def wait(self, seconds):
        return self.server.stopping.wait(seconds)

    def send(self, data):
        self.request.sendall(data)

    def reset(self):
        self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.request.close()

    def hold(self):
        self.wait(HOLD_S)

    def endless(self, chunk):
        while not self.server.stopping.is_set():
            self.send(chunk)

    def own_url(self, path):
        return b"http://127.0.0.1:%d%s" % (self.server.port, path.encode("latin-1"))

    def redirect(self, code, location):
        reason = "301 Moved Permanently" if code == 301 else "302 Found"
        body = b"<html>Moved to <a href=\"" + location + b"\">here</a></html>"
        self.send(head(reason, extra=b"Location: " + location + b"\r\n") + body)

    def route(self, path, params):
        if path == "/start":
            return self.send(start_page(params))
        if path.startswith("/h/chain/"):
            n = int(path.rsplit("/", 1)[1] or 0)
            return self.redirect(302, self.own_url("/h/chain/%d" % (n + 1)))
        if path.startswith("/h/status/"):
            numbers = path[len("/h/status/"):].split("/")
            code = int(numbers[0])
            size = int(numbers[1]) if len(numbers) > 1 else 0
            body = b"<html><title>boat answer</title></html>"
            body += b" " * max(0, size - len(body))
            return self.send(head("%d Answer" % code) + body)
        if path.startswith("/h/redirect-refused/"):
            port = int(path.rsplit("/", 1)[1])
            return self.redirect(301, b"http://127.0.0.1:%d/moved.htm" % port)
        handler = ROUTES.get(path)
        if handler is None:
            return self.send(head("404 Not Found") + b"gone")
        handler(self, params)


def stall_header(h, params):
    h.hold()


def stall_body(h, params):
    h.send(head() + RELATED_START)
    h.hold()


def trickle(h, params):
    for byte in b"HTTP/1.0 404 \r\n\r\n":
        h.send(bytes([byte]))
        if h.wait(1.0):
            return


def endless_page(h, params):
    h.send(head() + RELATED_START)
    h.endless(b"<p>more sailing boats</p>\n" * 256)


def endless_picture(h, params):
    h.send(head(content_type="image/jpeg") + jpeg_frame(640, 480))
    h.endless(b"\x00" * 65536)


def huge_header(h, params):
    h.send(b"HTTP/1.0 200 OK\r\n")
    line = b"X-Filler: " + b"a" * 1000 + b"\r\n"
    h.send(line * 1024)


def endless_header(h, params):
    h.send(b"HTTP/1.0 200 OK\r\n")
    h.endless(b"X-More: yes\r\n" * 4096)


def garbage(h, params):
    h.send(bytes((i * 37 + 11) % 256 for i in range(4096)).replace(b"\r\n", b"\x01\x02"))


def binary_page(h, params):
    h.send(head(content_type="text/html") + bytes(range(256)) * 8)


def reset_mid(h, params):
    h.send(head() + RELATED_START)
    if h.wait(0.5):
        return
    h.reset()


def self_redirect(h, params):
    h.redirect(301, h.own_url("/h/self"))


def loop_a(h, params):
    h.redirect(301, h.own_url("/h/loop-b"))


def loop_b(h, params):
    h.redirect(301, h.own_url("/h/loop-a"))


def redirect_no_address(h, params):
    h.send(head("302 Found", extra=b"Location: /relative/only.htm\r\n") + b"<p>elsewhere</p>")


def long_location(h, params):
    h.redirect(301, h.own_url("/h/") + b"a" * 100000)


def many_links(h, params):
    h.send(head() + RELATED_START)
    h.send(b"".join(b'<img src="/p/%d.jpg">\n' % i for i in range(100000)))


def big_page(h, params):
    h.send(head() + RELATED_START)
    filler = b"<p>sailing boats of every size and colour</p>\n" * 1000
    for _ in range(10 * 1024 * 1024 // len(filler)):
        h.send(filler)


def jpeg_loop(h, params):
    # Each segment's length is -2: a walk that trusts it stands still.
    h.send(head(content_type="image/jpeg") + b"\xff\xd8" + b"\xff\xe0\xff\xfe" * 4 + b"\x00" * 64)


def jpeg_chain(h, params):
    h.send(head(content_type="image/jpeg") + b"\xff\xd8" + b"\xff\xfe\x00\x02" * 5000
           + jpeg_frame(640, 480)[2:])


def jpeg_zero(h, params):
    h.send(head(content_type="image/jpeg") + b"\xff\xd8\xff\xe0\x00\x00" + b"\x00" * 64)


def picture(h, params):
    h.send(head(content_type="image/jpeg") + jpeg_frame(640, 480) + b"\x00" * 500 + b"\xff\xd9")


def stall_picture(h, params):
    h.send(head(content_type="image/jpeg") + jpeg_frame(640, 480))
    h.hold()


def gif_huge(h, params):
    h.send(head(content_type="image/gif") + b"GIF89a" + struct.pack("<HH", 60000, 60000)
           + b"\x00" * 32)


def zero_200(h, params):
    h.send(b"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n")


def empty(h, params):
    pass


def no_header_end(h, params):
    h.send(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n" + RELATED_START + b"</body></html>")


def half_status(h, params):
    h.send(b"HTTP/1.0 2")


def hang_after_page(h, params):
    h.send(head() + RELATED_START + b"</body></html>")
    h.hold()


def unclosed_tags(h, params):
    h.send(head() + RELATED_START + b'<a href="x.htm" title="' + b"boat " * 60000)


def nul_header(h, params):
    h.send(b"HTTP/1.0 200 OK\r\nX-Odd: a\x00b\x00c\r\n\r\n" + RELATED_START + b"</body></html>")


ROUTES = {
    "/h/stall-header": stall_header,
    "/h/stall-body": stall_body,
    "/h/trickle": trickle,
    "/h/endless-page": endless_page,
    "/h/endless-picture.jpg": endless_picture,
    "/h/huge-header": huge_header,
    "/h/endless-header": endless_header,
    "/h/garbage": garbage,
    "/h/binary-page.htm": binary_page,
    "/h/reset-mid": reset_mid,
    "/h/self": self_redirect,
    "/h/loop-a": loop_a,
    "/h/loop-b": loop_b,
    "/h/redirect-no-address": redirect_no_address,
    "/h/long-location": long_location,
    "/h/many-links": many_links,
    "/h/big-page": big_page,
    "/h/jpeg-loop.jpg": jpeg_loop,
    "/h/jpeg-chain.jpg": jpeg_chain,
    "/h/jpeg-zero.jpg": jpeg_zero,
    "/h/picture.jpg": picture,
    "/h/stall-picture.jpg": stall_picture,
    "/h/gif-huge.gif": gif_huge,
    "/h/zero-200": zero_200,
    "/h/empty": empty,
    "/h/no-header-end": no_header_end,
    "/h/half-status": half_status,
    "/h/hang-after-page": hang_after_page,
    "/h/unclosed-tags": unclosed_tags,
    "/h/nul-header": nul_header,
}


def main():
    port = 0
    if len(sys.argv) == 3 and sys.argv[1] == "--port":
        port = int(sys.argv[2])
    server = HostileServer(port)
    print(server.port, flush=True)
    import signal
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.stop).start())
    server.serve_forever()


if __name__ == "__main__":
    main()
