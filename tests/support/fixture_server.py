#!/usr/bin/env python3
"""A small HTTP/1.0 web server for Snaphound's end-to-end tests.

It serves a directory of static files and a set of scripted faults, always on
127.0.0.1. Every response is HTTP/1.0 with "Connection: close", and the
connection is closed after it. Each connection gets its own thread, so stalled
routes do not hold up the others.

    fixture_server.py [--root DIR] [--port N] [--delay-ms N] [--log FILE]

  --root DIR     directory to serve (default: data/sample-site of this tree)
  --port N       port to listen on (default 0: the system picks one)
  --delay-ms N   wait N milliseconds before every response
  --log FILE     append every request's first line to FILE as it arrives

The first line on standard output is the port number. SIGTERM or SIGINT shuts
the server down cleanly.

Static files
  GET or POST /path            the file under --root; a directory gives its
                               index.htm (or index.html). Types: .htm/.html
                               text/html, .gif image/gif, .jpg/.jpeg image/jpeg,
                               .mpg/.mpeg video/mpeg, .txt text/plain, anything
                               else application/octet-stream. Files carry a
                               Last-Modified header. Missing files: 404.

Fault routes (query parameters in brackets are optional)
  /_fault/redirect/301?to=URL  "301 Moved Permanently" with Location: URL and
  /_fault/redirect/302?to=URL  the URL in the body ("302 Found" likewise).
  /_fault/status/NNN[?size=N&text=T]
                               status NNN (403, 404, 500, 400 ...) with an HTML
                               body holding T, padded to at least N bytes.
  /_fault/binary/NAME.htm      200, application/octet-stream, binary bytes: a
                               page link that turns out not to be a page.
  /_fault/stall-header?seconds=S[&file=F]
                               accept the request, send nothing for S seconds,
                               then the response (file F or a small page).
  /_fault/stall-body?after=N&seconds=S[&file=F]
                               send the header and the first N bytes of the
                               body, send nothing for S seconds, then close.
  /_fault/early-close?after=N[&file=F]
                               send the first N bytes of the whole response
                               (header included), then close.
  /_fault/endless[?file=F&type=T]
                               200 with type T (default text/html), the bytes of
                               F if given, then filler for as long as the
                               client reads.
  /_fault/trickle?interval_ms=I[&file=F]
                               the whole response, one byte every I ms.
  /_fault/no-header-end[?lines=N&hold=S]
                               a status line and N header lines (default 200)
                               but never the empty line that ends the header;
                               then wait S seconds (default 0) and close.
  /_fault/echo                 200 text/plain: the request as received, header
                               and body, byte for byte.

F is a path under --root. S may be a fraction. Waiting routes end at once when
the server shuts down.
"""

import argparse
import email.utils
import os
import signal
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

MAX_REQUEST_HEAD = 65536
CLIENT_TIMEOUT_S = 60
FILLER_CHUNK = b"<p>and more boats</p>\n" * 64
BINARY_BODY = bytes(range(256)) * 4

CONTENT_TYPES = {
    ".htm": "text/html",
    ".html": "text/html",
    ".gif": "image/gif",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".mpg": "video/mpeg",
    ".mpeg": "video/mpeg",
    ".txt": "text/plain",
}

REASONS = {
    200: "OK",
    301: "Moved Permanently",
    302: "Found",
    400: "Bad Request",
    403: "Forbidden",
    404: "Not Found",
    500: "Internal Server Error",
}


def default_root():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, "..", "..", "data", "sample-site"))


def response_head(status, content_type, extra=None, length=None):
    lines = ["HTTP/1.0 %d %s" % (status, REASONS.get(status, "Status")),
             "Server: snaphound-fixture",
             "Connection: close",
             "Content-Type: " + content_type]
    if length is not None:
        lines.append("Content-Length: %d" % length)
    lines.extend(extra or [])
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


