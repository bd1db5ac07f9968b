#!/usr/bin/env python3
"""wine_ui.py - the Windows program under Wine on an X server, as a user
drives it with the mouse and the keyboard.

    wine_ui.py --program DIR --golden DIR --convert EXE --out DIR
               [--xdnd XDND_SOURCE]

DIR holds vestrola.exe and its fonts folder (build/windows). Each case
starts the program afresh in a scratch folder (a copy of the exe beside
its own settings file) and checks what a user would see or get:
the main window, the About box and the error box pixel for pixel against
the window area of the reference pictures (tests/golden), a file named on
the command line, a conversion through Save As equal to the native
converter's bytes (EXE), the settings file written beside the exe
with CRLF and read back, and (with --xdnd) a file dropped as a file
manager drops it, not taken under a box. Needs DISPLAY, WINEPREFIX, wine, xdotool and
ImageMagick's import (xwd shows a program's overlapping windows black
under Wine). Prints "wine ui: N passed, M failed".
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "ui"))
import golden  # noqa: E402  (the reference scenes' pictures)

TEAL = (0, 128, 128)  # the reference screen's desktop
WAIT = 60  # seconds: the longest any step may take under Wine (a bound, not a sleep)


def wait_for(what, fn, seconds=WAIT):
    """Calls fn until it gives something true, every 50 ms."""
    end = time.monotonic() + seconds
    while True:
        got = fn()
        if got:
            return got
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def screen():
    raw = subprocess.run(["import", "-window", "root", "png:-"],
                         capture_output=True, check=True).stdout
    path = tempfile.mktemp(suffix=".png")
    with open(path, "wb") as f:
        f.write(raw)
    with Image.open(path) as im:
        img = im.convert("RGB")
    os.remove(path)
    return img


def settled():
    """The screen once two looks 100 ms apart agree."""
    last = [None]

    def look():
        img = screen()
        same = last[0] is not None and img.tobytes() == last[0].tobytes()
        last[0] = img
        return img if same else None
    time.sleep(0.1)
    return wait_for("the screen to settle", look)


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args],
                          capture_output=True, text=True).stdout


def window(title):
    """The X window of a shown window of ours with that title, or None."""
    ids = xdo("search", "--onlyvisible", "--name", "^%s$" % title).split()
    return ids[-1] if ids else None


def geometry(wid):
    out = xdo("getwindowgeometry", "--shell", wid)
    g = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def golden_window(ref):
    """The reference picture's windows: the box around what is not desktop."""
    mask = ImageChops.difference(ref, Image.new("RGB", ref.size, TEAL))
    return mask.convert("L").point(lambda v: 255 if v else 0).getbbox()


