#!/usr/bin/env python3
"""The send buffer's cost: bytes per second from NETPORT.DLL to a printer in a network namespace
made here (a veth pair; the loopback interface keeps its larger buffer), beside plain Winsock
send loops with the old and the new send buffer.  Needs root and a build.  Usage (from the
work tree): sudo python3 hostenv/ports/net/bench/sendbuffer.py [MEGABYTES [OTHER.dll]]
OTHER.dll (NETPORT.DLL of another build, renamed) is measured instead of netportwidebuf.dll."""
import os
import subprocess
import sys
import tempfile

root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(root, "hostenv", "ports", "net", "tests"))
from deadprinter import Namespace  # noqa: E402

SINK = r"""
import socket, sys
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((sys.argv[1], 9100))
listener.listen(4)
listener.settimeout(300)
print("listening", flush=True)
for _ in range(13):
    connection, _ = listener.accept()
    connection.settimeout(120)
    while connection.recv(1 << 20):
        pass
    connection.close()
"""


def main():
    megabytes = sys.argv[1] if len(sys.argv) > 1 else "32"
    build = os.path.join(root, "build", "win32")
    prefix = os.path.join(build, "wineprefix")
    program = os.path.join(build, "tests", "netport_sendbuffer_figures.exe")
    other = os.path.join(build, "tests", "netportwidebuf.dll")
    if len(sys.argv) > 2:
        other = os.path.abspath(sys.argv[2])
    wide = "Z:" + other.replace("/", "\\")
    with tempfile.TemporaryDirectory() as folder, Namespace() as ns:
        with open(os.path.join(folder, "netport.ini"), "w") as ini:
            ini.write(f"[port 0]\naddress = {ns.printer}:9100\n")
        sink = subprocess.Popen(["ip", "netns", "exec", ns.name, sys.executable, "-c", SINK, ns.printer],
                                stdout=subprocess.PIPE, text=True)
        try:
            sink.stdout.readline()
            env = dict(os.environ, NETPORT_FILE=os.path.join(folder, "netport.ini"))
            return subprocess.run([os.path.join(root, "tools", "wine-run.sh"), prefix, program, ns.printer, "9100",
                                   megabytes, wide], env=env, cwd=os.path.join(build, "bin"), timeout=600).returncode
        finally:
            sink.kill()
            sink.wait(timeout=30)


if __name__ == "__main__":
    sys.exit(main())
