#!/usr/bin/env python3
"""Real hunts against a web server that misbehaves on purpose.

Each case is one `snaphound-cli hunt` from a related start page that links to
one or more faulty routes of tests/support/hostile_server.py. Every hunt must
exit 0 with "Hunt Complete" as the last status of every Hound, leave each
faulty link with the marks its answer calls for, and stay under its memory
bound (peak resident size of the snaphound-cli process).

    hostile_hunts.py CLI [-j JOBS] [-k NAME_PART]
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hostile_server  # noqa: E402

KIND_PAGE, KIND_MEDIA, KIND_VERIFIED, KIND_PICTURE = 0x4, 0x8, 0x40, 0x1000
VISITED, BAD, NOT_FOUND, UNRELATED = 0x4, 0x8, 0x10, 0x80
HOST_NOT_FOUND, MOVED, SAVED = 0x100, 0x1000, 0x2000

MB = 1024 * 1024
# Peak resident size of one hunt. A page is cut at 250000 bytes, so every hunt
# stays small; only a picture download may hold a whole response, up to the
# engine's cap of 256 MB per response. Its storage never grows beyond the
# cap, so at worst the last half-size block and the full one are resident
# together while it grows.
MEMORY_BOUND = 96 * MB
DOWNLOAD_MEMORY_BOUND = 256 * MB + 128 * MB + MEMORY_BOUND
HUNT_DEADLINE_S = 240
# The address sanitizer adds its shadow memory and keeps freed blocks in
# quarantine for a while.
SANITIZER_MEMORY_FACTOR = 1.5


def memory_factor(cli):
    """SANITIZER_MEMORY_FACTOR when the program was built with the address sanitizer."""
    try:
        libraries = subprocess.run(["ldd", cli], stdout=subprocess.PIPE, text=True).stdout
    except OSError:
        return 1.0
    return SANITIZER_MEMORY_FACTOR if "libasan" in libraries else 1.0

# Marks a link's line must show: (flags that must be set, flags that must be
# clear). ABSENT: no line for that address.
ABSENT = "absent"
RELATED = (VISITED, BAD | UNRELATED)
UNRELATED_PAGE = (VISITED | UNRELATED, BAD)
MARKED_BAD = (BAD, 0)
UNMARKED = (0, VISITED | BAD | UNRELATED)
NOT_VISITED = (0, VISITED)
MOVED_BAD = (MOVED | BAD, 0)
# A redirect target that answers with another redirect is not followed again;
# its "301"/"302" answer is then judged as a page: not related here.
MOVED_UNRELATED = (MOVED | VISITED | UNRELATED, BAD)
# Queued pictures get their line only once verified.
UNVERIFIED_PICTURE = ABSENT


def unused_port():
    """A loopback port nobody listens on, taken below the range the system
    hands out to bind(0) and to outgoing connections, so that no server of
    this suite and no connection's source side lands on it meanwhile."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            first_automatic = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        first_automatic = 32768
    for _ in range(64):
        port = random.randint(10000, first_automatic - 1)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free loopback port below the automatic range")


REFUSED = unused_port()

