#!/usr/bin/env python3
"""Kills snaphound-cli with SIGKILL at random moments and checks the project
survives every kill.

Hunt phase: `snaphound-cli hunt` runs on the sample site, served slowly by the
fixture server on 127.0.0.1, and is killed at a random moment; the same
project goes on from where the last kill left it (a hunt that ended
before its kill is followed by Clear Project). After every kill:
  - the header is whole (680 bytes, ending "BODY=" LF);
  - every body line is either a link line a hunt could have written (its
    address on the fixture server, its numbers in their fields) or a fragment
    that no reader takes for a link line (not all six markers in order);
  - `status` works and gives the same counters twice;
every fifth kill, `reset` then succeeds and `status` agrees with it.

Reset phase: a large generated project is reset, and `reset` is killed at a
random moment; the project must then be byte for byte the old file or the
one an uninterrupted reset makes.

    crash_safety.py CLI [KILLS] [--seed N] [--reset-lines N]
"""

import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE_SERVER = os.path.join(HERE, "..", "support", "fixture_server.py")
SAMPLE_SITE = os.path.join(HERE, "..", "..", "data", "sample-site")
HEADER_SIZE = 680
LINE = re.compile(rb"^(.{50})<1>(.*)<2>([ 0-9-]{5})<3>([ 0-9-]{5})<4>([ 0-9-]{5})<5>([ 0-9-]{5})<6>(.*)$",
                  re.S)
MARKERS = [b"<%d>" % i for i in range(1, 7)]


def has_all_markers(line):
    at = 0
    for marker in MARKERS:
        at = line.find(marker, at)
        if at < 0:
            return False
    return True


def check_project(path, base):
    """The problems of a project file after a kill; empty when sound."""
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if len(data) < HEADER_SIZE or not data.startswith(b"OWNER=") or \
            data[HEADER_SIZE - 6:HEADER_SIZE] != b"BODY=\n":
        return ["header damaged: %r" % data[:80]]
    for number, line in enumerate(data[HEADER_SIZE:].split(b"\n")):
        if not has_all_markers(line):
            continue  # a fragment: every reader skips it
        m = LINE.match(line)
        if not m:
            problems.append("line %d has every marker but is not a link line: %r" % (number, line[:160]))
            continue
        url = m.group(2)
        if not url.startswith(base.encode()):
            problems.append("line %d has a foreign address: %r" % (number, line[:160]))
    return problems


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


def status_twice(cli, work):
    first = run([cli, "-C", work, "status"])
    second = run([cli, "-C", work, "status"])
    problems = []
    if first.returncode != 0:
        problems.append("status failed: %r" % first.stdout[-300:])
    if first.stdout != second.stdout:
        problems.append("two loads differ:\n%s\n%s" % (first.stdout.decode(), second.stdout.decode()))
    return first.stdout, problems


def start_server(root, delay_ms):
    server = subprocess.Popen([sys.executable, FIXTURE_SERVER, "--root", root,
                               "--delay-ms", str(delay_ms)], stdout=subprocess.PIPE)
    port = int(server.stdout.readline())
    return server, port


def kill_at(proc, seconds):
    """SIGKILL after `seconds` unless it ended first; True when it was killed."""
    try:
        proc.wait(timeout=seconds)
        return False
    except subprocess.TimeoutExpired:
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        return True


