#!/usr/bin/env python3
"""The live page of `jobclient --demo --live` in headless Chromium, driven through its DevTools
protocol over a pipe: the page shows the home screen, its tab buttons are the tab bar's own, a
click on the "我" tab opens the sign-in screen, typed text reaches its fields and signs in, a
drag turns the education editor's year wheel; a request from another loopback address, without
the token or naming another host is refused. Screenshots of the page are left in the work folder.

usage: live-page.py JOBCLIENT CHROMIUM WORK_DIR
"""

import fcntl
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

# Every wait below ends as soon as what it waits for holds; the bound only stops a broken run.
LIMIT_SECONDS = 60


class Program:
    """jobclient with its standard input, and its output and errors as one stream, read on a
    thread of its own so that what a command printed comes before the failure that follows it."""

    END = "〇end〇"

    def __init__(self, jobclient, work):
        self.process = subprocess.Popen(
            [jobclient, "--demo", "--no-launch-hold", "--fresh", "--home", os.path.join(work, "home"),
             "--screen", "320x568", "--live", "0"],
            cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def line(self):
        line = self.lines.get(timeout=LIMIT_SECONDS)
        self.seen.append(line)
        return line

    def send(self, *commands):
        for command in commands:
            self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def texts(self):
        """The screen's texts: `texts`, then an expectation no screen meets, whose failure ends them."""
        self.send("texts", "expect " + self.END)
        shown = []
        while True:
            line = self.line()
            if self.END in line:
                return shown
            shown.append(line)

    def wait_for_text(self, text):
        deadline = time.monotonic() + LIMIT_SECONDS
        while time.monotonic() < deadline:
            self.send("wait idle")
            if any(text in shown for shown in self.texts()):
                return
        raise AssertionError(f"the screen never showed {text!r}; last lines: {self.seen[-8:]}")

class Browser:
    """Headless Chromium, spoken to through --remote-debugging-pipe (fd 3 in, fd 4 out)."""

    def __init__(self, chromium, profile):
        to_browser, self._to_browser = os.pipe()
        self._from_browser, from_browser = os.pipe()

        # The browser reads the protocol on fd 3 and writes on fd 4: the pipe's ends are put there
        # by the spawn itself, with no shell between (a shell may refuse descriptors of 10 and up).
        # Lifted above 4 first, so that putting one end in place cannot overwrite the other.
        high_in = fcntl.fcntl(to_browser, fcntl.F_DUPFD_CLOEXEC, 10)
        high_out = fcntl.fcntl(from_browser, fcntl.F_DUPFD_CLOEXEC, 10)
        for end in (to_browser, from_browser):
            os.close(end)
        arguments = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile, "--remote-debugging-pipe", "--window-size=800,700", "about:blank"]
        self.pid = os.posix_spawnp(chromium, arguments, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, high_in, 3), (os.POSIX_SPAWN_DUP2, high_out, 4),
            (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        os.close(high_in)
        os.close(high_out)
        self._buffer = b""
        self._next = 0
        self.session = None

    def stop(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)

    def call(self, method, **params):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self._buffer:
                chunk = os.read(self._from_browser, 1 << 16)
                if not chunk:
                    raise AssertionError("the browser closed its pipe")
                self._buffer += chunk
            raw, self._buffer = self._buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise AssertionError(f"{method}: {reply['error']}")
                return reply["result"]

    def open(self, url):
        target = self.call("Target.createTarget", url=url)["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def wait_for(self, expression, what):
        deadline = time.monotonic() + LIMIT_SECONDS
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise AssertionError("the page never showed " + what)

    def screen_point(self, x, y):
        box = self.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                            " return [r.left, r.top, r.width / 320]; })()")
        return box[0] + x * box[2], box[1] + y * box[2]

    def mouse(self, kind, x, y):
        page_x, page_y = self.screen_point(x, y)
        self.call("Input.dispatchMouseEvent", type=kind, x=page_x, y=page_y, button="left",
                  buttons=0 if kind == "mouseReleased" else 1, clickCount=1)

    def click(self, x, y):
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def drag(self, x, y, to_x, to_y, steps=12):
        self.mouse("mousePressed", x, y)
        for step in range(1, steps + 1):
            self.mouse("mouseMoved", x + (to_x - x) * step / steps, y + (to_y - y) * step / steps)
        self.mouse("mouseReleased", to_x, to_y)

    def type(self, text):
        self.call("Input.insertText", text=text)

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def frame_shown(self):
        return int(self.evaluate("Number(document.body.dataset.shown || 0)"))

    def wait_for_new_frame(self, after):
        self.wait_for(f"Number(document.body.dataset.shown || 0) > {after}", "a new frame")


def status_of(port, path, host=None, source="127.0.0.1"):
    """The status line's code of a plain GET from `source`, naming `host`."""
    with socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(source, 0)) as connection:
        connection.sendall(f"GET {path} HTTP/1.1\r\nHost: {host or f'127.0.0.1:{port}'}\r\nConnection: close\r\n\r\n"
                           .encode())
        reply = b""
        while b"\r\n" not in reply:
            chunk = connection.recv(4096)
            if not chunk:
                break
            reply += chunk
    return int(reply.split(b" ")[1])