# name, start page links (anchors, pictures), hunt options, expected marks by
# address (a path on the server or a whole URL), extra check
CASES = [
    ("stall before the header", ["/h/stall-header"], [], [], {"/h/stall-header": MARKED_BAD}),
    ("stall after part of the body", ["/h/stall-body"], [], [], {"/h/stall-body": RELATED}),
    ("one byte a second", ["/h/trickle"], [], [],
     {"/h/trickle": (VISITED | BAD | NOT_FOUND, 0)}),
    ("endless page body", ["/h/endless-page"], [], [], {"/h/endless-page": RELATED}),
    ("endless picture body in a download", [], ["/h/endless-picture.jpg"],
     ["--download", "--min-width", "100", "--min-height", "100"],
     {"/h/endless-picture.jpg": (KIND_VERIFIED << 32, SAVED | BAD)}),
    ("endless picture body while verifying", [], ["/h/endless-picture.jpg"],
     ["--verify", "--min-width", "100", "--min-height", "100"],
     {"/h/endless-picture.jpg": (KIND_VERIFIED << 32, SAVED | BAD)}),
    ("1 MB header without its end", ["/h/huge-header"], [], [],
     {"/h/huge-header": UNRELATED_PAGE}),
    ("endless header", ["/h/endless-header"], [], [], {"/h/endless-header": UNRELATED_PAGE}),
    ("binary garbage instead of a response", ["/h/garbage"], [], [], {"/h/garbage": UNMARKED}),
    ("binary body after a 200 header", ["/h/binary-page.htm"], [], [],
     {"/h/binary-page.htm": UNMARKED}),
    ("reset right after accept", ["/h/reset-accept"], [], [], {"/h/reset-accept": NOT_VISITED}),
    ("reset in mid-body", ["/h/reset-mid"], [], [], {"/h/reset-mid": RELATED}),
    ("refused port", ["http://127.0.0.1:%d/x.htm" % REFUSED], [], [],
     {"http://127.0.0.1:%d/x.htm" % REFUSED: MARKED_BAD}),
    ("unresolvable name", ["http://bad..host/x.htm"], [], [],
     {"http://bad..host/x.htm": (BAD | HOST_NOT_FOUND, VISITED)}),
    ("301 to itself", ["/h/self"], [], [], {"/h/self": MARKED_BAD}),
    ("redirect chain", ["/h/chain/0"], [], [],
     {"/h/chain/0": MARKED_BAD, "/h/chain/1": MOVED_UNRELATED, "/h/chain/2": ABSENT}),
    ("redirect loop", ["/h/loop-a"], [], [], {"/h/loop-a": MARKED_BAD, "/h/loop-b": MOVED_UNRELATED}),
    ("redirect to a refused port", ["/h/redirect-refused/%d" % REFUSED], [], [],
     {"/h/redirect-refused/%d" % REFUSED: MARKED_BAD,
      "http://127.0.0.1:%d/moved.htm" % REFUSED: MOVED_BAD}),
    ("302 without an address", ["/h/redirect-no-address"], [], [],
     {"/h/redirect-no-address": UNRELATED_PAGE}),
    ("301 to a 100 kB address", ["/h/long-location"], [], [],
     {"/h/long-location": MARKED_BAD}),
    ("100,000 links on one page", ["/h/many-links"], [], [], {"/h/many-links": RELATED}),
    ("10 MB page", ["/h/big-page"], [], [], {"/h/big-page": RELATED}),
    ("JPEG segments that lead back", [], ["/h/jpeg-loop.jpg"], ["--verify"],
     {"/h/jpeg-loop.jpg": UNVERIFIED_PICTURE}),
    ("JPEG of 5000 empty segments", [], ["/h/jpeg-chain.jpg"], ["--verify"],
     {"/h/jpeg-chain.jpg": UNVERIFIED_PICTURE}),
    ("JPEG segment of length 0", [], ["/h/jpeg-zero.jpg"], ["--verify"],
     {"/h/jpeg-zero.jpg": UNVERIFIED_PICTURE}),
    ("GIF claiming 60000 x 60000", [], ["/h/gif-huge.gif"], ["--verify"],
     {"/h/gif-huge.gif": UNVERIFIED_PICTURE}),
    ("picture that stalls in a download", [], ["/h/stall-picture.jpg"],
     ["--download", "--min-width", "100", "--min-height", "100"],
     {"/h/stall-picture.jpg": (KIND_VERIFIED << 32, SAVED | BAD)}),
    ("well-formed picture download next to a stalled one", [],
     ["/h/picture.jpg", "/h/stall-picture.jpg"],
     ["--download", "--min-width", "100", "--min-height", "100"],
     {"/h/picture.jpg": ((KIND_VERIFIED << 32) | SAVED, BAD),
      "/h/stall-picture.jpg": (KIND_VERIFIED << 32, SAVED | BAD)}),
    ("zero-length 200", ["/h/zero-200"], [], [], {"/h/zero-200": UNRELATED_PAGE}),
    ("close without a byte", ["/h/empty"], [], [], {"/h/empty": UNMARKED}),
    ("200 without any header end", ["/h/no-header-end"], [], [],
     {"/h/no-header-end": RELATED}),
    ("cut inside the status line", ["/h/half-status"], [], [], {"/h/half-status": MARKED_BAD}),
    ("page that never closes", ["/h/hang-after-page"], [], [],
     {"/h/hang-after-page": RELATED}),
    ("error answers", ["/h/status/400", "/h/status/403", "/h/status/500",
                       "/h/status/500/2000"], [], [],
     {"/h/status/400": MARKED_BAD, "/h/status/403": MARKED_BAD,
      "/h/status/500": MARKED_BAD, "/h/status/500/2000": RELATED}),
    ("tag that never closes", ["/h/unclosed-tags"], [], [], {"/h/unclosed-tags": RELATED}),
    # Page text ends at its first NUL byte, so the page's words are not seen.
    ("NUL bytes in the header", ["/h/nul-header"], [], [], {"/h/nul-header": UNRELATED_PAGE}),
]


