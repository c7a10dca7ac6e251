#!/usr/bin/env python3
"""How much memory the virtual printer holds: resident size of slipview --listen when it only
listens (the baseline), with 50 idle connections, and while and after one client sends 100 MB
without a cut (text in lines; and one text run without line ends).  Figures as ratios against
the baseline of the same run; the long slip is drawn into a folder (--out), its picture
counted.  Not a test: run by hand.

Usage: memory-probe.py SLIPVIEW [MEGABYTES]
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+) kB", f.read()).group(1))


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))


def start(slipview, folder, *args):
    notes = open(os.path.join(folder, "notes"), "wb")
    process = subprocess.Popen([slipview, "--listen", "127.0.0.1:0", "--idle-timeout", "0", *args], cwd=folder,
                               stdout=subprocess.DEVNULL, stderr=notes)
    for _ in range(200):
        with open(os.path.join(folder, "notes")) as f:
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", f.read())
        if found:
            return process, int(found.group(1))
        time.sleep(0.05)
    raise SystemExit("slipview did not listen")


def wait_note(folder, pattern, seconds=600):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(os.path.join(folder, "notes")) as f:
            if re.search(pattern, f.read()):
                return
        time.sleep(0.05)
    raise SystemExit("no note " + pattern)


def send(port, chunk, total):
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port)) as client:
        sent = 0
        while sent < total:
            client.sendall(chunk)
            sent += len(chunk)
    return sent, time.monotonic() - started


def main():
    slipview = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    folder = tempfile.mkdtemp(prefix="slipview-memory-")
    try:
        process, port = start(slipview, folder, "--max-connections", "64")
        time.sleep(0.3)
        base = resident_kib(process.pid)
        print("listening, no connection: %d KiB (baseline)" % base)
        idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(50)]
        for c in idle:
            c.sendall(b"x")
        wait_note(folder, r"\(#50\)")
        time.sleep(0.5)
        with_idle = resident_kib(process.pid)
        print("50 idle connections: %d KiB, %.2fx the baseline, %.1f KiB each"
              % (with_idle, with_idle / base, (with_idle - base) / 50))
        for c in idle:
            c.close()
        wait_note(folder, r"\(#50\) ended")
        process.send_signal(signal.SIGINT)
        process.wait(timeout=30)

        for name, chunk in (("text in lines", (b"0123456789" * 7 + b"\n") * 14000),
                            ("one text run without line ends", b"0123456789" * 100000)):
            process, port = start(slipview, folder, "--out", "slips-" + name.split()[0])
            time.sleep(0.3)
            base = resident_kib(process.pid)
            sent, seconds = send(port, chunk, megabytes * 1000 * 1000)
            wait_note(folder, r"ended after %d bytes" % sent)
            wait_note(folder, r"slip drawn: slips-%s/slip-0001\.png" % name.split()[0])
            peak = peak_kib(process.pid)
            print("%d MB without a cut, %s: peak %d KiB, %.1fx the baseline of %d KiB; sent in %.1f s"
                  % (sent // 1000000, name, peak, peak / base, base, seconds))
            process.send_signal(signal.SIGINT)
            process.wait(timeout=60)
    finally:
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    main()
