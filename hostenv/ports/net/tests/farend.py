#!/usr/bin/env python3
"""The far end of NETPORT.DLL's tests: a printer on the loopback interface.

Runs the test program and serves it on a control socket, one command a line, so that the test
decides what the printer does and when:

    LISTEN [RCVBUF]       a fresh listener on 127.0.0.1 (receive buffer RCVBUF bytes, 0 or
                          none: the system's)                                  -> PORT <n>
    LISTEN FULL           a listener whose queue is full, so connects get no answer -> PORT <n>
    CLOSED                a port where nothing listens (connects are refused)   -> PORT <n>
    UNLISTEN              stop listening; the port stays reserved              -> OK
    RELISTEN              listen again on the same port                        -> OK
    ACCEPT <ms>           take the next connection (closing the one before)    -> OK | TIMEOUT
    READ <n> <ms>         read up to n bytes, for at most ms                   -> DATA <hex>
    DRAIN <hex> <ms>      read until the marker has come, for at most ms       -> DRAINED <count> <found>
    SEND <hex>            write the bytes towards the port driver              -> OK
    CLOSE                 close the connection                                 -> OK
    ABORT                 close the connection with a reset (unread bytes lost) -> OK
    SINK                  read everything from now on, counting it             -> OK
    SUNK <ms>             wait until nothing came for ms; the bytes counted     -> SUNK <count> <first-ns> <last-ns>
    SINKALL               take every connection that comes and read them all   -> OK
    SUNKALL <ms>          as SUNK, for all of them together                    -> SUNK <count> <first-ns> <last-ns>

The test program finds the control port in NETPORT_FAREND_PORT.  Exit status: the test
program's.
"""

import argparse
import os
import select
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "tests"))
import farend_control  # noqa: E402  (beside the other port drivers' test support)


class Printer:
    def __init__(self):
        self.listener = None
        self.port = 0
        self.backlog_fillers = []
        self.connection = None
        self.sink = None
        self.sink_all = None
        self.rcvbuf = 0

    def close_connection(self, reset=False):
        self.stop_sink()
        if self.connection is not None:
            if reset:
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.connection = None

    def close_listener(self):
        for filler in self.backlog_fillers:
            filler.close()
        self.backlog_fillers = []
        if self.listener is not None:
            self.listener.close()
            self.listener = None

    def reset(self):
        self.close_connection()
        if self.sink_all is not None:
            self.sink_all.stop()
            self.sink_all = None
        self.close_listener()

    def listen(self, port=0, rcvbuf=0, backlog=8):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if rcvbuf:
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        listener.bind(("127.0.0.1", port))
        listener.listen(backlog)
        self.listener = listener
        self.port = listener.getsockname()[1]
        self.rcvbuf = rcvbuf

    def listen_full(self):
        # Linux keeps backlog + 1 connections waiting for accept and drops the SYN of any
        # further one: a connect then gets no answer.
        self.listen(backlog=0)
        for _ in range(2):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(("127.0.0.1", self.port))
            except BlockingIOError:
                pass
            self.backlog_fillers.append(filler)
        time.sleep(0.2)

    def closed_port(self):
        probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        return port

    def accept(self, ms):
        self.close_connection()
        if self.listener is None:
            return False
        ready, _, _ = select.select([self.listener], [], [], ms / 1000.0)
        if not ready:
            return False
        self.connection, _ = self.listener.accept()
        return True

    def read(self, count, ms, marker=None):
        return farend_control.read_until(lambda: self.connection, lambda n: self.connection.recv(n), count, ms, marker)

    def send(self, data):
        if self.connection is None:
            return False
        self.connection.sendall(data)
        return True

    def start_sink(self):
        self.stop_sink()
        if self.connection is None:
            return False
        self.sink = Sink(self.connection)
        self.sink.start()
        return True

    def stop_sink(self):
        if self.sink is not None:
            self.sink.stop()
            self.sink = None


