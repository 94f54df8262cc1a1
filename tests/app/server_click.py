"""A mouse click through the X server's XTest extension, timed by the server itself.

A time the test takes after a click program returns can be late by however long that program
waited for the processor, and a time taken before it early by as much. The server stamps each
event it sends; a property changed on a window of our own just before the click comes back in a
PropertyNotify event that carries the server's time at that moment. The server handles the
property change before the click, and the program under test handles the click after the server,
so anything the program does in answer to the click comes after that time, on a loaded machine
as on an idle one.

The X server's clock is CLOCK_MONOTONIC in milliseconds (modulo 2**32), Python's time.monotonic()
the same clock in seconds; click() checks that they agree before it trusts the stamp.
"""

import ctypes
import time

_PROPERTY_NOTIFY = 28
_PROPERTY_CHANGE_MASK = 1 << 22
_PROP_MODE_APPEND = 2
_XA_STRING = 31
_WRAP_MS = 1 << 32


class _PropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong),
                ("state", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xproperty", _PropertyEvent),
                ("pad", ctypes.c_long * 24)]


def _libraries():
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    display, window, c_int, c_uint = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
    x11.XOpenDisplay.restype = display
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = window
    x11.XDefaultRootWindow.argtypes = [display]
    x11.XCreateSimpleWindow.restype = window
    x11.XCreateSimpleWindow.argtypes = [display, window, c_int, c_int, c_uint, c_uint, c_uint,
                                        ctypes.c_ulong, ctypes.c_ulong]
    x11.XSelectInput.argtypes = [display, window, ctypes.c_long]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [display, ctypes.c_char_p, c_int]
    x11.XTranslateCoordinates.restype = c_int
    x11.XTranslateCoordinates.argtypes = [display, window, window, c_int, c_int,
                                          ctypes.POINTER(c_int), ctypes.POINTER(c_int),
                                          ctypes.POINTER(window)]
    x11.XChangeProperty.argtypes = [display, window, ctypes.c_ulong, ctypes.c_ulong, c_int,
                                    c_int, ctypes.c_char_p, c_int]
    x11.XSync.argtypes = [display, c_int]
    x11.XWindowEvent.argtypes = [display, window, ctypes.c_long, ctypes.POINTER(_Event)]
    x11.XCloseDisplay.argtypes = [display]
    xtst.XTestFakeMotionEvent.argtypes = [display, c_int, c_int, c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [display, c_uint, c_int, ctypes.c_ulong]
    return x11, xtst


def to_monotonic(server_ms, before, after):
    """The server time server_ms (modulo 2**32) on time.monotonic()'s scale, known to lie
    between before and after; AssertionError when no such time is near that span."""
    # The server may stamp an event with a time it read a little before handling the request.
    slack = 1.0
    base = int(before * 1000) - int(slack * 1000)
    unwrapped = base + (server_ms - base) % _WRAP_MS
    seconds = unwrapped / 1000
    if seconds > after + 0.002:
        raise AssertionError(f"the X server's time {server_ms} ms is not CLOCK_MONOTONIC's "
                             f"({before:.3f} s to {after:.3f} s)")
    return seconds


def click(window, x, y, button=1):
    """Moves the pointer to (x, y) in the client area of the X window `window` (an id, as text
    or number), presses and releases `button`, and returns a time.monotonic() time at or before
    the press: the server's own stamp, taken as it handled the request right before it."""
    x11, xtst = _libraries()
    display = x11.XOpenDisplay(None)
    assert display, "cannot open the display"
    try:
        root = x11.XDefaultRootWindow(display)
        stamp_window = x11.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
        x11.XSelectInput(display, stamp_window, _PROPERTY_CHANGE_MASK)
        atom = x11.XInternAtom(display, b"LINTUVO_CLICK_STAMP", 0)
        root_x, root_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        assert x11.XTranslateCoordinates(display, int(window), root, x, y, ctypes.byref(root_x),
                                         ctypes.byref(root_y), ctypes.byref(child)), window
        xtst.XTestFakeMotionEvent(display, -1, root_x.value, root_y.value, 0)
        x11.XSync(display, 0)
        before = time.monotonic()
        # One request stream, handled in order: the stamp, then the press and the release.
        x11.XChangeProperty(display, stamp_window, atom, _XA_STRING, 8, _PROP_MODE_APPEND, b"", 0)
        xtst.XTestFakeButtonEvent(display, button, 1, 0)
        xtst.XTestFakeButtonEvent(display, button, 0, 0)
        x11.XSync(display, 0)
        after = time.monotonic()
        event = _Event()
        x11.XWindowEvent(display, stamp_window, _PROPERTY_CHANGE_MASK, ctypes.byref(event))
        assert event.type == _PROPERTY_NOTIFY, event.type
        return to_monotonic(event.xproperty.time, before, after)
    finally:
        x11.XCloseDisplay(display)
