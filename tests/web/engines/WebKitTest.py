#!/usr/bin/python3
"""The site as the web build makes it, in WebKitGTK (Debian's gir1.2-webkit2-4.1).

A small GTK program, run on a display of its own (scripts/with-xvfb): it serves the site folder on
127.0.0.1, loads it in a WebKitWebView, clicks 正數 with pointer events given to the view as the
display would give them, waits for the count, then types a start number into its box, presses
Enter and sees counting land on it. Waits are generous; no time is asserted.

Usage: WebKitTest.py SITE_FOLDER
"""

import functools
import http.server
import json
import os
import sys
import tempfile
import threading
import time

# A scratch home: WebKit and GLib keep caches, settings and sockets there.
scratch = tempfile.TemporaryDirectory(prefix="lintuvo-webkit-")
for variable, folder in [("HOME", "home"), ("XDG_RUNTIME_DIR", "run"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_DATA_HOME", "data")]:
    os.environ[variable] = os.path.join(scratch.name, folder)
    os.makedirs(os.environ[variable], mode=0o700)
os.environ["GSETTINGS_BACKEND"] = "memory"
os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

WIDTH, HEIGHT = 792, 550


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed("FAILED: " + what)
    print("ok: " + what, flush=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".woff2": "font/woff2"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


class Page:
    """A WebKitWebView in a window, driven synchronously by running the main loop meanwhile."""

    def __init__(self):
        self.window = Gtk.Window()
        self.window.set_default_size(WIDTH, HEIGHT)
        # Errors of the page, from its first script on.
        content = WebKit2.UserContentManager()
        content.add_script(WebKit2.UserScript.new(
            "globalThis.lintuvoErrors = [];"
            " addEventListener('error', (e) => lintuvoErrors.push(String(e.message)));"
            " addEventListener('unhandledrejection', (e) => lintuvoErrors.push(String(e.reason)));",
            WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, None, None))
        self.view = WebKit2.WebView(web_context=WebKit2.WebContext.new_ephemeral(),
                                    user_content_manager=content)
        self.window.add(self.view)
        self.window.show_all()
        self.console = []
        self.view.get_settings().set_enable_write_console_messages_to_stdout(True)
        self.failed_load = None
        self.view.connect("load-failed", self.on_load_failed)

    def on_load_failed(self, view, event, uri, error):
        self.failed_load = f"{uri}: {error.message}"
        return False

    @staticmethod
    def pump(seconds):
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            if not context.iteration(False):
                time.sleep(0.01)

    def evaluate(self, script):
        """The JSON value of `script`, an expression."""
        box = {}

        def done(view, result):
            try:
                box["value"] = view.evaluate_javascript_finish(result).to_string()
            except GLib.Error as e:
                box["error"] = e.message

        self.view.evaluate_javascript(f"JSON.stringify({script})", -1, None, None, None, done)
        end = time.monotonic() + 60
        while "value" not in box and "error" not in box:
            if time.monotonic() > end:
                raise Failed("FAILED: no answer from the page to " + script)
            GLib.MainContext.default().iteration(True)
        if "error" in box:
            raise Failed(f"FAILED: {script}: {box['error']}")
        return json.loads(box["value"]) if box["value"] != "undefined" else None

    def wait_for(self, script, what, seconds=60):
        end = time.monotonic() + seconds
        while True:
            value = self.evaluate(script)
            if value:
                return value
            if self.failed_load:
                raise Failed("FAILED: the page did not load: " + self.failed_load)
            if time.monotonic() > end:
                raise Failed("FAILED: timed out waiting for " + what)
            self.pump(0.1)

    def pointer(self):
        return Gdk.Display.get_default().get_default_seat().get_pointer()

    def keyboard(self):
        return Gdk.Display.get_default().get_default_seat().get_keyboard()

    def click_at(self, x, y):
        window = self.view.get_window()
        for kind in (Gdk.EventType.MOTION_NOTIFY, Gdk.EventType.BUTTON_PRESS,
                     Gdk.EventType.BUTTON_RELEASE):
            event = Gdk.Event.new(kind)
            event.window = window
            event.send_event = True
            event.time = Gtk.get_current_event_time()
            event.x, event.y = float(x), float(y)
            origin = window.get_origin()
            event.x_root, event.y_root = float(origin.x + x), float(origin.y + y)
            if kind != Gdk.EventType.MOTION_NOTIFY:
                event.button = 1
            else:
                event.is_hint = False
            if kind == Gdk.EventType.BUTTON_RELEASE:
                event.state = Gdk.ModifierType.BUTTON1_MASK
            event.set_device(self.pointer())
            Gtk.main_do_event(event)
            self.pump(0.05)

    def click(self, selector, name=None):
        x, y = self.wait_for(
            f"(() => {{ const e = [...document.querySelectorAll({json.dumps(selector)})]"
            f".find((e) => {json.dumps(name)} === null || e.textContent === {json.dumps(name)}"
            f" || e.getAttribute('aria-label') === {json.dumps(name)});"
            " if (!e) return null; const r = e.getBoundingClientRect();"
            " return r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : null; })()",
            f"{selector} {name or ''}")
        self.click_at(x, y)

    def key(self, keyval):
        keymap = Gdk.Keymap.get_for_display(Gdk.Display.get_default())
        found, keys = keymap.get_entries_for_keyval(keyval)
        window = self.view.get_window()
        for kind in (Gdk.EventType.KEY_PRESS, Gdk.EventType.KEY_RELEASE):
            event = Gdk.Event.new(kind)
            event.window = window
            event.send_event = True
            event.time = Gtk.get_current_event_time()
            event.keyval = keyval
            if found and keys:
                event.hardware_keycode = keys[0].keycode
                event.group = keys[0].group
            event.set_device(self.keyboard())
            Gtk.main_do_event(event)
            self.pump(0.05)

    def type(self, text):
        for c in text:
            self.key(Gdk.unicode_to_keyval(ord(c)))


def shown(page):
    return page.evaluate("document.querySelector('.lintuvo-label').textContent")


def shows(page, number, what):
    page.wait_for(f"document.querySelector('.lintuvo-label').textContent === '{number}'", what)


def main():
    site = sys.argv[1]
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    try:
        page = Page()
        page.view.load_uri(url)
        page.wait_for("document.readyState === 'complete'", "the page to load", 120)
        page.wait_for("document.querySelector('.lintuvo-form.lintuvo-running:not([hidden])') !== null",
                      "the window", 120)
        check(True, "WebKitGTK: the window shows")

        page.click("button.lintuvo-panel", "正數")
        shows(page, 1, "the first tick after a click on 正數")
        shows(page, 2, "the second tick")
        check(True, "a click on 正數 counts 1, 2")

        page.click("button.lintuvo-panel", "暫停")
        paused = int(shown(page))
        check(2 <= paused < 42, f"paused at {paused}")
        page.click("input.lintuvo-edit", "起始數")
        page.key(Gdk.KEY_End)
        for _ in range(4):
            page.key(Gdk.KEY_BackSpace)
        page.type("42")
        check(page.evaluate("document.querySelector('[aria-label=\"起始數\"]').value") == "42",
              "42 typed into the start box")
        page.key(Gdk.KEY_Return)
        page.click("button.lintuvo-panel", "正數")
        shows(page, 42, "counting on from the start number entered")
        check(True, "the start number typed and entered is applied: counting on lands on 42")
        page.click("button.lintuvo-panel", "暫停")
        errors = page.evaluate("globalThis.lintuvoErrors")
        check(errors == [], f"no error in the page {errors}")
        print("passed", flush=True)
        return 0
    except Failed as e:
        print(e, file=sys.stderr, flush=True)
        return 1
    finally:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    status = main()
    scratch.cleanup()
    sys.exit(status)
