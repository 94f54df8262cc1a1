#!/usr/bin/python3
"""A first visit where one file of the start goes wrong on the way, in WebKitGTK, as
PageStartFaultTest.mjs has it in chromium and firefox: each of the program's WebAssembly, its
script, the page's script and its stylesheet never answered, stalled after its headers and half
its body, empty, or cut short, from a real server that does it. Each time the page says, in
Chinese and within the start's bound and room for a slow machine, that Lintuvo cannot start and
what to do, with no engine text on the page and the detail on the console.

A small GTK program, run on a display of its own (scripts/with-xvfb), with WebKitTest.py's page.

Usage: WebKitStartFaultTest.py SITE_FOLDER
"""

import functools
import http.server
import json
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import WebKitTest  # noqa: E402  (a scratch home first, then WebKitGTK)
from WebKitTest import Failed, Handler, Page, WebKit2, check  # noqa: E402

# The page's own bound, and room for a machine several times slower running cases side by side.
STALL = 10
SLACK = 30
FILES = ["lintuvo.wasm", "lintuvo.js", "page.js", "place.js", "lintuvo.css"]
FAULTS = ["no answer", "headers and half its body, then nothing", "empty", "cut short"]
# Pages open at once: each has its own web and network processes.
AT_ONCE = 8

RECORD_CONSOLE = """
globalThis.lintuvoConsoleLines = [];
for (const type of ['log', 'warn', 'error']) {
  const original = console[type].bind(console);
  console[type] = (...args) => {
    globalThis.lintuvoConsoleLines.push(args.map(String).join(' '));
    original(...args);
  };
}
"""

# The message that Lintuvo cannot start, once one is in sight, and all the text the page shows.
SHOWN = """(() => {
  const visible = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility === 'visible';
  };
  const alert = [...document.querySelectorAll('[role=alert]')].find(visible);
  if (!alert) return null;
  const form = document.querySelector('.lintuvo-form');
  return {message: alert.textContent, window: !!form && visible(form),
    text: document.body.innerText, console: globalThis.lintuvoConsoleLines};
})()"""


def faulty_handler(faulty, fault, released):
    """A handler of the site that does `fault` to the file `faulty`; held answers wait for
    `released`."""

    class FaultyHandler(Handler):
        def do_GET(self):
            name = self.path.split("?")[0].lstrip("/")
            if name != faulty:
                return super().do_GET()
            if fault == "no answer":
                released.wait()
                return
            with open(os.path.join(self.directory, name), "rb") as f:
                body = f.read()
            length = len(body)
            if fault == "empty":
                body = b""
            elif fault == "cut short":
                body = body[:len(body) // 2]
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(name))
            self.send_header("Content-Length", str(length if fault.startswith("headers") else
                                                   len(body)))
            self.end_headers()
            if fault.startswith("headers"):
                self.wfile.write(body[:length // 2])
                self.wfile.flush()
                released.wait()
                return
            self.wfile.write(body)

    return FaultyHandler


class Case:
    def __init__(self, site, file, fault):
        self.what = f"{file} {fault}"
        self.file = file
        self.released = threading.Event()
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(
                faulty_handler(file, fault, self.released), directory=site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.page = Page()
        self.page.view.get_user_content_manager().add_script(WebKit2.UserScript.new(
            RECORD_CONSOLE, WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, None, None))
        self.started = time.monotonic()
        self.page.view.load_uri(self.url)
        self.seen = None

    def poll(self):
        if self.seen is None:
            self.seen = self.page.evaluate(SHOWN)
            self.seconds = time.monotonic() - self.started
        return self.seen is not None

    def judge(self):
        what, seen = self.what, self.seen
        if seen is None:
            raise Failed(f"FAILED: {what}: no message within {STALL + SLACK} s")
        check(self.seconds < STALL + SLACK, f"{what}: the message shows after {self.seconds:.1f} s")
        message = seen["message"]
        check(message.startswith("Lintuvo 無法啟動：") and
              not re.search("[A-Za-z0-9]", message[len("Lintuvo"):]) and
              "網路" in message and "重新載入" in message,
              f"{what}: in Chinese, to check the connection and reload ({message})")
        check(not re.search("[A-Za-z]", seen["text"].replace("Lintuvo", "")),
              f"{what}: no other text on the page ({json.dumps(seen['text'], ensure_ascii=False)})")
        check(not seen["window"], f"{what}: no window")
        if self.file == "page.js":
            # No script of the page runs to say it: the stylesheet shows the page's own message.
            check(seen["console"] == [], f"{what}: nothing of the page ran")
        elif self.file == "place.js" and seen["console"] == []:
            # WebKit may hold page.js back while the page's deferred script has not come: then
            # nothing of the page ran, and the stylesheet's message is the one shown.
            pass
        else:
            named = self.url + self.file
            check(any(named in line for line in seen["console"]),
                  f"{what}: the console names the file ({' | '.join(seen['console'])})")

    def close(self):
        self.page.window.destroy()
        self.released.set()
        self.server.shutdown()
        self.server.server_close()


def main():
    site = sys.argv[1]
    rows = [(file, fault) for file in FILES for fault in FAULTS]
    failures = []
    for first in range(0, len(rows), AT_ONCE):
        cases = [Case(site, file, fault) for file, fault in rows[first:first + AT_ONCE]]
        try:
            end = time.monotonic() + STALL + SLACK + 5
            while not all([case.poll() for case in cases]) and time.monotonic() < end:
                Page.pump(0.2)
            for case in cases:
                try:
                    case.judge()
                except Failed as e:
                    failures.append(str(e))
        finally:
            for case in cases:
                case.close()
    for failure in failures:
        print(failure, file=sys.stderr, flush=True)
    if failures:
        return 1
    print(f"ok: every fault of the start is said ({len(rows)} cases)\npassed", flush=True)
    return 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        WebKitTest.scratch.cleanup()
    sys.exit(status)
