#!/usr/bin/env python3
"""xclient.py - another X program for the desktop tests: a plain window
that takes no keyboard focus by itself (as xclock), mapped at X Y W H and
kept until the process is killed. Prints its window id once mapped.

    xclient.py X Y W H
"""
import ctypes
import signal
import sys

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
    [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

left, top, width, height = (int(v) for v in sys.argv[1:5])
d = x.XOpenDisplay(None)
if not d:
    sys.exit("xclient: no X display")
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), left, top, width,
                          height, 1, 0, 0xC0C000)
x.XStoreName(d, w, b"other")
x.XMapWindow(d, w)
x.XSync(d, 0)
print(hex(w), flush=True)
while True:
    signal.pause()
