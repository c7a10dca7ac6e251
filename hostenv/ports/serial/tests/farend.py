#!/usr/bin/env python3
"""The far end of a COM port for the serial port driver's tests under Wine.

Makes a pseudo-terminal, links it as COM<n> in the Wine prefix (dosdevices/com<n>), runs the
test program and serves it on a loopback socket, one command a line, so that the test decides
what the far end does and when:

    RESET                 a fresh pseudo-terminal behind the same COM name   -> OK
    READ <n> <ms>         read up to n bytes, for at most ms                 -> DATA <hex>
    DRAIN <hex> <ms>      read until the marker has come, for at most ms     -> DRAINED <count> <found>
    SEND <hex>            write the bytes towards the port                   -> OK
    HANGUP                close the far end                                  -> OK

The terminal is raw (no newline translation, no echo).  The test program finds the socket's
port in SERIAL_FAREND_PORT and the COM number in SERIAL_FAREND_COM.  Exit status: the test
program's; 77 (a skip) when no pseudo-terminal can be made.  The link is removed (a link that
was there before is put back) whatever happens.
"""

import argparse
import os
import pty
import select
import socket
import subprocess
import sys
import threading
import time
import tty

SKIP = 77


class Terminal:
    """One pseudo-terminal: the master side is the far end, the slave side is the COM port."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)

    def close(self):
        for fd in (self.master, self.slave):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.master = self.slave = None

    def hang_up(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def read(self, count, ms, marker=None):
        data = bytearray()
        deadline = time.monotonic() + ms / 1000.0
        while self.master is not None:
            if marker is None and len(data) >= count:
                break
            if marker is not None and marker in data:
                break
            left = deadline - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536 if marker is not None else count - len(data))
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        return bytes(data)

    def send(self, data):
        view = memoryview(data)
        deadline = time.monotonic() + 10
        while view and self.master is not None and time.monotonic() < deadline:
            _, ready, _ = select.select([], [self.master], [], 0.5)
            if ready:
                view = view[os.write(self.master, view):]
        return not view


class FarEnd:
    def __init__(self, link):
        self.link = link
        self.terminal = None
        self.reset()

    def reset(self):
        if self.terminal is not None:
            self.terminal.close()
        self.terminal = Terminal()
        if os.path.lexists(self.link):
            os.unlink(self.link)
        os.symlink(self.terminal.path, self.link)

    def close(self):
        if self.terminal is not None:
            self.terminal.close()

    def answer(self, line):
        words = line.split()
        if not words:
            return "ERROR empty command"
        command, args = words[0].upper(), words[1:]
        try:
            if command == "RESET":
                self.reset()
                return "OK"
            if command == "READ":
                return "DATA " + self.terminal.read(int(args[0]), int(args[1])).hex()
            if command == "DRAIN":
                marker = bytes.fromhex(args[0])
                data = self.terminal.read(0, int(args[1]), marker)
                found = marker in data
                count = data.index(marker) + len(marker) if found else len(data)
                return "DRAINED %d %d" % (count, 1 if found else 0)
            if command == "SEND":
                return "OK" if self.terminal.send(bytes.fromhex(args[0] if args else "")) else "ERROR send"
            if command == "HANGUP":
                self.terminal.hang_up()
                return "OK"
        except (IndexError, ValueError, OSError) as error:
            return "ERROR %s" % error
        return "ERROR unknown command " + command


def serve(listener, far_end, stop):
    listener.settimeout(0.5)
    while not stop.is_set():
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        except OSError:
            return
        with connection, connection.makefile("rw", encoding="ascii", newline="\n") as stream:
            for line in stream:
                stream.write(far_end.answer(line.strip()) + "\n")
                stream.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", required=True, help="the Wine prefix of the test run")
    parser.add_argument("--com", type=int, required=True, help="the COM number to link")
    parser.add_argument("--timeout", type=float, default=240, help="seconds before the test program is ended")
    parser.add_argument("program", nargs=argparse.REMAINDER, help="-- and the test program's command")
    options = parser.parse_args()
    program = options.program[1:] if options.program[:1] == ["--"] else options.program
    if not program:
        parser.error("no test program given")

    dosdevices = os.path.join(options.prefix, "dosdevices")
    if not os.path.isdir(dosdevices):
        print("farend: no Wine prefix at %s (dosdevices missing)" % options.prefix, file=sys.stderr)
        return 1
    link = os.path.join(dosdevices, "com%d" % options.com)
    previous = os.readlink(link) if os.path.islink(link) else None
    try:
        far_end = FarEnd(link)
    except OSError as error:
        print("SKIPPED: cannot make a pseudo-terminal for COM%d: %s" % (options.com, error))
        return SKIP

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    stop = threading.Event()
    try:
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        server = threading.Thread(target=serve, args=(listener, far_end, stop), daemon=True)
        server.start()
        env = dict(os.environ, SERIAL_FAREND_PORT=str(listener.getsockname()[1]),
                   SERIAL_FAREND_COM=str(options.com))
        child = subprocess.Popen(program, env=env, stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            return child.wait(timeout=options.timeout)
        except subprocess.TimeoutExpired:
            print("farend: test program still running after %.0f s, ended" % options.timeout, file=sys.stderr)
            os.killpg(child.pid, 9)
            child.wait()
            return 1
    finally:
        stop.set()
        listener.close()
        far_end.close()
        if os.path.lexists(link):
            os.unlink(link)
        if previous is not None:
            os.symlink(previous, link)


if __name__ == "__main__":
    sys.exit(main())
