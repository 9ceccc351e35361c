#!/usr/bin/env python3
"""Tests of the fixture web server, over real sockets on 127.0.0.1."""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture_server.py")


def start_server(root, *extra):
    process = subprocess.Popen([sys.executable, SERVER, "--root", root, *extra],
                               stdout=subprocess.PIPE, text=True)
    port = int(process.stdout.readline())
    return process, port


def fetch(port, target, method="GET", body=b"", limit=None):
    """Sends one request and reads until the server closes (or `limit` bytes)."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        head = "%s %s HTTP/1.0\r\nHost: 127.0.0.1\r\n" % (method, target)
        if body:
            head += "Content-Length: %d\r\n" % len(body)
        s.sendall(head.encode("latin-1") + b"\r\n" + body)
        data = b""
        while limit is None or len(data) < limit:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        return data


def split(response):
    head, _, body = response.partition(b"\r\n\r\n")
    return head.decode("latin-1"), body


class FixtureServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = os.path.join(cls.tmp.name, "site")
        os.makedirs(os.path.join(root, "boats"))
        cls.page = b"<HTML><TITLE>Boats</TITLE><BODY>sailing boats</BODY></HTML>\n"
        for name, data in [("boats/index.htm", cls.page), ("pic.gif", b"GIF89a" + b"\0" * 20),
                           ("pic.jpg", b"\xff\xd8\xff"), ("clip.mpg", b"\0\0\1\xba")]:
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        with open(os.path.join(cls.tmp.name, "secret.txt"), "wb") as f:
            f.write(b"outside the root")
        cls.log = os.path.join(cls.tmp.name, "requests.log")
        cls.process, cls.port = start_server(root, "--log", cls.log)

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        cls.process.wait(timeout=30)
        cls.process.stdout.close()
        cls.tmp.cleanup()

    def test_static_files_with_their_types(self):
        cases = [
            ("/boats/index.htm", "text/html"),
            ("/boats/", "text/html"),
            ("/pic.gif", "image/gif"),
            ("/pic.jpg", "image/jpeg"),
            ("/clip.mpg", "video/mpeg"),
        ]
        for target, content_type in cases:
            with self.subTest(target=target):
                head, body = split(fetch(self.port, target))
                self.assertTrue(head.startswith("HTTP/1.0 200 "), head)
                self.assertIn("Content-Type: " + content_type + "\r\n", head)
                self.assertIn("Connection: close", head)
                self.assertRegex(head, r"Last-Modified: \w\w\w, \d\d \w\w\w \d{4} [\d:]{8} GMT")
        self.assertEqual(split(fetch(self.port, "/boats/index.htm?q=1", method="POST",
                                     body=b"a=b"))[1], self.page)

    def test_missing_files_and_escapes_from_the_root_are_not_found(self):
        for target in ["/nowhere.htm", "/../secret.txt", "/boats/../../secret.txt",
                       "/%2e%2e/secret.txt", "/_fault/unknown"]:
            with self.subTest(target=target):
                head, body = split(fetch(self.port, target))
                self.assertTrue(head.startswith("HTTP/1.0 404 "), head)
                self.assertNotIn(b"outside", body)

    def test_status_and_redirect_routes(self):
        cases = [
            ("/_fault/redirect/301?to=http://127.0.0.1/boats/", "HTTP/1.0 301 ",
             "Location: http://127.0.0.1/boats/"),
            ("/_fault/redirect/302?to=/boats/", "HTTP/1.0 302 ", "Location: /boats/"),
            ("/_fault/status/403", "HTTP/1.0 403 ", "Content-Type: text/html"),
            ("/_fault/status/404", "HTTP/1.0 404 ", "Content-Type: text/html"),
            ("/_fault/status/500?size=2000&text=boats", "HTTP/1.0 500 ", "Content-Length: 2000"),
            ("/_fault/binary/gallery.htm", "HTTP/1.0 200 ", "application/octet-stream"),
        ]
        for target, status, header in cases:
            with self.subTest(target=target):
                head, body = split(fetch(self.port, target))
                self.assertTrue(head.startswith(status), head)
                self.assertIn(header, head)
        _, body = split(fetch(self.port, "/_fault/binary/gallery.htm"))
        self.assertIn(b"\0", body[:160])

    def test_broken_transfers(self):
        whole = fetch(self.port, "/_fault/early-close?after=0&file=boats/index.htm")
        self.assertEqual(whole, b"")
        cut = fetch(self.port, "/_fault/early-close?after=20&file=boats/index.htm")
        self.assertEqual(cut, b"HTTP/1.0 200 OK\r\nSer")

        head, body = split(fetch(self.port,
                                 "/_fault/stall-body?after=10&seconds=0.1&file=boats/index.htm"))
        self.assertIn("Content-Length: %d" % len(self.page), head)
        self.assertEqual(body, self.page[:10])

        _, body = split(fetch(self.port, "/_fault/stall-header?seconds=0.1&file=boats/index.htm"))
        self.assertEqual(body, self.page)
        _, body = split(fetch(self.port, "/_fault/trickle?interval_ms=1&file=boats/index.htm"))
        self.assertEqual(body, self.page)

        endless = fetch(self.port, "/_fault/endless?file=pic.jpg&type=image/jpeg", limit=300000)
        head, body = split(endless)
        self.assertIn("Content-Type: image/jpeg", head)
        self.assertTrue(body.startswith(b"\xff\xd8\xff"))
        self.assertGreaterEqual(len(endless), 300000)

        no_end = fetch(self.port, "/_fault/no-header-end?lines=100")
        self.assertTrue(no_end.startswith(b"HTTP/1.0 200 OK\r\n"))
        self.assertGreater(len(no_end), 2048)
        self.assertNotIn(b"\r\n\r\n", no_end)

    def test_echo_returns_the_request_and_the_log_names_it(self):
        _, body = split(fetch(self.port, "/_fault/echo?x=%25", method="POST", body=b"k=v"))
        self.assertEqual(body, b"POST /_fault/echo?x=%25 HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                               b"Content-Length: 3\r\n\r\nk=v")
        # A proxy-style absolute target is served like the path it names.
        _, body = split(fetch(self.port, "http://boats.example:8080/boats/index.htm"))
        self.assertEqual(body, self.page)
        with open(self.log, "rb") as f:
            log = f.read().split(b"\n")
        self.assertIn(b"POST /_fault/echo?x=%25 HTTP/1.0", log)

    def test_a_stalled_connection_does_not_hold_up_others(self):
        stalled = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        try:
            stalled.sendall(b"GET /_fault/stall-header?seconds=60 HTTP/1.0\r\n\r\n")
            self.assertEqual(split(fetch(self.port, "/boats/"))[1], self.page)
        finally:
            stalled.close()


class FixtureServerLifeTest(unittest.TestCase):
    def test_sigterm_ends_the_server_while_a_response_is_stalled_and_delay_applies(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "index.htm"), "wb") as f:
                f.write(b"<HTML>boats</HTML>")
            process, port = start_server(root, "--delay-ms", "20")
            try:
                self.assertEqual(split(fetch(port, "/"))[1], b"<HTML>boats</HTML>")
                stalled = socket.create_connection(("127.0.0.1", port), timeout=30)
                stalled.sendall(b"GET /_fault/stall-body?after=1&seconds=600 HTTP/1.0\r\n\r\n")
                self.assertTrue(stalled.recv(10))
                process.send_signal(signal.SIGTERM)
                self.assertEqual(process.wait(timeout=30), 0)
                stalled.close()
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                process.stdout.close()


if __name__ == "__main__":
    unittest.main()
