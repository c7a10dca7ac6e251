#!/usr/bin/env python3
"""NETPORT.DLL's status = dle-eot against the virtual printer (slipview --listen), under Wine.

comport_probe.exe opens the printer through NETPORT.DLL alone (two-way, so that the input
callback shows whether any status answer leaks into it), then through sp298.dll; slipview's
state file is written to go through every state in turn: ready, paper out, cover open,
offline, then no answer (slipview stopped with SIGSTOP, then let go on).  Checked in each:
ReadyForOutput, the handle string, GetStatus and slipctl.exe status; a print waits while the
printer cannot print and goes on when it is ready again.  At the end slipview's transcript of
each connection shows the DLE EOT requests only between two prints, never inside one, and the
slips whole (the transcript without the requests and answers is the one slipview makes of the
printed bytes alone).  Prints the figure: a state written to the file until ReadyForOutput,
and GetStatus, answer not ready.

Usage: virtualprinter.py SLIPVIEW SLIPCTL_EXE WINE_RUN PREFIX PROBE_EXE"""
import difflib
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # comport.py is imported from the source tree: no __pycache__ there
from comport import (SAMPLE_BYTES, SAMPLE_SLIP, Probe, check, failures, opened, slipctl_status, wait_for,
                     write_ini)

# The state file's word, the words of NETPORT.DLL's handle string for it.
NOT_READY = [("paper-out", "paper out"), ("cover-open", "cover open"), ("offline", "offline")]
REQUEST = re.compile(r"^([0-9A-F]{6})  \[10 04 0([1-4])\] request: real-time status request$")
ANSWER = re.compile(r"^[0-9A-F]{6}  (answer \[|no answer)")
figures = []
notes = []


