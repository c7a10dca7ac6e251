#!/usr/bin/env python3
"""NETPORT.DLL's protocol = rfc2217 and status = dle-eot, under Wine, through comport_probe.exe.

Against Debian's ser2net serving a pseudo-terminal: the line speed asked arrives at the terminal
(tcgetattr), every byte 0x00 to 0xFF arrives unchanged, a ser2net that stopped gives 3658 on
the next print and the print after connects again.  Against far ends of this script on the
loopback interface, for what a pseudo-terminal cannot show: DSR off makes the printer not ready
and output wait, the server's flow-control suspend holds output, a server that refuses the
option, a server that never answers; the printer's DLE EOT status in every state (ready, paper
out, cover open, offline, no answer); the sample slip through sp298.dll in both modes.  Prints
the figures: DSR off at the server until GetStatus answers not ready, the cost of a status
request per print, rfc2217 against raw throughput.

Without ser2net its part is skipped (in CI it fails).  --figures: the figures over 16 MiB and 10
rounds (else 4 MiB and 3); --slipctl EXE: slipctl.exe status also shows each mode in words.
Usage: comport.py [--figures] [--slipctl EXE] WINE_RUN PREFIX PROBE_EXE"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
COM_PORT = 44
DSR, CTS, DCD = 0x20, 0x10, 0x80
# The sample slip of the driver's README and the bytes the SP-298 receives for it.
SAMPLE_SLIP = bytes([0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43, 0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00,
                     0x1B, 0x39])
SAMPLE_BYTES = bytes([0x1B, 0x21, 0x01, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x21, 0x21, 0x43, 0x0D, 0x0A, 0x1B, 0x64, 0x02,
                      0x1B, 0x46, 0x00, 0x0C, 0x1B, 0x71])
# The DLE EOT answers of each printer state (n = 1, 2, 3, 4), after the ESC/POS references.
STATES = {
    "ready": bytes([0x12, 0x12, 0x12, 0x12]),
    "paper out": bytes([0x1A, 0x32, 0x12, 0x72]),
    "cover open": bytes([0x1A, 0x16, 0x12, 0x12]),
    "offline": bytes([0x1A, 0x12, 0x12, 0x12]),
}
SPEEDS = {1200: termios.B1200, 2400: termios.B2400, 4800: termios.B4800, 9600: termios.B9600,
          19200: termios.B19200}

failures = []
figures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.005)
    return condition()


def opened(answer):
    """An open's answer "open H" with a handle (>= 0)."""
    parts = answer.split()
    return len(parts) == 2 and parts[0] == "open" and int(parts[1]) >= 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Probe:
    """comport_probe.exe: one command a line, one answer a line."""

    def __init__(self, argv, env):
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True,
                                        bufsize=1)

    def ask(self, line, timeout=30):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = []
        reader = threading.Thread(target=lambda: answer.append(self.process.stdout.readline()))
        reader.start()
        reader.join(timeout)
        if not answer or not answer[0]:
            raise RuntimeError("the probe did not answer " + line)
        return answer[0].strip()

    def state(self):
        parts = self.ask("state").split(" ", 4)
        return int(parts[1]), int(parts[2]), int(parts[3]), parts[4] if len(parts) > 4 else ""

    def close(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(20)
        except Exception:
            self.process.kill()


class TelnetReader:
    """The server's side of Telnet: data with IAC IAC undone, commands and subnegotiations."""

    def __init__(self):
        self.state = "data"
        self.sub = bytearray()
        self.data = bytearray()
        self.commands = []  # (verb, option) and ("sb", bytes)

    def feed(self, chunk):
        i = 0
        while i < len(chunk):
            if self.state == "data":
                j = chunk.find(IAC, i)
                if j < 0:
                    self.data += chunk[i:]
                    return
                self.data += chunk[i:j]
                i = j + 1
                self.state = "iac"
                continue
            b = chunk[i]
            i += 1
            if self.state == "iac":
                if b == IAC:
                    self.data.append(IAC)
                    self.state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self.verb = b
                    self.state = "verb"
                elif b == SB:
                    self.sub = bytearray()
                    self.state = "sub"
                else:
                    self.state = "data"
            elif self.state == "verb":
                self.commands.append((self.verb, b))
                self.state = "data"
            elif self.state == "sub":
                if b == IAC:
                    self.state = "subiac"
                else:
                    self.sub.append(b)
            elif self.state == "subiac":
                if b == SE:
                    self.commands.append(("sb", bytes(self.sub)))
                    self.state = "data"
                else:
                    self.sub.append(b)
                    self.state = "sub"


def sub(command, value=b""):
    return bytes([IAC, SB, COM_PORT, command]) + value.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


class FarEnd:
    """A printer (raw, or behind an RFC 2217 server of this script) on the loopback interface.

    mode: "raw"; "rfc2217" (agrees, answers the settings, notifies modem); "refuse" (DONT
    COM-PORT-OPTION); "silent" (says nothing).  answers: a printer state of STATES, or None
    (no answer): DLE EOT requests are answered from it and kept out of the data."""

    def __init__(self, mode="raw", modem=DSR | CTS, answers=None, sink=False):
        self.mode = mode
        self.sink = sink  # counts the bytes once the line is set, and looks at nothing (the figures)
        self.negotiated = False
        self.modem = modem
        self.answers = answers
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.connection = None
        self.connections = 0
        self.reset()
        threading.Thread(target=self.accept, daemon=True).start()

    def reset(self):
        with getattr(self, "lock", threading.Lock()):
            self.telnet = TelnetReader()
            self.raw = bytearray()
            self.wire = 0
            self.requests = []  # offsets in the data at which a DLE EOT request came

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                self.connection = connection
                self.connections += 1
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def send(self, data):
        with self.lock:
            connection = self.connection
        if connection:
            connection.sendall(data)

    def notify_modem(self, modem):
        self.modem = modem
        self.send(sub(107, bytes([modem])))

    def serve(self, connection):
        if self.mode == "refuse":
            connection.sendall(bytes([IAC, DONT, COM_PORT]))
        while True:
            try:
                chunk = connection.recv(1 << 16)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.wire += len(chunk)
                if self.sink and (self.mode == "raw" or self.negotiated):
                    continue
                if self.mode == "raw":
                    data = chunk
                else:
                    seen = len(self.telnet.commands)
                    before = len(self.telnet.data)
                    self.telnet.feed(chunk)
                    data = bytes(self.telnet.data[before:])
                    del self.telnet.data[before:]
                    new = self.telnet.commands[seen:]
                replies = self.take_requests(data)
            if self.mode != "raw":
                try:
                    replies = self.answer(new) + replies
                except ConnectionAbortedError:
                    connection.close()
                    return
            if replies:
                connection.sendall(replies)

    def take_requests(self, data):
        """Under the lock: data goes to raw but DLE EOT n, which a printer answers."""
        replies = b""
        if self.answers is False:  # no status requests expected: keep everything
            self.raw += data
            return replies
        i = 0
        while i < len(data):
            if data[i] == 0x10 and i + 2 < len(data) + 0 and data[i + 1] == 0x04 and 1 <= data[i + 2] <= 4:
                self.requests.append(len(self.raw))
                if self.answers is not None:
                    reply = STATES[self.answers][data[i + 2] - 1:data[i + 2]]
                    replies += reply.replace(b"\xff", b"\xff\xff") if self.mode != "raw" else reply
                i += 3
                continue
            self.raw.append(data[i])
            i += 1
        return replies

    def answer(self, commands):
        out = b""
        if self.mode == "silent":
            return out
        for command in commands:
            if command == (WILL, COM_PORT) and self.mode == "rfc2217":
                out += bytes([IAC, DO, COM_PORT]) + sub(107, bytes([self.modem]))
            elif command == (WILL, COM_PORT) and self.mode in ("otherspeed", "hangup"):
                out += bytes([IAC, DO, COM_PORT])
            elif command[0] == "sb" and self.mode == "hangup":
                raise ConnectionAbortedError("hangs up at the first setting")
            elif command[0] == "sb" and self.mode in ("rfc2217", "otherspeed") and command[1][:1] == bytes([COM_PORT]):
                number, value = command[1][1], command[1][2:]
                if number == 1 and self.mode == "otherspeed":
                    value = bytes([0, 0, 0x25, 0x80])  # 9600, whatever was asked
                out += sub(number + 100, value)
                self.negotiated = self.negotiated or number == 11  # the last setting of the open
        return out

    def settings(self):
        with self.lock:
            return [c[1][1:] for c in self.telnet.commands if c[0] == "sb"]

    def data(self):
        with self.lock:
            return bytes(self.raw)

    def close(self):
        self.listener.close()
        with self.lock:
            if self.connection:
                self.connection.close()


class Ser2net:
    """ser2net in RFC 2217 mode serving a pseudo-terminal of this script."""

    def __init__(self, folder):
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        self.port = free_port()
        self.config = os.path.join(folder, "ser2net.yaml")
        with open(self.config, "w") as f:
            f.write("connection: &printer\n"
                    f"  accepter: telnet(rfc2217),tcp,127.0.0.1,{self.port}\n"
                    f"  connector: serialdev,{os.ttyname(self.slave)},4800n81,local\n")
        self.process = None
        self.start()

    def start(self):
        self.process = subprocess.Popen(["ser2net", "-n", "-u", "-c", self.config], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for(self.listening, 5)

    def listening(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), 0.2).close()
            return True
        except OSError:
            return False

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(10)

    def speed(self):
        attributes = termios.tcgetattr(self.slave)
        return attributes[4], attributes[5]

    def read(self, count, seconds=5):
        got = bytearray()
        end = time.monotonic() + seconds
        os.set_blocking(self.master, False)
        while len(got) < count and time.monotonic() < end:
            try:
                got += os.read(self.master, 65536)
            except BlockingIOError:
                time.sleep(0.01)
        return bytes(got)

    def close(self):
        if self.process and self.process.poll() is None:
            self.stop()
        os.close(self.master)
        os.close(self.slave)


def write_ini(path, ports):
    with open(path + ".new", "w") as f:
        for index, lines in sorted(ports.items()):
            f.write(f"[port {index}]\n" + "".join(line + "\n" for line in lines))
    os.replace(path + ".new", path)


def test_ser2net(probe, ini, ports, folder):
    if shutil.which("ser2net") is None:
        if os.environ.get("CI") == "true":
            check(False, "ser2net is installed (tools/bootstrap.sh)")
        else:
            print("skipped: no ser2net (tools/bootstrap.sh installs it)")
        return False
    server = Ser2net(folder)
    try:
        ports[1] = [f"address = 127.0.0.1:{server.port}", "protocol = rfc2217", "write timeout = 3000"]
        write_ini(ini, ports)
        def open_at(speed):
            # ser2net serves one connection per port and lets the next in only once it has
            # torn the last one down, which on a busy machine can take longer than our close:
            # until then it hangs a new connection up, and the open answers -8.  Tried again
            # for up to 5 s.
            answer = ""
            for _ in range(25):
                answer = probe.ask(f"open 1 {speed}")
                if opened(answer):
                    return True
                time.sleep(0.2)
            print(f"ser2net: the open at {speed} answered {answer}")
            return False

        for speed in (1200, 9600, 19200):
            check(open_at(speed), f"ser2net: open at {speed}")
            check(server.speed() == (SPEEDS[speed], SPEEDS[speed]),
                  f"ser2net: {speed} bit/s at the terminal (tcgetattr {server.speed()})")
            probe.ask("close")
        check(open_at(19200), "ser2net: open")
        every = bytes(range(256)) * 4
        check(probe.ask(f"print {every.hex()}") == "printed 0", "ser2net: a print of every byte value")
        got = server.read(len(every))
        check(got == every, f"ser2net: every byte 0x00 to 0xFF arrives unchanged ({len(got)} of {len(every)})")
        check("rfc2217 19200 8N1" in probe.state()[3], "ser2net: the handle string names the line")

        server.stop()
        time.sleep(0.5)
        printed = probe.ask("print 41424344")
        report = probe.ask("report")
        check(printed == "printed 3658" and "connection lost" in report,
              f"ser2net stopped: the next print reports 3658 ({printed}; {report})")
        server.start()
        check(probe.ask("print 45464748") == "printed 0", "ser2net again: the print after connects again")
        got = server.read(4)
        check(got == b"EFGH", f"ser2net again: its bytes arrive ({got!r})")
        check(server.speed()[0] == SPEEDS[19200], "ser2net again: the new connection set the line speed too")
        probe.ask("close")
    finally:
        server.close()
    return True


def test_scripted_server(probe, ini, ports):
    far = FarEnd("rfc2217", modem=DSR | CTS, answers=False)
    ports[2] = [f"address = 127.0.0.1:{far.port}", "protocol = rfc2217", "write timeout = 1000"]
    write_ini(ini, ports)
    try:
        check(opened(probe.ask("open 2 9600")), "rfc2217: open")
        settings = far.settings()
        check(settings[:6] == [bytes([1, 0, 0, 0x25, 0x80]), bytes([2, 8]), bytes([3, 1]), bytes([4, 1]),
                               bytes([5, 1]), bytes([11, 0xFF])],
              f"rfc2217: 9600 bit/s, 8N1, no flow control, the modem-state mask ({settings[:6]})")
        probe.ask("checks 1 0")
        check(wait_for(lambda: far.settings()[-1:] == [bytes([5, 19])]), "rfc2217: DSR checked asks DSR flow control")
        check(probe.ask("waitready 1 2000").startswith("waited 1"), "rfc2217: DSR on: ready")

        far.notify_modem(CTS)
        check(probe.ask("waitready 0 2000").startswith("waited 1"), "rfc2217: DSR off: not ready")
        probe.ask("print 68656c6c6f")
        time.sleep(0.4)
        check(far.data() == b"", "rfc2217: DSR off: output waits")
        far.notify_modem(DSR | CTS)
        check(wait_for(lambda: far.data() == b"hello"), "rfc2217: DSR on again: the bytes go")
        check(probe.ask("waitready 1 2000").startswith("waited 1"), "rfc2217: ready again")

        far.notify_modem(CTS)
        probe.ask("waitready 0 2000")
        probe.ask("print 6c6f6e67")
        time.sleep(1.5)
        ready, timed_out, count, words = probe.state()
        check(timed_out == 1 and ready == 0 and count == 4,
              f"rfc2217: a print held longer than the write time-out: OutputTimeoutHappened ({words})")
        probe.ask("clear")
        check(wait_for(lambda: far.settings()[-1:] == [bytes([12, 2])]), "rfc2217: OutputBufferClear asks PURGE-DATA")
        far.notify_modem(DSR | CTS)
        time.sleep(0.3)
        check(far.data() == b"hello", "rfc2217: cleared output never goes")

        far.send(sub(108))
        check(wait_for(lambda: "output suspended by the server" in probe.state()[3]),
              "rfc2217: FLOWCONTROL-SUSPEND: the handle string says so")
        probe.ask("print 7375737065")
        time.sleep(0.4)
        check(far.data() == b"hello", "rfc2217: FLOWCONTROL-SUSPEND holds output")
        far.send(sub(109))
        check(wait_for(lambda: far.data() == b"hellosuspe"), "rfc2217: FLOWCONTROL-RESUME lets it go")

        far.reset()
        every = bytes(range(256)) * 64
        probe.ask(f"print {every.hex()}")
        check(wait_for(lambda: far.data() == every), "rfc2217: every byte value arrives once")
        check(far.wire == len(every) + 64, f"rfc2217: 0xFF doubled on the wire ({far.wire} bytes)")
        probe.ask("close")
    finally:
        far.close()

    for mode, answer, words in (("refuse", "open -4", "the server refused RFC 2217"),
                                ("otherspeed", "open -4", "the server set the line to 9600 bit/s instead of 19200"),
                                ("hangup", "open -8", "the server ended the connection during the RFC 2217 negotiation"),
                                ("silent", "open -8", "no RFC 2217 answer within 800 ms")):
        far = FarEnd(mode)
        ports[3] = [f"address = 127.0.0.1:{far.port}", "protocol = rfc2217", "connect timeout = 800"]
        write_ini(ini, ports)
        probe.ask("reset")
        start = time.monotonic()
        answered = probe.ask("open 3 19200")
        spent = time.monotonic() - start
        report = probe.ask("report")
        check(answered == answer, f"rfc2217 {mode}: the open answers {answer} ({answered})")
        check(report.startswith("report 3701") and words in report and
              ("protocol = raw" in report or mode in ("otherspeed", "hangup")),
              f"rfc2217 {mode}: reported with what to change ({report})")
        if mode == "silent":
            check(spent < 3, f"rfc2217 silent: within the connect time-out ({spent:.1f} s)")
        far.close()


def test_input(probe, ini, ports):
    """Two-way: the callback gets the printer's bytes, nothing of the option or the status."""
    for mode, answers in (("rfc2217", "ready"), ("raw", "ready")):
        far = FarEnd(mode, modem=DSR | CTS, answers=answers)
        ports[8] = [f"address = 127.0.0.1:{far.port}", "status = dle-eot"] + (
            ["protocol = rfc2217"] if mode == "rfc2217" else [])
        write_ini(ini, ports)
        check(opened(probe.ask("open2 8 9600")), f"input {mode}: open two-way")
        # The answers to the first request come first: none of them reaches the callback.
        check(wait_for(lambda: "printer ready" in probe.state()[3], 8), f"input {mode}: the status answered")
        if mode == "rfc2217":
            far.send(b"A" + sub(107, bytes([DSR | CTS | DCD])) + b"B\xff\xff" + bytes([IAC, 241]) + b"C" +
                     bytes([IAC, WILL, 1]) + b"D")
            expected = b"AB\xffCD"
        else:
            far.send(b"A\x10\x04B")
            expected = b"A\x10\x04B"
        time.sleep(0.3)
        got = bytes.fromhex(probe.ask("input")[6:])
        check(got == expected, f"input {mode}: the callback gets only the printer's bytes ({got!r})")
        probe.ask("close")
        far.close()


def test_status(probe, ini, ports):
    far = FarEnd("raw", answers="ready")
    ports[4] = [f"address = 127.0.0.1:{far.port}", "status = dle-eot", "write timeout = 1500"]
    write_ini(ini, ports)
    try:
        check(opened(probe.ask("open 4 9600")), "dle-eot: open")
        check(wait_for(lambda: "printer ready" in probe.state()[3], 8), "dle-eot ready: asked while idle, ready")
        payloads = [bytes([0x41 + i]) * 3000 for i in range(5)]
        for payload in payloads:
            probe.ask(f"print {payload.hex()}")
        check(wait_for(lambda: far.data() == b"".join(payloads)), "dle-eot: the prints arrive, the requests apart")
        boundaries = {sum(len(p) for p in payloads[:i]) for i in range(len(payloads) + 1)}
        check(all(at in boundaries for at in far.requests), f"dle-eot: requests only between prints ({far.requests})")

        for state in ("paper out", "cover open", "offline"):
            far.answers = "ready"
            probe.ask("waitready 1 5000")
            far.answers = state
            check(probe.ask("waitready 0 5000").startswith("waited 1"), f"dle-eot {state}: not ready")
            check(state in probe.state()[3], f"dle-eot {state}: the handle string says so")
        far.answers = "paper out"
        before = len(far.data())
        probe.ask("print 7061706572")
        time.sleep(2.0)
        ready, timed_out, count, words = probe.state()
        check(len(far.data()) == before and count == 5, "dle-eot paper out: the print waits")
        check(timed_out == 1, f"dle-eot paper out: longer than the write time-out: OutputTimeoutHappened ({words})")
        far.answers = "ready"
        check(wait_for(lambda: far.data()[before:] == b"paper"), "dle-eot ready again: the print goes")
        check(probe.ask("waitready 1 5000").startswith("waited 1"), "dle-eot ready again: ready")

        far.answers = None
        check(wait_for(lambda: "status unknown" in probe.state()[3], 8), "dle-eot no answer: status unknown")
        check(probe.state()[0] == 1, "dle-eot no answer: ready, printing not blocked")
        before = len(far.data())
        probe.ask("print 6e6f")
        check(wait_for(lambda: far.data()[before:] == b"no"), "dle-eot no answer: the print goes")
        probe.ask("close")
    finally:
        far.close()


def slipctl_status(slipctl, wine_run, prefix, env, cfgstore):
    """slipctl.exe status on device 0: its lines."""
    result = subprocess.run([wine_run, prefix, slipctl, "--config", cfgstore, "status"], cwd=os.path.dirname(slipctl),
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    return result.stdout.replace("\r", "")


def test_slips(probe, ini, ports, cfgstore, slipctl=None, wine=None):
    with open(cfgstore, "w") as f:
        f.write("[sp298.dll 0]\nport = NETPORT.DLL 9\n")
    cases = [("rfc2217", FarEnd("rfc2217", modem=DSR | CTS, answers=False), ["protocol = rfc2217"]),
             ("dle-eot", FarEnd("raw", answers="ready"), ["status = dle-eot"])]
    for name, far, lines in cases:
        ports[9] = [f"address = 127.0.0.1:{far.port}"] + lines
        write_ini(ini, ports)
        check(probe.ask("slipopen") == "slipopen 1", f"slip {name}: sp298.dll opens the printer")
        check(probe.ask(f"slip {SAMPLE_SLIP.hex()}").startswith("slip 1"), f"slip {name}: PrintingWithRes")
        check(wait_for(lambda: far.data() == SAMPLE_BYTES), f"slip {name}: the sample slip arrives whole ({far.data().hex()})")
        if name == "rfc2217":
            check(probe.ask("slipstatus") == "status 0 0 0", "slip rfc2217: GetStatus ready")
            times = []
            for _ in range(10):
                far.notify_modem(CTS)
                start = time.monotonic()
                answer = probe.ask("slipwait 1 2000")
                times.append((time.monotonic() - start) * 1000)
                check(answer.startswith("slipwaited 1"), "slip rfc2217: DSR off: GetStatus not ready")
                far.notify_modem(DSR | CTS)
                probe.ask("slipwait 0 2000")
            times.sort()
            trips = []
            for _ in range(10):
                start = time.monotonic()
                probe.ask("slipstatus")
                trips.append((time.monotonic() - start) * 1000)
            trips.sort()
            figures.append(f"DSR off at the server until GetStatus answers not ready: median {times[5]:.2f} ms, "
                           f"a GetStatus command's round trip through the probe {trips[5]:.2f} ms, ratio "
                           f"{times[5] / trips[5]:.1f} (10 rounds each)")
        probe.ask("slipdone")
        if slipctl:
            words = {"rfc2217": "rfc2217: the server's line set to the driver's line speed",
                     "dle-eot": "the printer's own status asked (DLE EOT)"}[name]
            shown = slipctl_status(slipctl, *wine, cfgstore)
            check(f"net port 9 (127.0.0.1:{far.port}): " in shown and words in shown,
                  f"slipctl status {name}: says what the port asks of the printer ({shown.strip()!r})")
        far.close()


def figures_throughput(probe, ini, ports, full):
    raw = FarEnd("raw", answers=False, sink=True)
    framed = FarEnd("rfc2217", answers=False, sink=True)
    status = FarEnd("raw", answers="ready")
    mute = FarEnd("raw", answers=None)
    ports[10] = [f"address = 127.0.0.1:{mute.port}", "status = dle-eot"]
    ports[5] = [f"address = 127.0.0.1:{raw.port}"]
    ports[6] = [f"address = 127.0.0.1:{framed.port}", "protocol = rfc2217"]
    ports[7] = [f"address = 127.0.0.1:{status.port}", "status = dle-eot"]
    write_ini(ini, ports)
    rates = {}
    for index, name, far in ((5, "raw", raw), (6, "rfc2217", framed)):
        probe.ask(f"open {index} 19200")
        total = (16 if full else 4) << 20
        start = time.monotonic()
        for _ in range(total // (256 << 10)):
            probe.ask(f"fill {256 << 10}")
        probe.ask("drain 60000")
        expected = total + (total // 256 if name == "rfc2217" else 0)
        wait_for(lambda: far.wire >= expected, 60)
        rates[name] = total / (time.monotonic() - start) / 1e6
        probe.ask("close")
    figures.append(f"throughput {total >> 20} MiB in prints of 256 KiB: rfc2217 {rates['rfc2217']:.0f} MB/s, raw "
                   f"{rates['raw']:.0f} MB/s, ratio {rates['rfc2217'] / rates['raw']:.2f}")
    # The cost of a status request per print: a print after an idle spell waits for the answers.
    costs = {}
    for index, name, far in ((5, "status = none", raw), (7, "status = dle-eot", status),
                             (10, "a printer that never answers", mute)):
        probe.ask(f"open {index} 19200")
        spent = []
        for _ in range(10 if full else 3):
            time.sleep(1.2)  # an idle spell: the print asks the printer first
            asked = len(far.requests)
            start = time.monotonic()
            probe.ask(f"print {SAMPLE_BYTES.hex()}")
            if far is raw or len(far.requests) > asked:
                spent.append((time.monotonic() - start) * 1000)
        spent.sort()
        costs[name] = spent[len(spent) // 2] if spent else float("nan")
        probe.ask("close")
    figures.append(f"a print after an idle spell (the probe's round trip in both): status = dle-eot "
                   f"{costs['status = dle-eot']:.2f} ms, status = none {costs['status = none']:.2f} ms, ratio "
                   f"{costs['status = dle-eot'] / costs['status = none']:.1f}; to a printer that never answers "
                   f"{costs['a printer that never answers']:.2f} ms, ratio "
                   f"{costs['a printer that never answers'] / costs['status = none']:.1f}")
    for far in (raw, framed, status, mute):
        far.close()


def main():
    full = "--figures" in sys.argv
    arguments = [a for a in sys.argv[1:] if a != "--figures"]
    slipctl = None
    if "--slipctl" in arguments:
        at = arguments.index("--slipctl")
        slipctl = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) != 3:
        print(__doc__)
        return 2
    wine_run, prefix, probe_exe = arguments
    with tempfile.TemporaryDirectory() as folder:
        ini = os.path.join(folder, "netport.ini")
        cfgstore = os.path.join(folder, "cfgstore.ini")
        ports = {0: ["address = 127.0.0.1:1"]}
        write_ini(ini, ports)
        env = dict(os.environ, NETPORT_FILE=ini, CFGSTORE_FILE=cfgstore)
        probe = Probe([wine_run, prefix, probe_exe, "NETPORT.DLL"], env)
        ran_ser2net = False
        try:
            ran_ser2net = test_ser2net(probe, ini, ports, folder)
            test_scripted_server(probe, ini, ports)
            test_status(probe, ini, ports)
            test_input(probe, ini, ports)
            test_slips(probe, ini, ports, cfgstore, slipctl, (wine_run, prefix, env))
            figures_throughput(probe, ini, ports, full)
        except Exception as error:  # a probe that stopped answering
            check(False, f"the run ended early: {error!r}")
        finally:
            probe.close()
    for figure in figures:
        print("figure " + figure)
    if failures:
        print("COMPORT FAILED: " + "; ".join(failures))
        return 1
    print("COMPORT PASSED" + ("" if ran_ser2net else " (without ser2net)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
