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
import sys
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "tests"))
import farend_control  # noqa: E402  (beside the other port drivers' test support)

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
        return farend_control.read_until(lambda: self.master, lambda n: os.read(self.master, n), count, ms, marker)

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
                return farend_control.read_answer(self.terminal.read, args)
            if command == "DRAIN":
                return farend_control.drain_answer(self.terminal.read, args)
            if command == "SEND":
                return "OK" if self.terminal.send(bytes.fromhex(args[0] if args else "")) else "ERROR send"
            if command == "HANGUP":
                self.terminal.hang_up()
                return "OK"
        except (IndexError, ValueError, OSError) as error:
            return "ERROR %s" % error
        return "ERROR unknown command " + command


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", required=True, help="the Wine prefix of the test run")
    parser.add_argument("--com", type=int, required=True, help="the COM number to link")
    parser.add_argument("--timeout", type=float, default=240, help="seconds before the test program is ended")
    parser.add_argument("program", nargs=argparse.REMAINDER, help="-- and the test program's command")
    options = parser.parse_args()
    program = farend_control.program_of(parser, options)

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

    try:
        return farend_control.run_serving(
            program, far_end.answer,
            lambda port: {"SERIAL_FAREND_PORT": str(port), "SERIAL_FAREND_COM": str(options.com)},
            options.timeout)
    finally:
        far_end.close()
        if os.path.lexists(link):
            os.unlink(link)
        if previous is not None:
            os.symlink(previous, link)


if __name__ == "__main__":
    sys.exit(main())
