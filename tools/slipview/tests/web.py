#!/usr/bin/env python3
"""slipview --web in a real browser: Debian's headless chromium driven through chromedriver
(WebDriver over HTTP, python3's standard library only).  A client prints; the page, loaded
before, shows the new slip, newest first, without a reload.

Usage: web.py SLIPVIEW

Without chromium or chromedriver the test is skipped (exit 77), except in CI (CI=true), where
it fails.
"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

END_OF_FORM = bytes.fromhex("1b46000c1b71")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, check, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    fail("no " + what + " within %d s" % seconds)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(url, body=None, method=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method or ("POST" if body is not None else "GET"),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return json.loads(answer.read() or b"null")


class Browser:
    """One headless chromium session through chromedriver."""

    def __init__(self, chromium, chromedriver, folder):
        self.port = free_port()
        self.log = open(os.path.join(folder, "chromedriver.log"), "wb")
        self.driver = subprocess.Popen([chromedriver, "--port=%d" % self.port], stdout=self.log, stderr=self.log)
        self.base = "http://127.0.0.1:%d" % self.port
        wait_for("chromedriver", self.ready)
        options = {"binary": chromium,
                   "args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                            "--user-data-dir=" + os.path.join(folder, "profile")]}
        answer = call(self.base + "/session",
                      {"capabilities": {"alwaysMatch": {"browserName": "chrome", "goog:chromeOptions": options}}})
        self.session = self.base + "/session/" + answer["value"]["sessionId"]

    def ready(self):
        try:
            return call(self.base + "/status")["value"]["ready"]
        except (urllib.error.URLError, ConnectionError):
            return False

    def open(self, url):
        call(self.session + "/url", {"url": url})

    def run(self, script):
        return call(self.session + "/execute/sync", {"script": script, "args": []})["value"]

    def close(self):
        try:
            call(self.session, method="DELETE")
        finally:
            self.driver.terminate()
            self.driver.wait(timeout=20)
            self.log.close()


SLIPS_ON_PAGE = """
return Array.from(document.querySelectorAll('.slip')).map(s => {
  const img = s.querySelector('img');
  return {id: s.id, title: s.querySelector('h2').textContent, transcript: s.querySelector('pre').textContent,
          drawn: img !== null && img.complete && img.naturalWidth > 0};
});
"""


def main():
    slipview = os.path.abspath(sys.argv[1])
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver")
    if not chromium or not chromedriver:
        if os.environ.get("CI") == "true":
            fail("chromium and chromedriver are needed (Debian packages chromium, chromium-driver)")
        print("skipped: no chromium or chromedriver (Debian packages chromium, chromium-driver)")
        return 77
    folder = tempfile.mkdtemp(prefix="slipview-web-")
    printer = None
    browser = None
    try:
        notes_path = os.path.join(folder, "notes")
        with open(notes_path, "wb") as notes, open(os.path.join(folder, "transcript"), "wb") as out:
            printer = subprocess.Popen([slipview, "--listen", "127.0.0.1:0", "--web", "0", "--out", "slips"],
                                       cwd=folder, stdout=out, stderr=notes)

        def note(pattern):
            with open(notes_path, encoding="utf-8", errors="replace") as f:
                found = re.search(pattern, f.read())
            return found

        listening = wait_for("listening note", lambda: note(r"listening on 127\.0\.0\.1:(\d+)"))
        page = wait_for("web page note", lambda: note(r"web page on (http://127\.0\.0\.1:\d+/)")).group(1)
        port = int(listening.group(1))

        # What the server answers besides the page.
        try:
            urllib.request.urlopen(page + "slip/1.png", timeout=10)
            fail("a slip that is not there answered")
        except urllib.error.HTTPError as e:
            if e.code != 404:
                fail("a slip that is not there: HTTP %d, not 404" % e.code)
        if call(page + "slips?after=0") != []:
            fail("slips before any was printed")

        browser = Browser(chromium, chromedriver, folder)
        browser.open(page)
        wait_for("page script", lambda: "waiting for slips" in browser.run("return document.body.textContent"))
        if browser.run(SLIPS_ON_PAGE):
            fail("slips on the page before any was printed")

        # A client prints: the page, not reloaded, shows the slip.
        with socket.create_connection(("127.0.0.1", port)) as client:
            client.sendall(b"\x1b!\x31WEB TEST\r\nfirst receipt <b>not bold</b>\r\n" + END_OF_FORM)
            slips = wait_for("first slip on the page", lambda: [s for s in browser.run(SLIPS_ON_PAGE) if s["drawn"]])
            first = slips[0]
            if first["id"] != "slip-1" or "connection from 127.0.0.1:" not in first["title"]:
                fail("the first slip is shown as %r" % first)
            if 'text "first receipt <b>not bold</b>"' not in first["transcript"]:
                fail("the first slip's transcript is not on the page as text: %r" % first["transcript"])
            client.sendall(b"second receipt\r\n" + END_OF_FORM)
            slips = wait_for("second slip on the page",
                             lambda: [s for s in browser.run(SLIPS_ON_PAGE) if s["drawn"]][1:] and
                             browser.run(SLIPS_ON_PAGE))
        if [s["id"] for s in slips] != ["slip-2", "slip-1"]:
            fail("the page's slips are %r, expected the newest first" % [s["id"] for s in slips])
        if browser.run("return document.querySelectorAll('b').length") != 0:
            fail("a client's text became HTML on the page")
        print("the page showed both slips as they were printed, newest first")
        return 0
    finally:
        if browser is not None:
            browser.close()
        if printer is not None:
            printer.send_signal(signal.SIGINT)
            if printer.wait(timeout=20) != 0:
                with open(os.path.join(folder, "notes"), encoding="utf-8", errors="replace") as f:
                    print(f.read())
                print("FAIL: slipview did not end cleanly")
                sys.exit(1)
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    sys.exit(main())