def small_page(title, text=""):
    return ("<HTML><HEAD><TITLE>%s</TITLE></HEAD><BODY><H1>%s</H1><P>%s</P></BODY></HTML>\n"
            % (title, title, text)).encode("latin-1")


class FixtureServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    # Twenty Hounds may connect at once; a short backlog would drop their
    # connects and make them wait for the kernel's retry.
    request_queue_size = 128

    def __init__(self, port, root, delay_ms, log_path):
        self.root = os.path.realpath(root)
        self.delay_ms = delay_ms
        self.log_path = log_path
        self.log_lock = threading.Lock()
        self.stopping = threading.Event()
        super().__init__(("127.0.0.1", port), Handler)

    def log_request_line(self, line):
        if not self.log_path:
            return
        with self.log_lock, open(self.log_path, "ab") as log:
            log.write(line + b"\n")


class Handler(socketserver.BaseRequestHandler):
    """Reads one request, writes one response, closes."""

    def handle(self):
        self.request.settimeout(CLIENT_TIMEOUT_S)
        try:
            raw = self.read_request()
            if raw is None:
                return
            self.raw = raw
            first_line = raw.split(b"\n", 1)[0].rstrip(b"\r")
            self.server.log_request_line(first_line)
            parts = first_line.split(b" ")
            if len(parts) < 2:
                self.send(response_head(400, "text/html") + small_page("Bad Request"))
                return
            target = parts[1].decode("latin-1")
            if target.startswith("http:") or target.startswith("https:"):
                # An absolute target, as a client that takes us for a proxy sends it.
                target = urllib.parse.urlsplit(target)._replace(scheme="", netloc="").geturl()
            if self.server.delay_ms > 0 and self.wait(self.server.delay_ms / 1000.0):
                return
            self.route(target)
        except (OSError, ValueError):
            pass  # the client went away or sent nonsense; nothing to answer

    def read_request(self):
        data = b""
        while True:
            for end in (b"\r\n\r\n", b"\n\n"):
                at = data.find(end)
                if at >= 0:
                    head_end = at + len(end)
                    return data + self.read_body(data[:at], len(data) - head_end)
            if len(data) > MAX_REQUEST_HEAD:
                return None
            chunk = self.request.recv(4096)
            if not chunk:
                return data or None
            data += chunk

    def read_body(self, head, already):
        length = 0
        for line in head.split(b"\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                try:
                    length = max(0, min(int(value.strip()), MAX_REQUEST_HEAD))
                except ValueError:
                    length = 0
        rest = b""
        while already + len(rest) < length:
            chunk = self.request.recv(4096)
            if not chunk:
                break
            rest += chunk
        return rest

    # --- helpers ---

    def wait(self, seconds):
        """Sleeps, but returns True at once when the server is stopping."""
        return self.server.stopping.wait(max(0.0, seconds))

    def send(self, data):
        self.request.sendall(data)

    def file_under_root(self, path):
        """The real path of `path` inside the root, or None when it leaves it."""
        relative = urllib.parse.unquote(path, encoding="latin-1").lstrip("/")
        full = os.path.realpath(os.path.join(self.server.root, relative))
        if full != self.server.root and not full.startswith(self.server.root + os.sep):
            return None
        if os.path.isdir(full):
            for index in ("index.htm", "index.html"):
                candidate = os.path.join(full, index)
                if os.path.isfile(candidate):
                    return candidate
            return None
        return full if os.path.isfile(full) else None

    def file_response(self, path):
        """The whole response for a file under the root, or a 404."""
        full = self.file_under_root(path) if path else None
        if full is None:
            body = small_page("Not Found", "Nothing here.")
            return response_head(404, "text/html", length=len(body)) + body
        with open(full, "rb") as f:
            body = f.read()
        ext = os.path.splitext(full)[1].lower()
        modified = email.utils.formatdate(os.path.getmtime(full), usegmt=True)
        head = response_head(200, CONTENT_TYPES.get(ext, "application/octet-stream"),
                             ["Last-Modified: " + modified], len(body))
        return head + body

    def param_response(self, params):
        file = params.get("file")
        if file:
            return self.file_response(file)
        body = small_page("Sailing boats after a while", "The boats came in late.")
        return response_head(200, "text/html", length=len(body)) + body

    # --- routes ---

    def route(self, target):
        split = urllib.parse.urlsplit(target)
        path = split.path
        params = dict(urllib.parse.parse_qsl(split.query, keep_blank_values=True))
        if not path.startswith("/_fault/"):
            self.send(self.file_response(path))
            return
        fault = path[len("/_fault/"):]
        if fault.startswith("redirect/"):
            self.redirect(fault[len("redirect/"):], params)
        elif fault.startswith("status/"):
            self.status(fault[len("status/"):], params)
        elif fault.startswith("binary/"):
            self.send(response_head(200, "application/octet-stream", length=len(BINARY_BODY))
                      + BINARY_BODY)
        elif fault == "stall-header":
            if not self.wait(float(params.get("seconds", "5"))):
                self.send(self.param_response(params))
        elif fault == "stall-body":
            self.stall_body(params)
        elif fault == "early-close":
            self.send(self.param_response(params)[:int(params.get("after", "0"))])
        elif fault == "endless":
            self.endless(params)
        elif fault == "trickle":
            self.trickle(params)
        elif fault == "no-header-end":
            self.no_header_end(params)
        elif fault == "echo":
            self.send(response_head(200, "text/plain", length=len(self.raw)) + self.raw)
        else:
            self.send(self.file_response(None))

    def redirect(self, code, params):
        status = 301 if code == "301" else 302
        to = params.get("to", "/").replace("\r", "").replace("\n", "")
        body = ('<HTML><BODY>Moved to <A HREF="%s">%s</A></BODY></HTML>\n' % (to, to)).encode(
            "latin-1", "replace")
        self.send(response_head(status, "text/html", ["Location: " + to], len(body)) + body)

    def status(self, code, params):
        try:
            status = int(code)
        except ValueError:
            status = 500
        if not 100 <= status <= 999:
            status = 500
        body = small_page("%d %s" % (status, REASONS.get(status, "Status")), params.get("text", ""))
        size = int(params.get("size", "0"))
        if len(body) < size:
            body += b" " * (size - len(body))
        self.send(response_head(status, "text/html", length=len(body)) + body)

    def stall_body(self, params):
        response = self.param_response(params)
        head_end = response.find(b"\r\n\r\n") + 4
        after = int(params.get("after", "0"))
        self.send(response[:head_end + after])
        self.wait(float(params.get("seconds", "5")))

    def endless(self, params):
        content_type = params.get("type", "text/html")
        self.send(response_head(200, content_type))
        file = params.get("file")
        if file:
            full = self.file_under_root(file)
            if full:
                with open(full, "rb") as f:
                    self.send(f.read())
        while not self.server.stopping.is_set():
            self.send(FILLER_CHUNK)

    def trickle(self, params):
        interval = float(params.get("interval_ms", "100")) / 1000.0
        response = self.param_response(params)
        for i in range(len(response)):
            self.send(response[i:i + 1])
            if self.wait(interval):
                return

    def no_header_end(self, params):
        lines = [b"HTTP/1.0 200 OK", b"Content-Type: text/html"]
        lines += [b"X-Boat-%d: still coming" % i for i in range(int(params.get("lines", "200")))]
        self.send(b"\r\n".join(lines) + b"\r\n")
        self.wait(float(params.get("hold", "0")))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Snaphound's fixture web server")
    parser.add_argument("--root", default=default_root())
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--log")
    args = parser.parse_args(argv)

    server = FixtureServer(args.port, args.root, args.delay_ms, args.log)
    done = threading.Event()

    def stop(signum, frame):
        done.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1})
    serving.start()
    print(server.server_address[1], flush=True)
    while not done.wait(0.5):
        pass
    server.stopping.set()
    server.shutdown()
    serving.join()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
