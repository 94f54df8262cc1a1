#!/usr/bin/python3
"""The web build's code page 950 in WebKitGTK (Cp950EngineTest.mjs in the others): every code
read and every character of the basic plane written as Python's cp950 codec does, the hanzi
through the engine's own big5 decoder; then a hanzi and a full-width digit typed into a box of
the program's page, each two bytes against its MaxLength of 3, and Enter reading them as 0;
without a big5 decoder, the program's own texts all there and any other hanzi refused in a box.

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
from WebKitTest import Failed, Gdk, Handler, Page, WebKit2, check  # noqa: E402

START_BOX = "起始數"
WINDOW = "document.querySelector('.lintuvo-form.lintuvo-running:not([hidden])') !== null"
VALUE = f"document.querySelector('input.lintuvo-edit[aria-label={json.dumps(START_BOX)}]').value"
# Before the page's own scripts: a TextDecoder that knows every label but big5.
WITHOUT_BIG5 = ("(() => { const Decoder = TextDecoder;"
                " globalThis.TextDecoder = class extends Decoder { constructor(label, options) {"
                " if (String(label).trim().toLowerCase() === 'big5')"
                " throw new RangeError('no big5 here');"
                " super(label, options); } }; })();")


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


def clear(page):
    page.click("input.lintuvo-edit", START_BOX)
    page.key(Gdk.KEY_End)
    for _ in range(4):
        page.key(Gdk.KEY_BackSpace)


def type_and_see(page, rows, why):
    for typed, kept in rows:
        clear(page)
        page.type(typed)
        shown = page.evaluate(VALUE)
        check(shown == kept, f"typed {typed}: the box keeps {kept}, {why} ({shown})")


def type_into_the_box(page, url):
    open_page(page, url, WINDOW, "the window")
    type_and_see(page, [("貓貓1", "貓1"), ("１１1", "１1"), ("貓１", "貓"), ("1貓2", "1貓")],
                 "at most 3 bytes")
    page.key(Gdk.KEY_Return)
    check(page.evaluate(VALUE) == "0", "Enter reads a start number with a hanzi as 0")
    clear(page)
    page.type("１")
    page.key(Gdk.KEY_Return)
    check(page.evaluate(VALUE) == "0", "Enter reads a full-width digit as 0")
    errors = page.evaluate("globalThis.lintuvoErrors")
    check(errors == [], f"no error in the page {errors}")


def without_big5(url):
    page = Page()
    page.view.get_user_content_manager().add_script(WebKit2.UserScript.new(
        WITHOUT_BIG5, WebKit2.UserContentInjectedFrames.TOP_FRAME,
        WebKit2.UserScriptInjectionTime.START, None, None))
    open_page(page, url, WINDOW, "the window without a big5 decoder")
    texts = page.evaluate("[...document.querySelectorAll('.lintuvo-form *')]"
                          ".filter((e) => e.children.length === 0).map((e) => e.textContent)"
                          ".filter((t) => t.trim() !== '')")
    check(sorted(texts) == sorted(["100", "倒數", "暫停", "正數", "起始數：", "間隔數："]),
          f"without a big5 decoder: the window's texts, exact {texts}")
    type_and_see(page, [("1貓2", "12"), ("１貓", "１"), ("貓", "")], "without a big5 decoder")


def main():
    host, host_url = serve(sys.argv[1])
    site, site_url = serve(sys.argv[2])
    try:
        page = Page()
        compare_with_the_codec(page, host_url)
        type_into_the_box(page, site_url)
        page.window.destroy()
        without_big5(site_url)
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