class Program:
    """vestrola.exe started under Wine in a scratch folder of its own."""

    def __init__(self, case, args, argv=(), ini=None):
        self.dir = os.path.join(case.tmp, "Tom & Jerry's programs")
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        shutil.copy(os.path.join(args.program, "vestrola.exe"), self.dir)
        os.symlink(os.path.abspath(os.path.join(args.program, "fonts")),
                   os.path.join(self.dir, "fonts"))
        self.ini = os.path.join(self.dir, "vestrola.INI")
        if ini is not None:
            with open(self.ini, "wb") as f:
                f.write(ini)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(
            ["wine", os.path.join(self.dir, "vestrola.exe")] + list(argv),
            cwd=case.files, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.main = wait_for("the main window", lambda: window("Vestrola"))
        self.shown_ms = (time.monotonic() - self.started) * 1000
        self.rect = geometry(self.main)

    def at(self, x, y):
        """Clicks at x, y of the main window."""
        xdo("mousemove", self.rect[0] + x, self.rect[1] + y)
        xdo("click", "1")

    def keys(self, *keys):
        for k in keys:
            xdo("key", "--clearmodifiers", k)

    def close(self):
        if self.proc.poll() is None:
            self.keys("alt+F4")
        try:
            return self.proc.wait(WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("the program did not end on Alt+F4")


class Run:
    def __init__(self, args):
        self.args = args
        self.passed = self.failed = 0
        self.tmp = tempfile.mkdtemp(prefix="vestrola-wine-")
        self.files = os.path.join(self.tmp, "files")
        os.makedirs(self.files)
        golden.sunset(os.path.join(self.files, "SUNSET.BMP"))
        with open(os.path.join(self.files, "BROKEN.BMP"), "wb") as f:
            f.write(b"BM\x10\x00")
        ref = self.reference("main")
        box = golden_window(ref)
        self.golden_main = box  # where the reference has the main window
        self.start_ms = []

    def reference(self, scene):
        with Image.open(os.path.join(self.args.golden, scene + ".png")) as im:
            return im.convert("RGB")

    def same_as_golden(self, program, scene):
        """The reference's window area equals the screen's at the main
        window's place there."""
        ref = self.reference(scene)
        box = golden_window(ref)
        dx = program.rect[0] - self.golden_main[0]
        dy = program.rect[1] - self.golden_main[1]
        got = settled().crop((box[0] + dx, box[1] + dy, box[2] + dx,
                              box[3] + dy))
        want = ref.crop(box)
        # The windows' pixels: the desktop around them is Wine's own.
        ours = [i for i, v in enumerate(want.getdata()) if v != TEAL]
        g, w = list(got.getdata()), list(want.getdata())
        n = sum(1 for i in ours if g[i] != w[i])
        if n == 0:
            return
        os.makedirs(self.args.out, exist_ok=True)
        path = os.path.join(self.args.out, scene + ".png")
        got.save(path)
        raise AssertionError("%s: %d of %d pixels differ; Wine's is %s" %
                             (scene, n, len(ours), path))

    def case(self, name, fn):
        try:
            fn()
            self.passed += 1
            print("ok   %s" % name)
        except Exception as e:  # one case's failure does not stop the rest
            self.failed += 1
            print("FAIL %s: %s" % (name, e))
        finally:
            subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
        sys.stdout.flush()


def cases(run):
    args = run.args

    def main_scene():
        p = Program(run, args)
        run.start_ms.append(p.shown_ms)
        run.same_as_golden(p, "main")
        assert p.close() == 0

    def about_scene():
        # 1024 x 768, SUNSET.BMP through Select Bitmap, then the system
        # menu's last item.
        p = Program(run, args)
        p.at(245, 143)
        p.at(288, 50)
        wait_for("the Open dialog", lambda: window("Open"))
        xdo("type", "--delay", "20", "SUNSET.BMP")
        p.keys("Return")
        wait_for("the Open dialog to close", lambda: not window("Open"))
        p.keys("alt+space", "Up", "Return")
        wait_for("the About box", lambda: window("About Vestrola"))
        run.same_as_golden(p, "about")
        p.keys("Escape")
        assert p.close() == 0

    def error_scene():
        p = Program(run, args, ["BROKEN.BMP"])
        run.same_as_golden(p, "error")
        p.keys("Return")
        assert p.close() == 0

    def save_as():
        # 640 x 480, Shrink/Expand, a name typed into Save As.
        out = os.path.join(run.files, "OUT.BMP")
        if os.path.exists(out):
            os.remove(out)
        p = Program(run, args, ["SUNSET.BMP"])
        p.at(245, 104)
        p.at(288, 222)
        wait_for("the Save As dialog", lambda: window("Save As"))
        xdo("type", "--delay", "20", "OUT.BMP")
        p.keys("Return")
        wait_for("OUT.BMP", lambda: os.path.exists(out) and
                 not window("Save As"))
        assert p.close() == 0
        native = os.path.join(run.tmp, "native.bmp")
        subprocess.run([args.convert, os.path.join(run.files, "SUNSET.BMP"),
                        native, "640x480"], check=True)
        with open(out, "rb") as a, open(native, "rb") as b:
            assert a.read() == b.read(), "OUT.BMP differs from the converter's"

    def settings():
        # Read back: the saved place and size come up; written back with
        # CRLF, as 3.1 wrote them.
        p = Program(run, args, ini=b"[Settings]\r\nWindowPos=40,30\r\n"
                    b"OutputSize=1\r\n")
        assert p.rect[:2] == (40, 30), "the window is at %s" % (p.rect[:2],)
        p.at(245, 104)  # 640 x 480
        assert p.close() == 0
        with open(p.ini, "rb") as f:
            text = f.read()
        assert text == (b"[Settings]\r\nWindowPos=40,30\r\n"
                        b"OutputSize=0\r\n"), text

    def new_settings():
        p = Program(run, args)
        assert p.close() == 0
        with open(p.ini, "rb") as f:
            text = f.read()
        assert text.startswith(b"[Settings]\r\nWindowPos=") and \
            b"\r\nOutputSize=4\r\n" in text and b"\n" not in \
            text.replace(b"\r\n", b""), text

    def end_of_session():
        # The system ends the session (wineboot -e sends WM_QUERYENDSESSION
        # and WM_ENDSESSION): the size chosen is saved before the process
        # goes, as Windows may end it once WM_ENDSESSION returns.
        p = Program(run, args, ini=b"[Settings]\r\nOutputSize=1\r\n")
        p.at(245, 104)  # 640 x 480
        subprocess.run(["wineboot", "-e"], check=True, timeout=WAIT)
        try:
            p.proc.wait(WAIT)
        except subprocess.TimeoutExpired:
            p.proc.kill()
            raise AssertionError("the program did not end with the session")
        with open(p.ini, "rb") as f:
            text = f.read()
        assert b"\r\nOutputSize=0\r\n" in text, text

    def another_program_activated():
        # Under a window manager, a click on another program's window makes
        # it the active one: our caption is drawn inactive, and active
        # again once a click brings the focus back.
        wm = subprocess.Popen(["openbox", "--sm-disable"],
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        other = None
        try:
            def managed():
                return "window id" in subprocess.run(
                    ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                    capture_output=True, text=True).stdout
            wait_for("the window manager", managed)
            # The other program first, so that the window manager's focus
            # of a new window cannot come after ours was looked at.
            other = subprocess.Popen(
                ["/usr/bin/python3", os.path.join(os.path.dirname(__file__),
                                                  "..", "ui", "xclient.py"),
                 "440", "300", "200", "150"],
                stdout=subprocess.PIPE, text=True)
            oid = other.stdout.readline().strip()
            p = Program(run, args)
            # The window manager places a new window where it likes: the
            # other one goes back beside ours, its middle clear of it.
            xdo("windowmove", oid, 440, 300)
            def placed():
                g = geometry(oid)
                return g if g == geometry(oid) and g[0] >= 400 else None
            ox, oy, ow, oh = wait_for("the other window in place", placed)
            mx, my, mw, mh = p.rect
            assert not (mx <= ox + ow // 2 < mx + mw and
                        my <= oy + oh // 2 < my + mh), (p.rect, ox, oy)
            caption = (p.rect[0] + 60, p.rect[1] + 10)
            navy, white = (0, 0, 128), (255, 255, 255)
            p.at(100, 150)
            wait_for("an active caption",
                     lambda: screen().getpixel(caption) == navy)
            xdo("mousemove", ox + ow // 2, oy + oh // 2, "click", 1)
            wait_for("an inactive caption",
                     lambda: screen().getpixel(caption) == white)
            p.at(100, 150)
            wait_for("the caption active again",
                     lambda: screen().getpixel(caption) == navy)
            assert p.close() == 0
        finally:
            if other:
                other.kill()
            wm.kill()
            wm.wait()

    def dropped():
        # As the golden "loaded" scene, with the file dropped (XDND, as
        # from a file manager: Wine makes it the system's drop).
        p = Program(run, args)
        p.at(245, 143)
        p.at(288, 50)
        wait_for("the Open dialog", lambda: window("Open"))
        p.keys("Escape")
        wait_for("the Open dialog to close", lambda: not window("Open"))
        drop = subprocess.run(
            [args.xdnd, p.main, str(p.rect[0] + 100), str(p.rect[1] + 100),
             os.path.join(run.files, "SUNSET.BMP")],
            capture_output=True, text=True, timeout=WAIT)
        assert drop.returncode == 0, drop.stdout
        run.same_as_golden(p, "loaded")
        assert p.close() == 0

    def drop_under_box():
        # Not taken while the About box is open: the window stays empty.
        p = Program(run, args)
        p.at(100, 150)  # the preview's frame: the keys go to the window
        p.keys("alt+space", "Up", "Return")
        wait_for("the About box", lambda: window("About Vestrola"))
        drop = subprocess.run(
            [args.xdnd, p.main, str(p.rect[0] + 60), str(p.rect[1] + 100),
             os.path.join(run.files, "SUNSET.BMP")],
            capture_output=True, text=True, timeout=WAIT)
        # Wine answers the X drop itself; the program leaves it untaken.
        assert drop.returncode in (0, 2, 3), drop.stdout
        p.keys("Escape")
        wait_for("the About box to close",
                 lambda: not window("About Vestrola"))
        run.same_as_golden(p, "main")
        assert p.close() == 0

    run.case("main window", main_scene)
    run.case("About box", about_scene)
    run.case("error box of a file named on the command line", error_scene)
    run.case("conversion through Save As", save_as)
    run.case("settings read back and written with CRLF", settings)
    run.case("new settings file beside the exe", new_settings)
    run.case("the end of the session saves the settings", end_of_session)
    run.case("another program activated: the caption inactive",
             another_program_activated)
    if args.xdnd:
        run.case("a dropped file loads", dropped)
        run.case("a drop under a box is not taken", drop_under_box)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--golden", required=True)
    ap.add_argument("--convert", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--xdnd", help="the X drop source (tests/ui/xdnd_source)")
    run = Run(ap.parse_args())
    try:
        cases(run)
    finally:
        shutil.rmtree(run.tmp, ignore_errors=True)
    if run.start_ms:
        print("wine: main window shown %.0f ms after start" %
              min(run.start_ms))
    print("wine ui: %d passed, %d failed" % (run.passed, run.failed))
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