class SinkAll(threading.Thread):
    """Takes every connection of the listener and reads each with a Sink of its own."""

    def __init__(self, listener):
        super().__init__(daemon=True)
        self.listener = listener
        self.sinks = []
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.is_set():
            ready, _, _ = select.select([self.listener], [], [], 0.05)
            if ready:
                connection, _ = self.listener.accept()
                sink = Sink(connection)
                sink.start()
                self.sinks.append(sink)

    def stop(self):
        self.stopping.set()
        self.join()
        for sink in self.sinks:
            sink.stop()
            sink.connection.close()

    def settle(self, quiet_ms):
        seen = -1
        while seen != self.count():
            seen = self.count()
            time.sleep(quiet_ms / 1000.0)
        return seen

    def count(self):
        return sum(sink.count for sink in self.sinks)

    def span(self):
        started = [sink for sink in self.sinks if sink.count]
        if not started:
            return 0, 0
        return min(sink.first for sink in started), max(sink.last for sink in started)


class Sink(threading.Thread):
    """Reads as fast as the connection gives, counting bytes and the time of the first and last."""

    def __init__(self, connection):
        super().__init__(daemon=True)
        self.connection = connection
        self.count = 0
        self.first = 0
        self.last = 0
        self.stopping = threading.Event()

    def run(self):
        buffer = bytearray(1 << 20)
        while not self.stopping.is_set():
            ready, _, _ = select.select([self.connection], [], [], 0.05)
            if not ready:
                continue
            try:
                n = self.connection.recv_into(buffer)
            except OSError:
                return
            if n == 0:
                return
            now = time.monotonic_ns()
            if self.count == 0:
                self.first = now
            self.last = now
            self.count += n

    def stop(self):
        self.stopping.set()
        self.join()

    def settle(self, quiet_ms):
        """Waits until nothing has come for quiet_ms."""
        seen = -1
        while seen != self.count:
            seen = self.count
            time.sleep(quiet_ms / 1000.0)
        return self.count


def answer(printer, line):
    words = line.split()
    if not words:
        return "ERROR empty command"
    command, args = words[0].upper(), words[1:]
    try:
        if command == "LISTEN":
            printer.reset()
            if args and args[0].upper() == "FULL":
                printer.listen_full()
            else:
                printer.listen(rcvbuf=int(args[0]) if args else 0)
            return "PORT %d" % printer.port
        if command == "CLOSED":
            printer.reset()
            return "PORT %d" % printer.closed_port()
        if command == "UNLISTEN":
            printer.close_listener()
            return "OK"
        if command == "RELISTEN":
            printer.close_listener()
            printer.listen(port=printer.port, rcvbuf=printer.rcvbuf)
            return "OK"
        if command == "ACCEPT":
            return "OK" if printer.accept(int(args[0])) else "TIMEOUT"
        if command == "READ":
            return farend_control.read_answer(printer.read, args)
        if command == "DRAIN":
            return farend_control.drain_answer(printer.read, args)
        if command == "SEND":
            return "OK" if printer.send(bytes.fromhex(args[0] if args else "")) else "ERROR no connection"
        if command == "CLOSE":
            printer.close_connection()
            return "OK"
        if command == "ABORT":
            printer.close_connection(reset=True)
            return "OK"
        if command == "SINK":
            return "OK" if printer.start_sink() else "ERROR no connection"
        if command == "SINKALL":
            if printer.listener is None:
                return "ERROR no listener"
            printer.sink_all = SinkAll(printer.listener)
            printer.sink_all.start()
            return "OK"
        if command == "SUNKALL":
            if printer.sink_all is None:
                return "ERROR no sink"
            count = printer.sink_all.settle(int(args[0]))
            first, last = printer.sink_all.span()
            return "SUNK %d %d %d" % (count, first, last)
        if command == "SUNK":
            if printer.sink is None:
                return "ERROR no sink"
            count = printer.sink.settle(int(args[0]))
            return "SUNK %d %d %d" % (count, printer.sink.first, printer.sink.last)
    except (IndexError, ValueError, OSError) as error:
        return "ERROR %s" % error
    return "ERROR unknown command " + command


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--timeout", type=float, default=280, help="seconds before the test program is ended")
    parser.add_argument("program", nargs=argparse.REMAINDER, help="-- and the test program's command")
    options = parser.parse_args()
    program = farend_control.program_of(parser, options)

    printer = Printer()
    try:
        return farend_control.run_serving(
            program, lambda line: answer(printer, line), lambda port: {"NETPORT_FAREND_PORT": str(port)},
            options.timeout, after_connection=printer.reset)
    finally:
        printer.reset()


if __name__ == "__main__":
    sys.exit(main())
