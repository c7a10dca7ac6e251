#!/usr/bin/env python3
"""The printer of the reopen host: a listener on 127.0.0.1 that takes every connection and
reads it to its end, for a host that must not use sockets itself.

Runs the host program with the listener's port in REOPEN_PRINTER_PORT; exit status: the
program's, or 1 when fewer connections came than CONNECTIONS.
"""

import argparse
import socket
import subprocess
import sys
import threading


def serve(listener, counts):
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        counts["connections"] += 1
        threading.Thread(target=drain, args=(connection, counts), daemon=True).start()


def drain(connection, counts):
    with connection:
        while True:
            data = connection.recv(65536)
            if not data:
                return
            counts["bytes"] += len(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--connections", type=int, default=0)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    counts = {"connections": 0, "bytes": 0}
    threading.Thread(target=serve, args=(listener, counts), daemon=True).start()
    env = dict(__import__("os").environ, REOPEN_PRINTER_PORT=str(listener.getsockname()[1]))
    status = subprocess.call(command, env=env)
    listener.close()
    print("far end: %d connections, %d bytes" % (counts["connections"], counts["bytes"]))
    if status == 0 and counts["connections"] < args.connections:
        print("far end: fewer connections than %d" % args.connections)
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
