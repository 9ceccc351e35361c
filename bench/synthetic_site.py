#!/usr/bin/env python3
"""A deterministic synthetic web site for Snaphound's crawl benchmarks.

Serves N pages, each with K links to further pages and M pictures, on
127.0.0.1 only, as HTTP/1.0 with "Connection: close". Every response waits a
fixed delay first, so that a crawler's speed is bounded by how many requests
it keeps in flight: at most connections x 1000 / delay requests a second.

    synthetic_site.py [--pages N] [--links K] [--pictures M] [--delay-ms D]
                      [--picture-kb MIN:MAX] [--page-kb P] [--port N]
                      [--stats FILE]

Routes
  /                     page 0
  /p/I.htm              page I (0 <= I < N): title "Boats page I", K links
                        to the pages (I*K + 1 .. I*K + K) mod N, so that every
                        page is reached from page 0, and M pictures
                        /img/I-J.jpg (even J) or /img/I-J.gif (odd J)
  /img/I-J.jpg|gif      a real JPEG (baseline frame header) or GIF of
                        640x480 pixels, padded to a size between MIN and MAX
                        KB that depends on I and J only
  /big/BYTES.jpg        a 1024x768 JPEG of exactly BYTES bytes (large
                        download benchmark)
  /robots.txt           404, like anything else unknown

The first line on standard output is the port. On SIGTERM or SIGINT the
server stops and, with --stats, writes its counters as "key value" lines:
requests, pages, pictures, big, other, page_bytes (whole page responses sent),
picture_bytes (the full size of every picture requested), big_bytes.
"""

import argparse
import signal
import socketserver
import sys
import threading

MAX_REQUEST_HEAD = 65536
CLIENT_TIMEOUT_S = 30
PICTURE_WIDTH = 640
PICTURE_HEIGHT = 480
BIG_WIDTH = 1024
BIG_HEIGHT = 768
SEND_PIECE = 1 << 20
FILLER_SENTENCE = ("The boats came in on the evening tide and the harbour filled with "
                   "sails, ropes and the shouts of the crews. ")


def jpeg_bytes(width, height, size):
    """A JPEG whose baseline frame header comes right after its JFIF segment."""
    head = bytearray(b"\xff\xd8")
    head += b"\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    head += b"\xff\xc0\x00\x11\x08" + height.to_bytes(2, "big") + width.to_bytes(2, "big")
    head += b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    tail = b"\xff\xd9"
    filler = max(0, size - len(head) - len(tail))
    # Entropy-coded data never holds a bare 0xFF; 0x5A stands in for it.
    return bytes(head) + b"\x5a" * filler + tail


def gif_bytes(width, height, size):
    head = b"GIF89a" + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\x00\x00\x00"
    tail = b";"
    filler = max(0, size - len(head) - len(tail))
    return head + b"\x00" * filler + tail


def picture_size(page, index, min_kb, max_kb):
    """Bytes of picture INDEX of PAGE: spread over MIN..MAX KB, fixed per picture."""
    span = max_kb - min_kb + 1
    spread = ((page * 31 + index) * 2654435761) % span
    return (min_kb + spread) * 1024 + (page * 7 + index * 13) % 1024


