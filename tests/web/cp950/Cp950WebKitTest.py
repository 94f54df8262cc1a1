#!/usr/bin/python3
"""The web build's code page 950 in WebKitGTK (Cp950EngineTest.mjs in the others): every code
read and every character of the basic plane written as Python's cp950 codec does, the hanzi
through the engine's own big5 decoder; then a hanzi and a full-width digit typed into a box of
the program's page, each two bytes against its MaxLength of 3, and Enter reading them as 0.

Usage: Cp950WebKitTest.py HOST_FOLDER SITE_FOLDER
"""

import functools
import http.server
import json
import os
import sys
import threading

# The WebKitGTK page driver of the engine tests, with its scratch home.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engines"))
import WebKitTest  # noqa: E402
from WebKitTest import Failed, Gdk, Handler, Page, check  # noqa: E402

START_BOX = "起始數"


def serve(folder):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def open_page(page, url, ready, what):
    page.view.load_uri(url)
    page.wait_for("document.readyState === 'complete'", what + " to load", 120)
    page.wait_for(ready, what, 120)


def compare_with_the_codec(page, url):
    open_page(page, url + "host.html", "globalThis.hostReady === true", "the host")
    page.evaluate("(globalThis.result = null, fetch('cp950.bin').then((r) => r.arrayBuffer())"
                  ".then((b) => { Module.cp950Fixture = new Uint8Array(b);"
                  " Module.cp950Differences = [];"
                  " const n = Module._cp950_check(b.byteLength);"
                  " globalThis.result = [n, Module.cp950Differences]; }), 0)")
    result = page.wait_for("globalThis.result", "the comparison", 120)
    check(result == [0, []],
          f"WebKitGTK: every code read and every character written as Python's cp950 {result}")


def type_into_the_box(page, url):
    open_page(page, url,
              "document.querySelector('.lintuvo-form.lintuvo-running:not([hidden])') !== null",
              "the window")
    value = f"document.querySelector('input.lintuvo-edit[aria-label={json.dumps(START_BOX)}]').value"

    def clear():
        page.click("input.lintuvo-edit", START_BOX)
        page.key(Gdk.KEY_End)
        for _ in range(4):
            page.key(Gdk.KEY_BackSpace)

    for typed, kept in [("貓貓1", "貓1"), ("１１1", "１1"), ("貓１", "貓"), ("1貓2", "1貓")]:
        clear()
        page.type(typed)
        shown = page.evaluate(value)
        check(shown == kept, f"typed {typed}: the box keeps {kept}, at most 3 bytes ({shown})")
    page.key(Gdk.KEY_Return)
    check(page.evaluate(value) == "0", "Enter reads a start number with a hanzi as 0")
    clear()
    page.type("１")
    page.key(Gdk.KEY_Return)
    check(page.evaluate(value) == "0", "Enter reads a full-width digit as 0")
    errors = page.evaluate("globalThis.lintuvoErrors")
    check(errors == [], f"no error in the page {errors}")


def main():
    host, host_url = serve(sys.argv[1])
    site, site_url = serve(sys.argv[2])
    try:
        page = Page()
        compare_with_the_codec(page, host_url)
        type_into_the_box(page, site_url)
        print("passed", flush=True)
        return 0
    except Failed as e:
        print(e, file=sys.stderr, flush=True)
        return 1
    finally:
        for server in (host, site):
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    status = main()
    WebKitTest.scratch.cleanup()
    sys.exit(status)