def parse_lines(body):
    """Every link line of a project body: url -> (kind, status, width, height)."""
    lines = {}
    for raw in body.split(b"\n"):
        m = re.match(rb".*?<1>(.*)<2>(.{5})<3>(.{5})<4>(.{5})<5>(.{5})<6>", raw, re.S)
        if not m:
            continue
        url = m.group(1).decode("latin-1")
        numbers = tuple(int(g) for g in m.group(2, 3, 4, 5))
        lines.setdefault(url, []).append(numbers)
    return lines


def last_statuses(output, hounds):
    last = {}
    for line in output.splitlines():
        m = re.match(r"Hound (\d+): ?(.*)$", line)
        if m:
            last[int(m.group(1))] = m.group(2).strip()
    return [last.get(i) for i in range(1, hounds + 1)]


def run_case(cli, port, case, factor):
    name, anchors, pictures, options, expected = case
    base = "http://127.0.0.1:%d" % port
    # Quoted: the request path of the start address is cut at its first ':'.
    query = "&".join(["a=" + urllib.parse.quote(a, safe="") for a in anchors] +
                     ["img=" + urllib.parse.quote(p, safe="") for p in pictures])
    work = tempfile.mkdtemp(prefix="snaphound-hostile-")
    failures = []
    try:
        pics_dir = os.path.join(work, "pics") + "/"
        os.mkdir(pics_dir)
        args = [cli, "-C", work, "hunt", "--url", base + "/start?" + query,
                "--query", "boat", "--no-search", "--no-uselib", "--no-updatelib",
                "--timeout", "100", "--hounds", "2", "--dir", pics_dir] + options
        started = time.monotonic()
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # The output is read to the end before the child is reaped, so its
        # resource use comes from wait4.
        output = b""
        while True:
            block = proc.stdout.read(65536)
            if not block:
                break
            output += block
            if time.monotonic() - started > HUNT_DEADLINE_S:
                proc.kill()
                failures.append("did not finish in %d s" % HUNT_DEADLINE_S)
                break
        _, raw_status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(raw_status)
        text = output.decode("latin-1")
        peak = usage.ru_maxrss * 1024
        bound = int((DOWNLOAD_MEMORY_BOUND if "--download" in options else MEMORY_BOUND) * factor)
        if proc.returncode != 0:
            failures.append("exit status %d" % proc.returncode)
        statuses = last_statuses(text, 2)
        if any(s != "Hunt Complete" for s in statuses):
            failures.append("last Hound statuses %r" % statuses)
        if peak > bound:
            failures.append("peak memory %d MB above %d MB" % (peak // MB, bound // MB))
        with open(os.path.join(work, "default.hnt"), "rb") as f:
            lines = parse_lines(f.read()[680:])
        for address, want in expected.items():
            url = address if address.startswith("http") else base + address
            got = lines.get(url)
            if want == ABSENT:
                if got:
                    failures.append("%s: line present %r" % (address, got))
                continue
            if not got:
                failures.append("%s: no line" % address)
                continue
            if len(got) > 1:
                failures.append("%s: %d lines" % (address, len(got)))
            kind, status = got[0][0], got[0][1]
            marks = (kind << 32) | status
            must, must_not = want
            if (marks & must) != must or (marks & must_not):
                failures.append("%s: kind %#x status %#x, wanted set %#x clear %#x"
                                % (address, kind, status, must, must_not))
        if name == "100,000 links on one page":
            count = sum(1 for url in lines if "/p/" in url)
            if count < 5000:
                failures.append("only %d picture links recorded" % count)
        if name.startswith("well-formed picture"):
            saved = os.path.join(pics_dir, "picture.jpg")
            if not os.path.isfile(saved) or os.path.getsize(saved) < 500:
                failures.append("picture.jpg not saved whole")
        if "stall" in name and "picture" in name and os.path.exists(
                os.path.join(pics_dir, "stall-picture.jpg")):
            failures.append("a stalled picture was saved")
        summary = "%-52s %5.1f s %5d MB" % (name, time.monotonic() - started, peak // MB)
        if failures:
            failures.append("output tail:\n" + "\n".join(text.splitlines()[-15:]))
        return summary, failures
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("-j", "--jobs", type=int, default=6)
    parser.add_argument("-k", "--select", default="")
    args = parser.parse_args()
    cases = [c for c in CASES if args.select in c[0]]
    cli = os.path.abspath(args.cli)
    factor = memory_factor(cli)
    server = hostile_server.HostileServer().start()
    failed = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(run_case, cli, server.port, c, factor) for c in cases]
            for case, future in zip(cases, futures):
                summary, failures = future.result()
                print(("FAIL " if failures else "ok   ") + summary, flush=True)
                for f in failures:
                    print("     " + f)
                failed += bool(failures)
    finally:
        server.stop()
    print("%d of %d hostile hunts passed" % (len(cases) - failed, len(cases)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
