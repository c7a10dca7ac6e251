#!/usr/bin/env python3
"""A printer that goes silent (switched off: no reset, no answer) must be noticed by NETPORT.DLL
within the write time-out, idle (keep-alive breaks the connection) and right after a print
larger than the connection's send buffer (the write times out, and Close reports what did not
go).  A print the send buffer takes whole is noticed only where the system bounds the
retransmission of unacknowledged data (TCP_MAXRT, Windows since Vista; Wine 8 refuses it): that
case is measured and shown, not judged.  The printer listens in a network
namespace made here, behind a veth pair; taking its end of the pair down cuts it off without a
word.  Needs root (ip netns); without it the test is skipped (exit 77).

Usage: deadprinter.py [--report] WINE_RUN PREFIX PROBE_EXE DLL_DIR
--report prints the figures and does not judge them."""
import os
import select
import subprocess
import sys
import tempfile
import threading
import time

WRITE_TIMEOUT_MS = 10000
# Noticed within the write time-out, with room for the reader's and the probe's polling.
ALLOWED_MS = WRITE_TIMEOUT_MS + 2000
# How long the probe watches: long enough to tell "within the time-out" from the minutes that
# the system's own retransmissions take.
WATCH_MS = ALLOWED_MS + 2000
# (name, bytes printed right before the cut, judged)
CASES = [("idle", 0, True), ("after a print of 2 KiB", 2048, False), ("after a print of 64 KiB", 65536, True),
         ("after a print of 256 KiB", 262144, True)]


def sh(*args, check=True):
    return subprocess.run(list(args), check=check, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


class Namespace:
    """A namespace holding the printer at 10.250.N.2, reached over a veth pair from .1."""

    def __init__(self, index=0):
        tag = os.getpid() % 250
        self.name = f"netdead{os.getpid()}-{index}"
        self.outer = f"nd{os.getpid()}-{index}a"[:15]
        self.inner = f"nd{os.getpid()}-{index}b"[:15]
        self.local = f"10.250.{tag}.{4 * index + 1}"
        self.printer = f"10.250.{tag}.{4 * index + 2}"

    def __enter__(self):
        sh("ip", "netns", "add", self.name)
        try:
            sh("ip", "link", "add", self.outer, "type", "veth", "peer", "name", self.inner)
            sh("ip", "link", "set", self.inner, "netns", self.name)
            sh("ip", "addr", "add", self.local + "/30", "dev", self.outer)
            sh("ip", "link", "set", self.outer, "up")
            self.inside("ip", "addr", "add", self.printer + "/30", "dev", self.inner)
            self.inside("ip", "link", "set", self.inner, "up")
        except BaseException:
            self.__exit__()
            raise
        return self

    def inside(self, *args):
        return sh("ip", "netns", "exec", self.name, *args)

    def cut(self):
        self.inside("ip", "link", "set", self.inner, "down")

    def __exit__(self, *exc):
        sh("ip", "link", "del", self.outer, check=False)
        sh("ip", "netns", "del", self.name, check=False)


PRINTER = r"""
import socket, sys
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((sys.argv[1], 9100))
listener.listen(1)
listener.settimeout(60)
print("listening", flush=True)
connection, _ = listener.accept()
connection.settimeout(60)
print("accepted", flush=True)
while connection.recv(65536):
    pass
"""


def read_line(stream, deadline):
    while time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], 0.5)
        if ready:
            return stream.readline()
    raise TimeoutError("no answer in time")


def run_case(ns, args, folder, bytes_printed):
    printer = subprocess.Popen(["ip", "netns", "exec", ns.name, sys.executable, "-c", PRINTER, ns.printer],
                               stdout=subprocess.PIPE, text=True)
    probe = None
    try:
        if read_line(printer.stdout, time.monotonic() + 10).strip() != "listening":
            raise RuntimeError("the printer did not listen")
        env = dict(os.environ, NETPORT_FILE=os.path.join(folder, "netport.ini"))
        probe = subprocess.Popen([args[0], args[1], args[2], "NETPORT.DLL", str(WATCH_MS)],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env, cwd=args[3])
        if read_line(probe.stdout, time.monotonic() + 60).strip() != "opened":
            raise RuntimeError("the probe did not open the port")
        read_line(printer.stdout, time.monotonic() + 10)
        time.sleep(0.3)  # the connection settles: its handshake's last ACK is through
        ns.cut()
        probe.stdin.write(f"print {bytes_printed}\n" if bytes_printed else "idle\n")
        probe.stdin.flush()
        deadline = time.monotonic() + WATCH_MS / 1000 + 60
        seen = read_line(probe.stdout, deadline).split(" ", 2)
        report = read_line(probe.stdout, deadline).strip()[len("report"):].strip()
        return seen[0] == "noticed", int(seen[1]), seen[2].strip() if len(seen) > 2 else "", report
    finally:
        for process in (probe, printer):
            if process and process.poll() is None:
                process.kill()
            if process:
                process.wait(timeout=30)


def main():
    argv = sys.argv[1:]
    report_only = argv[:1] == ["--report"]
    if report_only:
        argv = argv[1:]
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    if os.geteuid() != 0 or sh("ip", "-V", check=False).returncode != 0:
        print("deadprinter: needs root and ip (iproute2): skipped")
        return 77
    # The cases run side by side, each with its namespace, its folder and its printer.
    outcomes = [None] * len(CASES)

    def run(index):
        try:
            with tempfile.TemporaryDirectory() as folder, Namespace(index) as ns:
                with open(os.path.join(folder, "netport.ini"), "w") as ini:
                    ini.write(f"[port 0]\naddress = {ns.printer}:9100\nwrite timeout = {WRITE_TIMEOUT_MS}\n")
                outcomes[index] = run_case(ns, argv, folder, CASES[index][1])
        except Exception as error:  # shown as the case's failure
            outcomes[index] = (False, 0, f"error: {error}", "")

    threads = [threading.Thread(target=run, args=(index,)) for index in range(len(CASES))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failures = 0
    for (name, _, judged), (noticed, ms, state, report) in zip(CASES, outcomes):
        # A printer that went silent is a time-out, never "the printer closed the connection".
        named = "closed the connection" not in report and ("timed out" in report or "took nothing" in report)
        verdict = "ok" if noticed and ms <= ALLOWED_MS and "not sent" in report and named else "FAILED"
        if report_only or not judged:
            verdict = "measured"
        failures += verdict == "FAILED"
        print(f"{verdict}: {name}: {'noticed' if noticed else 'not noticed'} after {ms} ms "
              f"(write time-out {WRITE_TIMEOUT_MS} ms): {state}; then: {report or 'nothing reported'}")
    judged = sum(1 for case in CASES if case[2] and not report_only)
    print(f"{judged - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
