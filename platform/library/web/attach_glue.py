#!/usr/bin/env python3
"""Writes a WebAssembly side module with its JavaScript in the custom section "lintuvo.js",
which the web build's library loader imports before the program starts (Library.js)."""
import sys


def leb128(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def main():
    wasm_path, glue_path, out_path = sys.argv[1:4]
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    if wasm[:8] != b"\0asm\1\0\0\0":
        sys.exit(f"{wasm_path}: not a WebAssembly module")
    with open(glue_path, "rb") as f:
        glue = f.read()
    name = b"lintuvo.js"
    payload = leb128(len(name)) + name + glue
    # A custom section (id 0) at the end, after the dylink section that must come first.
    with open(out_path, "wb") as f:
        f.write(wasm + b"\0" + leb128(len(payload)) + payload)


if __name__ == "__main__":
    main()
