#!/usr/bin/env python3
"""Counts the wineserver requests of the program Wine was started with, in Wine's request trace
(WINEDEBUG=+server, on standard input): the threads of the first process (the one started from
Linux; Wine's own services come after it), the threads it made in itself included.  Prints the
count, and with --names the count of each request on standard error.
Usage: countrequests.py [--names]"""
import collections
import re
import sys

REQUEST = re.compile(r"^([0-9a-f]{4}): ([a-z_]+)\( (.*)$")
REPLY = re.compile(r"^([0-9a-f]{4}): ([a-z_]+)\(\) = \w+ (.*)$")


def main():
    names = "--names" in sys.argv[1:]
    ours = set()  # thread ids of the program's process
    making = set()  # threads of ours whose new_thread request makes a thread of ours
    counts = collections.Counter()
    for line in sys.stdin:
        reply = REPLY.match(line)
        if reply:
            thread, name, rest = reply.groups()
            if name == "init_first_thread" and not ours:
                ours.add(thread)
            elif name == "new_thread" and thread in making:
                making.discard(thread)
                made = re.search(r"tid=([0-9a-f]{4})", rest)
                if made:
                    ours.add(made.group(1))
            continue
        request = REQUEST.match(line)
        if request and request.group(1) in ours:
            thread, name, rest = request.groups()
            counts[name] += 1
            if name == "new_thread" and rest.startswith("process=ffffffff"):
                making.add(thread)
    print(sum(counts.values()))
    if names:
        for name, count in counts.most_common():
            print("%8d %s" % (count, name), file=sys.stderr)


if __name__ == "__main__":
    main()