def main():
    jobclient, chromium, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    program = Program(jobclient, work)
    profile = tempfile.mkdtemp(prefix="live-page-profile-")
    browser = None
    try:
        first = program.line()
        assert first.startswith("live: http://127.0.0.1:"), first
        address = first[len("live: "):]
        parsed = urllib.parse.urlparse(address)
        port = parsed.port
        token = urllib.parse.parse_qs(parsed.query)["token"][0]

        # Only this run's page, from this machine's own address, naming this server.
        assert status_of(port, "/?token=" + token) == 200
        assert status_of(port, "/") == 403
        assert status_of(port, "/?token=wrong") == 403
        assert status_of(port, "/frame.png?token=" + token, host="attacker.example") == 403
        assert status_of(port, "/?token=" + token, source="127.0.0.2") == 403

        # The first-run guide, closed from the terminal beside the page.
        program.send("wait idle", "swipe left", "swipe left", "tap 160,300", "wait idle")
        program.wait_for_text("宣讲会")

        browser = Browser(chromium, profile)
        browser.open(address)
        browser.wait_for("Number(document.body.dataset.shown || 0) > 0", "a frame")
        browser.wait_for("document.getElementById('screen').naturalWidth === 640", "the whole screen")
        browser.screenshot(os.path.join(work, "live-home.png"))

        # The tab buttons are the tab bar's own, by name; "发现" opens that tab, the first one returns.
        tab_button = "[...document.querySelectorAll('#tabs button')]"
        browser.wait_for(f"{tab_button}.map(b => b.textContent).join() === 'Corvana,求职指导,发现,我'",
                         "the tab bar's tabs as buttons")
        for name, text in (("发现", "精彩活动，就在这里"), ("Corvana", "宣讲会")):
            browser.evaluate(f"{tab_button}.find(b => b.textContent === '{name}').click()")
            program.wait_for_text(text)

        # "我", the fourth of four tabs (80 points each, 49 high), opens the sign-in screen.
        shown = browser.frame_shown()
        browser.click(280, 543)
        program.wait_for_text("忘记密码?")
        browser.wait_for_new_frame(shown)
        browser.screenshot(os.path.join(work, "live-sign-in.png"))

        # The account's fields (300 × 40 at 10,90 and 10,140) take the keyboard's text where a
        # click put it; then a click on "登录" (300 × 40 at 10,225).
        for x, y, text in ((160, 110, "13800138000"), (160, 160, "demo2015")):
            browser.click(x, y)
            program.send("wait idle")
            browser.type(text)
        program.wait_for_text("13800138000")
        browser.click(160, 245)
        program.wait_for_text("我的简历")
        browser.screenshot(os.path.join(work, "live-signed-in.png"))

        # The education editor of the stored entry; its start year turned by a drag.
        program.send("tab 0", "wait idle", "tap 简历", "wait idle", "wait idle", "link 编辑简历", "wait idle", "wait idle",
                     "tap #1", "wait idle", "tap 北京理工大学", "wait idle", "tap 入学年份", "wait idle", "tap 入学时间",
                     "wait idle")
        program.wait_for_text("确定")
        shown = browser.frame_shown()
        # From 2023 to 2025: two rows of 36 points up, on the year wheel (the left third of the
        # panel that slid up to 320).
        browser.drag(50, 440, 52, 440 - 2 * 36)
        program.wait_for_text("2025-01-01")
        browser.wait_for_new_frame(shown)
        browser.screenshot(os.path.join(work, "live-year-wheel.png"))
        program.send("tap 确定", "wait idle", "tap 保存", "wait idle")
        program.wait_for_text("2025-2027")
        program.send("tap 保存", "wait idle", "wait idle")
        program.wait_for_text("添加成功!")
        shown = browser.frame_shown()
        program.send("alert 确定", "wait idle")
        program.wait_for_text("2025-09-01-2027")
        browser.wait_for_new_frame(shown)
        browser.screenshot(os.path.join(work, "live-saved.png"))
    finally:
        if browser:
            browser.stop()
        program.send("quit")
        program.process.stdin.close()
        program.process.wait(timeout=LIMIT_SECONDS)
        shutil.rmtree(profile, ignore_errors=True)
    # 1: the expectations that marked the end of each `texts` failed, as they were meant to.
    assert program.process.returncode == 1, (program.process.returncode, program.seen[-10:])
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
