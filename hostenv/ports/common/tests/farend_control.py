"""What the port drivers' far ends (serial/tests/farend.py, net/tests/farend.py) share.

Each far end runs the test program and serves it on a loopback control socket, one command a
line; this module holds that control socket, the run of the test program, the reads that both
far ends answer (READ and DRAIN) and the parsing of the command line's program part.
"""

import os
import select
import socket
import subprocess
import sys
import threading
import time


def read_until(readable, receive, count, ms, marker=None):
    """Reads up to count bytes, or until marker has come, for at most ms.

    readable() is the object to select on (None once it is gone); receive(n) reads up to n bytes
    and raises OSError or answers b"" when the far end is closed.
    """
    data = bytearray()
    deadline = time.monotonic() + ms / 1000.0
    while readable() is not None:
        if marker is None and len(data) >= count:
            break
        if marker is not None and marker in data[-(len(marker) + 65536):]:
            break
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([readable()], [], [], left)
        if not ready:
            continue
        try:
            chunk = receive(65536 if marker is not None else count - len(data))
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return bytes(data)


def read_answer(read, args):
    """READ <n> <ms> -> DATA <hex>, with read(count, ms, marker) as read_until."""
    return "DATA " + read(int(args[0]), int(args[1]), None).hex()


def drain_answer(read, args):
    """DRAIN <hex> <ms> -> DRAINED <count> <found>: the bytes up to and with the marker."""
    marker = bytes.fromhex(args[0])
    data = read(0, int(args[1]), marker)
    found = marker in data
    count = data.index(marker) + len(marker) if found else len(data)
    return "DRAINED %d %d" % (count, 1 if found else 0)


def serve(listener, answer, stop, after_connection=None):
    """Answers each line of each control connection with answer(line) until stop is set."""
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
                stream.write(answer(line.strip()) + "\n")
                stream.flush()
        if after_connection is not None:
            after_connection()


def program_of(parser, options):
    """The test program's command from the arguments after --."""
    program = options.program[1:] if options.program[:1] == ["--"] else options.program
    if not program:
        parser.error("no test program given")
    return program


def run_serving(program, answer, environment, timeout, after_connection=None):
    """Serves answer on a fresh loopback control socket while the test program runs.

    environment(port) gives the variables that tell the program the control socket's port.
    Answers the program's exit status; 1 when it is still running after timeout seconds (it is
    ended then, with its process group).
    """
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    stop = threading.Event()
    try:
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        server = threading.Thread(target=serve, args=(listener, answer, stop, after_connection), daemon=True)
        server.start()
        env = dict(os.environ, **environment(listener.getsockname()[1]))
        child = subprocess.Popen(program, env=env, stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            return child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            print("farend: test program still running after %.0f s, ended" % timeout, file=sys.stderr)
            os.killpg(child.pid, 9)
            child.wait()
            return 1
    finally:
        stop.set()
        listener.close()