class Site:
    def __init__(self, pages, links, pictures, min_kb, max_kb, page_kb):
        self.pages = pages
        self.links = links
        self.pictures = pictures
        self.min_kb = min_kb
        self.max_kb = max_kb
        self.page_kb = page_kb

    def page_html(self, i):
        parts = ["<HTML><HEAD><TITLE>Boats page %d</TITLE></HEAD><BODY>\n" % i,
                 "<H1>Boats page %d</H1>\n" % i]
        for k in range(self.links):
            target = (i * self.links + k + 1) % self.pages
            parts.append('<P><A HREF="/p/%d.htm">Boats page %d</A></P>\n' % (target, target))
        for j in range(self.pictures):
            ext = "jpg" if j % 2 == 0 else "gif"
            parts.append('<P><IMG SRC="/img/%d-%d.%s" WIDTH=%d HEIGHT=%d ALT="Boat %d-%d"></P>\n'
                         % (i, j, ext, PICTURE_WIDTH, PICTURE_HEIGHT, i, j))
        text = "".join(parts)
        # Running text up to the page size, as real pages carry it.
        want = self.page_kb * 1024 - len(text) - 40
        if want > 0:
            filler = (FILLER_SENTENCE * (want // len(FILLER_SENTENCE) + 1))[:want]
            parts.append("<P>" + filler + "</P>\n")
        parts.append("</BODY></HTML>\n")
        return "".join(parts).encode("latin-1")

    def picture(self, i, j, ext):
        size = picture_size(i, j, self.min_kb, self.max_kb)
        if ext == "jpg":
            return jpeg_bytes(PICTURE_WIDTH, PICTURE_HEIGHT, size)
        return gif_bytes(PICTURE_WIDTH, PICTURE_HEIGHT, size)


def head(status, content_type, length):
    reason = {200: "OK", 404: "Not Found", 400: "Bad Request"}.get(status, "Status")
    return ("HTTP/1.0 %d %s\r\nServer: snaphound-synthetic\r\nConnection: close\r\n"
            "Content-Type: %s\r\nContent-Length: %d\r\n\r\n"
            % (status, reason, content_type, length)).encode("latin-1")


class Counters:
    KEYS = ("requests", "pages", "pictures", "big", "other",
            "page_bytes", "picture_bytes", "big_bytes")

    def __init__(self):
        self.lock = threading.Lock()
        self.values = dict.fromkeys(self.KEYS, 0)

    def add(self, **amounts):
        with self.lock:
            for key, amount in amounts.items():
                self.values[key] += amount

    def text(self):
        with self.lock:
            return "".join("%s %d\n" % (k, self.values[k]) for k in self.KEYS)


class SiteServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256

    def __init__(self, port, site, delay_ms):
        self.site = site
        self.delay_s = delay_ms / 1000.0
        self.counters = Counters()
        self.stopping = threading.Event()
        super().__init__(("127.0.0.1", port), Handler)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        self.request.settimeout(CLIENT_TIMEOUT_S)
        try:
            target = self.read_target()
            if target is None:
                return
            self.server.counters.add(requests=1)
            if self.server.delay_s > 0 and self.server.stopping.wait(self.server.delay_s):
                return
            self.route(target)
        except (OSError, ValueError):
            pass  # a verifying client closes as soon as it knows the size

    def read_target(self):
        data = b""
        while b"\r\n\r\n" not in data and b"\n\n" not in data:
            if len(data) > MAX_REQUEST_HEAD:
                return None
            chunk = self.request.recv(4096)
            if not chunk:
                break
            data += chunk
        parts = data.split(b"\n", 1)[0].split(b" ")
        if len(parts) < 2:
            return None
        target = parts[1].decode("latin-1")
        if "://" in target:
            target = "/" + target.split("://", 1)[1].partition("/")[2]
        return target.split("?", 1)[0].split("#", 1)[0]

    def send(self, data):
        view = memoryview(data)
        for start in range(0, len(view), SEND_PIECE):
            self.request.sendall(view[start:start + SEND_PIECE])

    def not_found(self):
        body = b"<HTML><BODY>Not here.</BODY></HTML>\n"
        self.server.counters.add(other=1)
        self.send(head(404, "text/html", len(body)) + body)

    def route(self, target):
        site = self.server.site
        counters = self.server.counters
        if target in ("/", "/index.htm"):
            target = "/p/0.htm"
        if target.startswith("/p/") and target.endswith(".htm"):
            number = target[3:-4]
            if number.isdigit() and int(number) < site.pages:
                body = site.page_html(int(number))
                response = head(200, "text/html", len(body)) + body
                counters.add(pages=1, page_bytes=len(response))
                self.send(response)
                return
        elif target.startswith("/img/") and target[-4:] in (".jpg", ".gif"):
            page, _, index = target[5:-4].partition("-")
            if page.isdigit() and index.isdigit() and int(page) < site.pages \
                    and int(index) < site.pictures:
                ext = target[-3:]
                body = site.picture(int(page), int(index), ext)
                counters.add(pictures=1, picture_bytes=len(body))
                kind = "image/jpeg" if ext == "jpg" else "image/gif"
                self.send(head(200, kind, len(body)) + body)
                return
        elif target.startswith("/big/") and target.endswith(".jpg"):
            size = target[5:-4]
            if size.isdigit() and 1024 <= int(size) <= (1 << 30):
                body = jpeg_bytes(BIG_WIDTH, BIG_HEIGHT, int(size))
                counters.add(big=1, big_bytes=len(body))
                self.send(head(200, "image/jpeg", len(body)) + body)
                return
        self.not_found()


def parse_kb_range(text):
    low, _, high = text.partition(":")
    low, high = int(low), int(high or low)
    if low < 1 or high < low:
        raise argparse.ArgumentTypeError("MIN:MAX with 1 <= MIN <= MAX")
    return low, high


def main(argv=None):
    parser = argparse.ArgumentParser(description="Snaphound's synthetic benchmark site")
    parser.add_argument("--pages", type=int, default=500)
    parser.add_argument("--links", type=int, default=8)
    parser.add_argument("--pictures", type=int, default=4)
    parser.add_argument("--delay-ms", type=int, default=20)
    parser.add_argument("--picture-kb", type=parse_kb_range, default=(50, 500))
    parser.add_argument("--page-kb", type=int, default=4)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--stats")
    args = parser.parse_args(argv)
    if args.pages < 1 or args.links < 0 or args.pictures < 0:
        parser.error("pages must be at least 1, links and pictures at least 0")

    site = Site(args.pages, args.links, args.pictures, args.picture_kb[0], args.picture_kb[1],
                args.page_kb)
    server = SiteServer(args.port, site, args.delay_ms)
    done = threading.Event()

    def stop(signum, frame):
        done.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1})
    serving.start()
    print(server.server_address[1], flush=True)
    while not done.wait(0.2):
        pass
    server.stopping.set()
    server.shutdown()
    serving.join()
    server.server_close()
    if args.stats:
        with open(args.stats, "w") as f:
            f.write(server.counters.text())
    return 0


if __name__ == "__main__":
    sys.exit(main())
