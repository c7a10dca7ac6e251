#!/usr/bin/env python3
"""slipview as a virtual printer: --listen and --pty driven from here as a port driver would.

Usage: live.py SLIPVIEW

Each case starts slipview in a folder of its own, talks to it, ends it with SIGINT and looks at
its transcript, its notes on standard error, its pictures and its exit code.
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
import unittest

SLIPVIEW = None
SAMPLE = bytes.fromhex("1b210141420d0a1b2121430d0a1b64021b46000c1b71")  # ends with its end of form
END_OF_FORM = bytes.fromhex("1b46000c1b71")


class VirtualPrinter:
    """One slipview process; notes are read as they come."""

    def __init__(self, folder, *args):
        self.folder = folder
        self.out = open(os.path.join(folder, "transcript"), "wb")
        self.err_path = os.path.join(folder, "notes")
        self.err = open(self.err_path, "wb")
        self.process = subprocess.Popen([SLIPVIEW, *args], cwd=folder, stdout=self.out, stderr=self.err)

    def notes(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for_note(self, pattern, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = re.search(pattern, self.notes())
            if found:
                return found
            if self.process.poll() is not None:
                break
            time.sleep(0.02)
        raise AssertionError("no note matching %r; notes:\n%s" % (pattern, self.notes()))

    def port(self):
        return int(self.wait_for_note(r"listening on 127\.0\.0\.1:(\d+)").group(1))

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        code = self.process.wait(timeout=20)
        self.out.close()
        self.err.close()
        return code

    def transcript(self, marks=False):
        """The transcript, without the lines that mark connections unless marks is true."""
        with open(os.path.join(self.folder, "transcript"), encoding="utf-8") as f:
            text = f.read()
        return text if marks else "".join(l for l in text.splitlines(True) if not l.startswith("# "))

    def marks(self):
        return [l for l in self.transcript(True).splitlines() if l.startswith("# ")]

    def pictures(self):
        folder = os.path.join(self.folder, "slips")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def file_transcript(folder, data):
    path = os.path.join(folder, "bytes.bin")
    with open(path, "wb") as f:
        f.write(data)
    return subprocess.run([SLIPVIEW, path], capture_output=True, check=True).stdout.decode("utf-8")


class Listen(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="slipview-live-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start(self, *args):
        self.printer = VirtualPrinter(self.folder, "--listen", "127.0.0.1:0", "--out", "slips", *args)
        return self.printer.port()

    def test_each_connection_has_its_transcript_and_a_picture_per_slip(self):
        port = self.start()
        first = SAMPLE + b"after the form"  # a slip, and one cut off by the end of the connection
        with socket.create_connection(("127.0.0.1", port)) as client:
            for i in range(0, len(first), 3):  # in pieces, as a network may deliver them
                client.sendall(first[i:i + 3])
                time.sleep(0.001)
        self.printer.wait_for_note(r"ended after %d bytes" % len(first))
        with socket.create_connection(("127.0.0.1", port)) as client:
            client.sendall(SAMPLE)
        self.printer.wait_for_note(r"ended after %d bytes" % len(SAMPLE))
        self.assertEqual(self.printer.stop(), 0)
        self.assertEqual(self.printer.transcript(),
                         file_transcript(self.folder, first) + file_transcript(self.folder, SAMPLE))
        marks = self.printer.marks()
        self.assertEqual(len(marks), 4, marks)
        self.assertRegex(marks[0], r"^# connection from 127\.0\.0\.1:\d+ \(#1\) begins$")
        self.assertRegex(marks[1], r"^# connection from 127\.0\.0\.1:\d+ \(#1\) ended after %d bytes$" % len(first))
        self.assertRegex(marks[2], r"\(#2\) begins$")
        self.assertEqual(self.printer.pictures(), ["slip-0001.png", "slip-0002.png", "slip-0003.png"])

    def test_a_stop_draws_the_slip_under_way(self):
        port = self.start()
        with socket.create_connection(("127.0.0.1", port)) as client:
            client.sendall(b"\x1b!\x01half a slip\r\n")
            self.printer.wait_for_note(r"connection from")
            time.sleep(0.3)
            self.assertEqual(self.printer.stop(), 0)
        self.assertIn("stopped after 16 bytes", self.printer.notes())
        self.assertIn('text "half a slip"', self.printer.transcript())
        self.assertEqual(self.printer.pictures(), ["slip-0001.png"])

    def test_a_printer_that_jams_stops_reading_then_takes_the_rest(self):
        port = self.start("--stall-after", "1000", "--stall-for", "1500")
        data = bytes(range(32, 127)) * 3000  # about 280 kB of text
        with socket.create_connection(("127.0.0.1", port)) as client:
            client.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 8192)
            client.settimeout(0.5)
            sent = 0
            try:
                while sent < len(data):
                    sent += client.send(data[sent:sent + 65536])
            except socket.timeout:
                pass
            self.assertLess(sent, len(data) // 2, "the jammed printer took it all")
            self.printer.wait_for_note(r"jams: it reads nothing for 1500 ms after 1000 bytes")
            client.settimeout(30)
            client.sendall(data[sent:])
        self.printer.wait_for_note(r"reads again")
        self.printer.wait_for_note(r"ended after %d bytes" % len(data))
        self.assertEqual(self.printer.stop(), 0)

    def test_a_port_in_use_is_refused(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        with holder:
            result = subprocess.run([SLIPVIEW, "--listen", "127.0.0.1:%d" % holder.getsockname()[1]],
                                    capture_output=True, timeout=20)
        self.assertEqual(result.returncode, 5)
        self.assertIn(b"cannot listen at 127.0.0.1:", result.stderr)


class Pty(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="slipview-pty-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.link = os.path.join(self.folder, "com5")

    def test_the_port_is_a_terminal_linked_where_asked(self):
        printer = VirtualPrinter(self.folder, "--pty", self.link, "--out", "slips")
        printer.wait_for_note(r"linked at ")
        for data in (SAMPLE, b"\x1b!\x11second opening\n"):  # two opens of the port
            port = os.open(self.link, os.O_RDWR | os.O_NOCTTY)
            os.write(port, data)
            time.sleep(0.2)
            os.close(port)
            printer.wait_for_note(r"closed after %d bytes" % len(data))
        self.assertEqual(printer.stop(), 0)
        self.assertFalse(os.path.lexists(self.link), "the link stays after the end")
        self.assertEqual(printer.transcript(),
                         file_transcript(self.folder, SAMPLE) +
                         file_transcript(self.folder, b"\x1b!\x11second opening\n"))
        self.assertEqual(printer.pictures(), ["slip-0001.png", "slip-0002.png"])

    def test_a_file_in_the_way_is_left_alone(self):
        with open(self.link, "w") as f:
            f.write("not a link")
        result = subprocess.run([SLIPVIEW, "--pty", self.link], capture_output=True, timeout=20)
        self.assertEqual(result.returncode, 5)
        self.assertIn(b"exists and is no symbolic link", result.stderr)
        with open(self.link) as f:
            self.assertEqual(f.read(), "not a link")


if __name__ == "__main__":
    SLIPVIEW = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