def hunt_phase(cli, kills, rng, scratch):
    site = os.path.join(scratch, "site")
    shutil.copytree(SAMPLE_SITE, site)
    work = os.path.join(scratch, "hunt")
    os.mkdir(work)
    server, port = start_server(site, 100)
    base = "http://127.0.0.1:%d/" % port
    failures = 0
    killed = 0
    try:
        for i in range(kills):
            hunt = subprocess.Popen(
                [cli, "-C", work, "hunt", "--url", base + "index.htm", "--query", "boat",
                 "--no-search", "--timeout", "200", "--hounds", str(rng.choice([1, 2, 4])),
                 "--dir", work + "/", rng.choice(["--no-verify", "--verify", "--download"])],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            was_killed = kill_at(hunt, rng.uniform(0.05, 2.5))
            killed += was_killed
            problems = check_project(os.path.join(work, "default.hnt"), base)
            _, status_problems = status_twice(cli, work)
            problems += status_problems
            if i % 5 == 4:
                reset = run([cli, "-C", work, "reset"])
                if reset.returncode != 0:
                    problems.append("reset failed: %r" % reset.stdout[-300:])
                else:
                    after, more = status_twice(cli, work)
                    problems += more
                    if after != reset.stdout:
                        problems.append("status after reset differs from reset's counters")
                problems += check_project(os.path.join(work, "default.hnt"), base)
            if problems:
                failures += 1
                print("hunt kill %d:" % i)
                for p in problems:
                    print("   ", p)
                shutil.copy(os.path.join(work, "default.hnt"), os.path.join(scratch, "failed-%d.hnt" % i))
            if not was_killed:
                # A finished hunt leaves nothing to do: start the next one afresh.
                run([cli, "-C", work, "clear"])
    finally:
        server.terminate()
        server.wait()
    print("hunt phase: %d runs, %d killed mid-way, %d with problems" % (kills, killed, failures))
    return failures


def large_project(path, lines):
    """A project of many link lines, most of them visited, so Reset has work."""
    header = (b"OWNER=Snaphound 104\n" + b"URL=%-80s\n" % b"http://127.0.0.1:9/" +
              b"KEYWORDS=%-256s\n" % b"boat" + b"DIRECTORY=%-160s\n" % b"" +
              b"USELIB=00\nUPDATELIB=00\nSEARCH=00\nPIC=01\nMOVIE=01\nLIMIT=00\nVERIFY=00\n"
              b"MAXX=0300\nMAXY=0300\nRECURSE=01\nDOWNLOAD=00\nOVERWRITE=01\nSKIP=01\nBODY=\n")
    assert len(header) == HEADER_SIZE
    with open(path, "wb") as f:
        f.write(header)
        for i in range(lines):
            kind, status = [(4, 4), (4, 0), (4104, 0), (4, 12), (4168, 8192)][i % 5]
            f.write(b"%-50.50s<1>http://127.0.0.1:9/p%d.htm<2>%5d<3>%5d<4>%5d<5>%5d<6>******\n"
                    % (b"Boat page %d" % i, i, kind, status, 0, 0))


def reset_phase(cli, kills, rng, scratch, lines):
    work = os.path.join(scratch, "reset")
    os.mkdir(work)
    project = os.path.join(work, "default.hnt")
    large_project(project, lines)
    with open(project, "rb") as f:
        old = f.read()
    started = time.monotonic()
    done = run([cli, "-C", work, "reset"])
    took = time.monotonic() - started
    if done.returncode != 0:
        print("reset of the large project failed: %r" % done.stdout[-300:])
        return 1
    with open(project, "rb") as f:
        new = f.read()
    failures = 0
    killed = 0
    for i in range(kills):
        with open(project, "wb") as f:
            f.write(old)
        reset = subprocess.Popen([cli, "-C", work, "reset"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        killed += kill_at(reset, rng.uniform(0.0, took * 1.1))
        with open(project, "rb") as f:
            now = f.read()
        if now != old and now != new:
            failures += 1
            print("reset kill %d: the project is neither the old nor the new one (%d bytes)"
                  % (i, len(now)))
        # Whatever the kill left behind, the next Reset works.
        again = run([cli, "-C", work, "reset"])
        with open(project, "rb") as f:
            if again.returncode != 0 or f.read() != new:
                failures += 1
                print("reset kill %d: the next reset did not give the new project" % i)
    print("reset phase: %d runs, %d killed mid-way (a reset takes %.2f s), %d with problems"
          % (kills, killed, took, failures))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("kills", type=int, nargs="?", default=100)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--reset-lines", type=int, default=150000,
                        help="link lines of the project whose Reset is killed")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print("seed %d (rerun with --seed %d)" % (seed, seed))
    rng = random.Random(seed)
    cli = os.path.abspath(args.cli)
    scratch = tempfile.mkdtemp(prefix="snaphound-crash-")
    try:
        failures = hunt_phase(cli, args.kills, rng, scratch)
        failures += reset_phase(cli, max(1, args.kills // 5), rng, scratch, args.reset_lines)
    finally:
        if failures == 0:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            print("projects left in", scratch)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