class VirtualPrinter:
    """slipview --listen with a state file; transcript and notes in folder."""

    def __init__(self, slipview, folder):
        self.folder = folder
        self.state_file = os.path.join(folder, "state")
        self.set_state("ready")
        self.transcript_path = os.path.join(folder, "transcript")
        self.notes_path = os.path.join(folder, "notes")
        self.out = open(self.transcript_path, "wb")
        self.err = open(self.notes_path, "wb")
        self.process = subprocess.Popen([slipview, "--listen", "127.0.0.1:0", "--state-file", self.state_file],
                                        stdout=self.out, stderr=self.err)
        self.port = None
        wait_for(lambda: self.listening() is not None, 10)
        self.port = self.listening()

    def listening(self):
        with open(self.notes_path, encoding="utf-8", errors="replace") as f:
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", f.read())
        return int(found.group(1)) if found else None

    def set_state(self, word):
        with open(self.state_file + ".new", "w") as f:
            f.write(word + "\n")
        os.replace(self.state_file + ".new", self.state_file)
        return time.monotonic()

    def connections(self):
        """The transcript's lines of each connection, by its number."""
        with open(self.transcript_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines, current = {}, None
        for line in text.splitlines():
            mark = re.match(r"^# connection from \S+ \(#(\d+)\) (begins|continues)", line)
            if mark:
                current = int(mark.group(1))
                lines.setdefault(current, [])
            elif not line.startswith("# ") and current is not None:
                lines[current].append(line)
        return lines

    def stop(self):
        self.process.send_signal(signal.SIGCONT)
        self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.out.close()
        self.err.close()


def slipview_transcript(slipview, folder, data):
    """slipview's transcript of data alone, without the offsets."""
    path = os.path.join(folder, "printed.bin")
    with open(path, "wb") as f:
        f.write(data)
    text = subprocess.run([slipview, path], stdout=subprocess.PIPE, check=True, text=True).stdout
    return [line[8:] for line in text.splitlines()]


def check_transcript(slipview, folder, name, lines, prints):
    """The requests of one connection only between prints, the prints whole."""
    boundaries = {sum(len(p) for p in prints[:i]) for i in range(len(prints) + 1)}
    requests, inside, rest = 0, [], []
    for line in lines:
        request = REQUEST.match(line)
        if request:
            # Where the request came in the printed bytes: its offset less the requests before.
            at = int(request.group(1), 16) - 3 * requests
            requests += 1
            if request.group(2) == "1" and at not in boundaries:
                inside.append(at)
        elif not ANSWER.match(line):
            rest.append(line[8:])
    check(requests >= 8 and requests % 4 == 0, f"{name}: slipview was asked DLE EOT 1 to 4 ({requests} requests)")
    check(not inside, f"{name}: the requests only between prints (inside a print at {inside})")
    expected = slipview_transcript(slipview, folder, b"".join(prints))
    check(rest == expected, f"{name}: the transcript without the requests is that of the prints alone "
                            f"({len(rest)} lines, {len(expected)} expected)")
    if rest != expected:
        for line in difflib.unified_diff(expected, rest, "prints alone", "slipview's transcript", lineterm=""):
            print("       " + line)


def not_ready_states(probe, printer, name, prints):
    """Every state that stops printing in turn, then ready again; a print waits in each."""
    for word, words in NOT_READY:
        start = printer.set_state(word)
        answer = probe.ask("waitready 0 8000")
        spent = (time.monotonic() - start) * 1000
        check(answer.startswith("waited 1"), f"{name} {word}: ReadyForOutput answers 0 ({answer})")
        figures.append((word, spent))
        state = probe.state()
        check(words in state[3], f"{name} {word}: the handle string says {words!r} ({state[3]})")
        payload = f"[{word}]\r\n".encode()  # a line of its own: a text run ends with it
        probe.ask(f"print {payload.hex()}")
        prints.append(payload)
        time.sleep(1.0)
        pending = probe.state()[2]
        arrived = any(payload.decode() in line for line in printer.connections().get(1, []))
        check(pending == len(payload) and not arrived, f"{name} {word}: the print waits ({pending} bytes pending)")
        if word == "paper-out":
            time.sleep(1.0)
            check(probe.state()[1] == 1, f"{name} {word}: waiting past the write time-out: OutputTimeoutHappened")
        printer.set_state("ready")
        check(probe.ask("drain 8000").startswith("drained 1"), f"{name} {word}: ready again: the print goes")
        check(probe.ask("waitready 1 8000").startswith("waited 1"), f"{name} {word}: ready again: ReadyForOutput")


def test_port_driver(probe, printer, ini, ports, slipview, folder):
    ports[1] = [f"address = 127.0.0.1:{printer.port}", "status = dle-eot", "write timeout = 1500"]
    write_ini(ini, ports)
    name = "NETPORT.DLL"
    prints = []
    check(opened(probe.ask("open2 1 9600")), f"{name}: opens the virtual printer two-way")
    check(wait_for(lambda: "printer ready" in probe.state()[3], 8), f"{name} ready: the handle string says so")
    check(probe.state()[0] == 1, f"{name} ready: ReadyForOutput")
    for i in range(3):
        prints.append(SAMPLE_BYTES)
        probe.ask(f"print {SAMPLE_BYTES.hex()}")
        time.sleep(1.2)  # an idle spell: the next print asks the printer first
    not_ready_states(probe, printer, name, prints)

    # Paper near its end: said, and printing goes on.
    printer.set_state("paper-near-end")
    check(wait_for(lambda: "paper near its end" in probe.state()[3], 8), f"{name} paper-near-end: the handle string says so")
    check(probe.state()[0] == 1, f"{name} paper-near-end: ReadyForOutput")
    printer.set_state("ready")
    check(wait_for(lambda: "printer ready" in probe.state()[3], 8), f"{name} ready again: the handle string says so")

    # No answer: slipview stopped (its socket still takes bytes in); status unknown does not block.
    printer.process.send_signal(signal.SIGSTOP)
    check(wait_for(lambda: "status unknown" in probe.state()[3], 8), f"{name} no answer: status unknown")
    check(probe.state()[0] == 1, f"{name} no answer: ReadyForOutput, printing not blocked")
    prints.append(SAMPLE_BYTES)
    probe.ask(f"print {SAMPLE_BYTES.hex()}")
    check(probe.ask("drain 5000").startswith("drained 1"), f"{name} no answer: the print goes")
    time.sleep(4)  # a request more while nobody answers
    printer.process.send_signal(signal.SIGCONT)
    check(wait_for(lambda: "printer ready" in probe.state()[3], 8), f"{name} answering again: ready")
    time.sleep(0.5)
    got = probe.ask("input")[6:]
    check(got == "", f"{name}: nothing of the answers reaches the input callback ({got})")
    probe.ask("close")
    return prints


def test_driver(probe, printer, ini, ports, cfgstore, slipctl, wine):
    ports[2] = [f"address = 127.0.0.1:{printer.port}", "status = dle-eot", "write timeout = 1500"]
    write_ini(ini, ports)
    with open(cfgstore, "w") as f:
        f.write("[sp298.dll 0]\nport = NETPORT.DLL 2\n")
    name = "sp298.dll"
    check(probe.ask("slipopen") == "slipopen 1", f"{name}: opens the virtual printer")
    check(probe.ask("slipwait 0 8000").startswith("slipwaited 1"), f"{name} ready: GetStatus ready")
    check(probe.ask(f"slip {SAMPLE_SLIP.hex()}").startswith("slip 1"), f"{name} ready: the slip prints")
    shown = slipctl_status(slipctl, *wine, cfgstore)
    check("the printer's own status asked (DLE EOT)" in shown, f"slipctl status ready: the mode in words ({shown!r})")
    for word, words in NOT_READY:
        start = printer.set_state(word)
        answer = probe.ask("slipwait 1 8000")
        spent = (time.monotonic() - start) * 1000
        check(answer.startswith("slipwaited 1"), f"{name} {word}: GetStatus not ready ({answer})")
        figures.append(("GetStatus " + word, spent))
        # slipctl.exe opens a connection of its own and asks GetStatus at once: the open has
        # waited for the printer's first answers, so the status says it cannot print.
        shown = slipctl_status(slipctl, *wine, cfgstore)
        check("the printer's own status asked (DLE EOT)" in shown, f"slipctl status {word}: the mode in words")
        first = shown.splitlines()[0] if shown else "(nothing)"
        check(not first.startswith("ready"), f"slipctl status {word}: not ready right after its open ({first!r})")
        notes.append(f"slipctl status {word}: {first}")
        printer.set_state("ready")
        check(probe.ask("slipwait 0 8000").startswith("slipwaited 1"), f"{name} {word}: ready again: GetStatus ready")
    check(probe.ask(f"slip {SAMPLE_SLIP.hex()}").startswith("slip 1"), f"{name} ready again: the slip prints")
    printer.process.send_signal(signal.SIGSTOP)
    time.sleep(4)
    check(probe.ask("slipstatus").startswith("status 0"), f"{name} no answer: GetStatus ready (status unknown)")
    printer.process.send_signal(signal.SIGCONT)
    probe.ask("slipdone")
    return [SAMPLE_BYTES, SAMPLE_BYTES]


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    slipview, slipctl, wine_run, prefix, probe_exe = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        ini = os.path.join(folder, "netport.ini")
        cfgstore = os.path.join(folder, "cfgstore.ini")
        ports = {0: ["address = 127.0.0.1:1"]}
        write_ini(ini, ports)
        env = dict(os.environ, NETPORT_FILE=ini, CFGSTORE_FILE=cfgstore)
        printer = VirtualPrinter(slipview, folder)
        probe = Probe([wine_run, prefix, probe_exe, "NETPORT.DLL"], env)
        transcripts = {}
        try:
            transcripts[1] = ("NETPORT.DLL", test_port_driver(probe, printer, ini, ports, slipview, folder))
            transcripts[2] = ("sp298.dll", test_driver(probe, printer, ini, ports, cfgstore, slipctl,
                                                       (wine_run, prefix, env)))
        except Exception as error:  # a probe that stopped answering
            check(False, f"the run ended early: {error!r}")
        finally:
            probe.close()
            printer.stop()
        connections = printer.connections()
        for number, (name, prints) in transcripts.items():
            check_transcript(slipview, folder, f"{name} transcript", connections.get(number, []), prints)
    for note in notes:
        print("note " + note)
    for what, spent in figures:
        print(f"figure {what} written to the state file until not ready: {spent:.0f} ms")
    if failures:
        print("VIRTUAL PRINTER FAILED: " + "; ".join(failures))
        return 1
    print("VIRTUAL PRINTER PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
