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


# Each state's answers: DLE EOT 1 to 4, GS r 1 and GS r 2, and the automatic status (GS a).
STATUS_REQUESTS = bytes.fromhex("100401 100402 100403 100404 1d7201 1d7202")
STATE_ANSWERS = {
    "ready": ("12 12 12 12 00 00", "10 00 00 00"),
    "paper-out": ("1a 32 12 7e 0f 00", "18 00 0f 00"),
    "paper-near-end": ("12 12 12 1e 03 00", "10 00 03 00"),
    "cover-open": ("1a 16 12 12 00 00", "38 00 00 00"),
    "offline": ("1a 12 12 12 00 00", "18 00 00 00"),
    "drawer-open": ("16 12 12 12 00 01", "14 00 00 00"),
}


def receive(client, count, seconds=5):
    """Exactly count bytes from client, or what came before the time ran out."""
    client.settimeout(seconds)
    data = b""
    try:
        while len(data) < count:
            more = client.recv(count - len(data))
            if not more:
                break
            data += more
    except socket.timeout:
        pass
    return data


def closed_by_printer(client, seconds):
    client.settimeout(seconds)
    try:
        return client.recv(1) == b""
    except socket.timeout:
        return False
    except ConnectionResetError:
        return True


class Serve(unittest.TestCase):
    """Several clients at once, status answers, idle time-outs, the bounds."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="slipview-serve-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.state_file = os.path.join(self.folder, "state")

    def start(self, *args):
        self.printer = VirtualPrinter(self.folder, "--listen", "127.0.0.1:0", "--out", "slips", *args)
        self.addCleanup(lambda: self.printer.process.poll() is None and self.printer.stop())
        return self.printer.port()

    def set_state(self, state):
        with open(self.state_file + ".new", "w") as f:
            f.write(state + "\n")
        os.replace(self.state_file + ".new", self.state_file)

    def test_two_clients_at_once_one_idle_past_the_time_out_one_asking_each_state(self):
        port = self.start("--idle-timeout", "2", "--state-file", self.state_file)
        idle = socket.create_connection(("127.0.0.1", port))
        idle.sendall(b"opened and then silent\n")
        started = time.monotonic()
        with socket.create_connection(("127.0.0.1", port)) as asking:
            asking.sendall(b"\x1da\xff")  # the automatic status back, on at once
            self.assertEqual(receive(asking, 4).hex(" "), STATE_ANSWERS["ready"][1])
            for state, (answers, automatic) in STATE_ANSWERS.items():
                if state != "ready":
                    self.set_state(state)
                    self.printer.wait_for_note(r"state: %s \(from " % state)
                    self.assertEqual(receive(asking, 4).hex(" "), automatic, state + ": automatic status")
                asking.sendall(STATUS_REQUESTS)
                self.assertEqual(receive(asking, 6).hex(" "), answers, state)
                asking.sendall(b"still served\n")  # keeps this one from being idle
            self.assertLess(time.monotonic() - started, 2, "too slow to try the idle one after")
            self.assertTrue(closed_by_printer(idle, 5), "the idle connection stays open")
            self.assertGreaterEqual(time.monotonic() - started, 1.9)
            self.printer.wait_for_note(r"\(#1\) closed after its idle time-out after 23 bytes")
            asking.sendall(b"\x1bF\x00\x0c\x1bq")
            self.printer.wait_for_note(r"slip drawn: slips/slip-0002\.png")
        idle.close()
        self.printer.wait_for_note(r"\(#2\) ended after")
        self.assertEqual(self.printer.stop(), 0)
        transcript = self.printer.transcript(marks=True)
        self.assertIn("answer [7E] roll paper sensor: paper end", transcript)
        self.assertIn("answer [14 00 00 00] automatic status: online, drawer pin 3 high (open)", transcript)
        self.assertIn("(#1) closed after its idle time-out after 23 bytes", transcript)
        self.assertEqual(self.printer.pictures(), ["slip-0001.png", "slip-0002.png"])

    def test_a_silent_client_holds_up_no_other_and_a_slip_comes_out_at_its_end_of_form(self):
        port = self.start()
        with socket.create_connection(("127.0.0.1", port)) as slow:
            slow.sendall(b"a byte now and then")
            self.printer.wait_for_note(r"\(#1\)")
            with socket.create_connection(("127.0.0.1", port)) as other:
                other.sendall(SAMPLE + b"second receipt" + END_OF_FORM)
                # Both slips drawn while both connections are open.
                self.printer.wait_for_note(r"slip-0002\.png")
                other.sendall(b"\x1dI\x43")
                self.assertEqual(receive(other, 26), b"_slipview virtual printer\x00")
        self.printer.wait_for_note(r"\(#1\) ended after 19 bytes")
        self.printer.wait_for_note(r"\(#2\) ended after")
        self.assertEqual(self.printer.stop(), 0)
        # Two receipts and the slow client's slip; the request after them puts nothing on paper.
        self.assertEqual(len(self.printer.pictures()), 3)

    def test_connections_past_the_most_are_closed_at_once(self):
        port = self.start("--max-connections", "1")
        with socket.create_connection(("127.0.0.1", port)) as first:
            first.sendall(b"x")
            self.printer.wait_for_note(r"\(#1\)")
            with socket.create_connection(("127.0.0.1", port)) as second:
                self.assertTrue(closed_by_printer(second, 5))
            self.printer.wait_for_note(r"refused: 1 connections already")
            first.sendall(b"\x10\x04\x01")
            self.assertEqual(receive(first, 1), b"\x12", "the first is served still")
        self.assertEqual(self.printer.stop(), 0)

    def test_a_jammed_printer_answers_offline_and_only_once(self):
        port = self.start("--stall-after", "4", "--stall-for", "1000", "--idle-timeout", "0")
        with socket.create_connection(("127.0.0.1", port)) as client:
            client.sendall(b"\x1da\x02ab")  # automatic status of online/offline, then 2 bytes of text
            self.assertEqual(receive(client, 4), bytes.fromhex("10000000"))
            self.printer.wait_for_note(r"jams")
            self.assertEqual(receive(client, 4), bytes.fromhex("18000000"), "jammed: offline")
            client.sendall(b"\x10\x04\x01")
            self.assertEqual(receive(client, 1), b"\x1a", "answered while jammed")
            self.assertEqual(receive(client, 4), bytes.fromhex("10000000"), "online again")
            self.printer.wait_for_note(r"reads again")
            client.sendall(b"\x10\x04\x01")
            self.assertEqual(receive(client, 1), b"\x12")
            self.assertEqual(receive(client, 1, 0.3), b"", "the request of the jam answered a second time")
        self.printer.wait_for_note(r"ended after 11 bytes")
        self.assertEqual(self.printer.stop(), 0)
        self.assertIn("answered while jammed, above", self.printer.transcript())

    def test_a_word_in_the_state_file_that_is_no_state_changes_nothing(self):
        port = self.start("--state", "offline", "--state-file", self.state_file)
        self.set_state("jammed")
        self.printer.wait_for_note(r'"jammed" is no state; write one of ready\|paper-out')
        with socket.create_connection(("127.0.0.1", port)) as client:
            client.sendall(b"\x10\x04\x01")
            self.assertEqual(receive(client, 1), b"\x1a", "still offline")
        self.assertEqual(self.printer.stop(), 0)

    def test_a_web_port_in_use_is_refused(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        with holder:
            result = subprocess.run([SLIPVIEW, "--listen", "127.0.0.1:0", "--web", "%d" % holder.getsockname()[1]],
                                    capture_output=True, timeout=20)
        self.assertEqual(result.returncode, 5)
        self.assertIn(b"--web: cannot listen at 127.0.0.1:", result.stderr)

    def test_a_second_run_into_the_same_folder_numbers_on(self):
        for run in range(2):
            port = self.start()
            with socket.create_connection(("127.0.0.1", port)) as client:
                client.sendall(SAMPLE)
            self.printer.wait_for_note(r"ended after")
            self.assertEqual(self.printer.stop(), 0)
        self.assertEqual(self.printer.pictures(), ["slip-0001.png", "slip-0002.png"])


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

    def test_status_requests_are_answered_on_the_terminal(self):
        printer = VirtualPrinter(self.folder, "--pty", self.link, "--state", "paper-near-end")
        printer.wait_for_note(r"linked at ")
        port = os.open(self.link, os.O_RDWR | os.O_NOCTTY)
        try:
            os.write(port, STATUS_REQUESTS)
            answer = b""
            deadline = time.monotonic() + 5
            while len(answer) < 6 and time.monotonic() < deadline:
                answer += os.read(port, 6 - len(answer))
        finally:
            os.close(port)
        self.assertEqual(answer.hex(" "), STATE_ANSWERS["paper-near-end"][0])
        printer.wait_for_note(r"closed after 18 bytes")
        self.assertEqual(printer.stop(), 0)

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
