#!/usr/bin/python3
"""browser_test.py - the web page in headless Chromium, driven by page input.

    browser_test.py --page DIR --golden DIR --convert EXE --out DIR
                    [--only WORDS]...

Serves the built page (DIR: index.html, index.js, ...) with python3's
http.server on 127.0.0.1 and drives it through Selenium: the reference
scenes read back from the canvas pixel for pixel, the whole conversion by
mouse and keys with the download compared with vestrola-convert's output,
a broken file's error box, the settings and files after a reload, the
keyboard path, the mouse, wheel and keys against what the desktop's
display makes of them, and a browser storage too small for a copy or a
dropped file. Every case runs in a new, empty browser profile unless it
says otherwise; --only runs the cases whose names hold one of the words
given. Prints one line per case and "N passed, M failed".
"""
import argparse
import base64
import io
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import traceback

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common import utils
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "ui"))
import golden  # noqa: E402  (the reference scenes' own picture)

W, H = 640, 480
# The main window of a fresh start on a 640 x 480 page (the reference
# pictures): where its controls are.
MAIN = (136, 113, 503, 366)
SYSMENU_BOX = (149, 126)
RADIO = {"640": (380, 217), "1024": (380, 256), "screen": (380, 295)}
SHRINK = (424, 335)
SELECT = (424, 163)
CLOSE_ITEM = (176, 216)
ABOUT_ITEM = (210, 244)


def sunset():
    """The reference scenes' picture, as golden.py draws it, in BMP bytes."""
    out = io.BytesIO()
    golden.sunset(out)
    return out.getvalue()


BROKEN = b"BM\x10\x00"  # says BM and then ends


def tiny_bmp():
    out = io.BytesIO()
    Image.new("RGB", (2, 2), (200, 40, 40)).save(out, "BMP")
    return out.getvalue()


# The Open dialog of a fresh start: its file list's items (inside the
# border, left of the scroll bar) and its list of types.
FILE_ITEMS = (100, 194, 237, 284)
FILE_LIST = (170, 240)
# The storage cases' room from the start, before the page stores anything:
# more than they ever store, and a bound on the room the browser can
# remember (see Page.quota).
START_ROOM = 12 * 1024 * 1024
TYPES_ARROW = (246, 335)


def loopback_up():
    """A network namespace of its own (as a CI run may have) starts with
    its loopback down: nothing on 127.0.0.1 could be reached."""
    try:
        show = subprocess.run(["ip", "-o", "link", "show", "lo"],
                              capture_output=True, text=True).stdout
    except OSError:
        return  # no ip: nothing to be done, and the run says what fails
    flags = show.split("<", 1)[-1].split(">", 1)[0].split(",")
    if "UP" not in flags:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class LoopbackService(Service):
    """chromedriver at 127.0.0.1: a machine without /etc/hosts (a bare
    Debian root) cannot resolve the "localhost" Selenium would use."""

    @property
    def service_url(self):
        return "http://127.0.0.1:%d" % self.port

    def is_connectable(self):
        return utils.is_connectable(self.port, "127.0.0.1")


class Page:
    """One Chromium with its own profile, on the served page. Chromium is
    started here, its DevTools on 127.0.0.1, and chromedriver attaches to
    it there (it would look for "localhost" otherwise)."""

    def __init__(self, url, profile, downloads, ratio=1, query="",
                 room=None):
        port = free_port()
        args = ["/usr/bin/chromium", "--headless", "--disable-gpu",
                "--disable-quic", "--no-first-run",
                "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--disable-dev-shm-usage",
                "--remote-debugging-address=127.0.0.1",
                "--remote-debugging-port=%d" % port,
                "--user-data-dir=" + profile, "--window-size=%d,%d" % (W, H)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")
        self.browser = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        end = time.time() + 30
        while not utils.is_connectable(port, "127.0.0.1"):
            if time.time() > end or self.browser.poll() is not None:
                self.stop_browser()
                raise AssertionError("Chromium did not start")
            time.sleep(0.1)
        o = webdriver.ChromeOptions()
        o.debugger_address = "127.0.0.1:%d" % port
        self.d = None
        try:
            self.d = webdriver.Chrome(
                service=LoopbackService("/usr/bin/chromedriver"), options=o)
            self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": W, "height": H, "deviceScaleFactor": ratio,
                "mobile": False})
            self.d.execute_cdp_cmd("Browser.setDownloadBehavior", {
                "behavior": "allow", "downloadPath": downloads})
            self.url = url
            self.query = query
            if room:
                self.quota(room, wait=False)
            self.open()
        except Exception:
            self.quit()
            raise

    def open(self):
        self.d.get(self.url + "?caret=steady" + self.query)
        self.wait("return (Module.vestrolaPainted || 0) > 0", 30)
        # What the page's script and the program throw from here on.
        self.d.execute_script("""
            window.vestrolaErrors = [];
            window.addEventListener('error', function (e) {
              vestrolaErrors.push(String(e.message)); });
            window.addEventListener('unhandledrejection', function (e) {
              vestrolaErrors.push(String(e.reason)); });""")
        self.settle()

    def errors(self):
        return self.d.execute_script("return window.vestrolaErrors")

    def saved(self):
        """Waits until the program has saved what it keeps after the
        user's last input (soon after it) and the browser's storage has
        taken it."""
        self.wait("return !Module.win16Inbox.length &&"
                  " !Module.vestrolaSavePending && Module.vestrolaSyncIdle()",
                  10)

    def reload(self):
        self.saved()
        self.d.refresh()
        self.open()

    def wait(self, script, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if self.d.execute_script(script):
                return
            time.sleep(0.05)
        raise AssertionError("timed out waiting for: " + script)

    def poll(self, script, seconds):
        """Whether script came true within seconds: for a wait whose
        failure the assertions after it tell."""
        end = time.time() + seconds
        while time.time() < end:
            if self.d.execute_script(script):
                return True
            time.sleep(0.05)
        return False

    def settle(self):
        """Waits until the program has taken every input given it, and
        then until the canvas has not changed for a while."""
        self.poll("return !Module.win16Inbox.length", 10)
        last, same = None, 0
        for _ in range(100):
            n = self.d.execute_script("return Module.vestrolaPainted || 0")
            same = same + 1 if n == last else 0
            last = n
            if same >= 6:
                return
            time.sleep(0.05)

    def pixels(self):
        b64 = self.d.execute_script("""
            var c = document.getElementById('screen');
            var d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
            var s = '', a = d.data;
            for (var i = 0; i < a.length; i += 8192)
              s += String.fromCharCode.apply(null, a.subarray(i, i + 8192));
            return [c.width, c.height, btoa(s)];""")
        w, h, data = b64
        return Image.frombytes("RGBA", (w, h),
                               base64.b64decode(data)).convert("RGB")

    def mouse(self, kind, x, y, button="left"):
        self.d.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": button,
            "buttons": 1 if kind == "mousePressed" else 0, "clickCount": 1})

    def click(self, x, y):
        self.mouse("mouseMoved", x, y, "none")
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)
        self.settle()

    def drag(self, x0, y0, x1, y1):
        self.mouse("mouseMoved", x0, y0, "none")
        self.mouse("mousePressed", x0, y0)
        for i in range(1, 6):
            self.d.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": "mouseMoved", "x": x0 + (x1 - x0) * i // 5,
                "y": y0 + (y1 - y0) * i // 5, "button": "left",
                "buttons": 1})
            time.sleep(0.05)
        self.mouse("mouseReleased", x1, y1)
        self.settle()

    def wheel(self, x, y, dy, mode=0):
        """One wheel event of dy CSS pixels (down when positive), or of
        dy lines (mode 1) as some browsers report it."""
        if mode:
            # CDP has no line wheel: the event is made in the page.
            self.d.execute_script("""
                var c = document.getElementById('screen');
                c.dispatchEvent(new WheelEvent('wheel', {deltaY: arguments[2],
                  deltaMode: 1, clientX: arguments[0], clientY: arguments[1],
                  bubbles: true, cancelable: true}));""", x, y, dy)
        else:
            self.d.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": "mouseWheel", "x": x, "y": y, "deltaX": 0,
                "deltaY": dy})
        self.settle()

    def key_event(self, kind, key, code, vk, modifiers=0, text=None):
        """One key event as the browser reports it: key and code may
        differ (another layout, Option on a Mac, AltGr)."""
        e = {"type": kind, "key": key, "code": code,
             "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if text is not None:
            e["text"] = text
        self.d.execute_cdp_cmd("Input.dispatchKeyEvent", e)

    def alt(self, key, code, vk):
        """Alt held while key goes down and up."""
        self.key_event("rawKeyDown", "Alt", "AltLeft", 18, 1)
        self.key_event("rawKeyDown", key, code, vk, 1)
        self.key_event("keyUp", key, code, vk, 1)
        self.key_event("keyUp", "Alt", "AltLeft", 18, 0)
        self.settle()

    def keys(self, *keys, alt=False, shift=False):
        a = ActionChains(self.d)
        held = ([Keys.ALT] if alt else []) + ([Keys.SHIFT] if shift else [])
        for k in held:
            a.key_down(k)
        for k in keys:
            a.send_keys(k)
        for k in reversed(held):
            a.key_up(k)
        a.perform()
        self.settle()

    def drop(self, files, x, y):
        """Drops files (name -> bytes) on the page at x, y."""
        spec = [[n, base64.b64encode(b).decode()] for n, b in files.items()]
        taken = self.d.execute_script("return Module.vestrolaImports")
        self.d.execute_script("""
            var dt = new DataTransfer();
            arguments[0].forEach(function (f) {
              var s = atob(f[1]), a = new Uint8Array(s.length);
              for (var i = 0; i < s.length; i++) a[i] = s.charCodeAt(i);
              dt.items.add(new File([a], f[0]));
            });
            var e = new DragEvent('drop', {dataTransfer: dt, bubbles: true,
              cancelable: true, clientX: arguments[1], clientY: arguments[2]});
            window.droppedAt = performance.now();
            document.getElementById('screen').dispatchEvent(e);""",
                              spec, x, y)
        # The page stores the files before it hands any to the program.
        self.wait("return Module.vestrolaImports > %d" % taken, 20)
        self.settle()

    def files(self):
        return sorted(self.d.execute_script("return Module.vestrolaFiles()"))

    def usage(self):
        """The bytes the browser's storage holds for the page."""
        self.wait("return Module.vestrolaSyncIdle()", 20)
        return self.d.execute_cdp_cmd("Storage.getUsageAndQuota", {
            "origin": self.url.rstrip("/")})["usage"]

    def quota(self, size, wait=True):
        """Lets the browser's storage for the page hold size bytes in all.
        Chromium answers a write from the room it last found, for up to 30
        seconds, while the write fits in what it remembers; a larger one
        makes it ask again. A smaller quota (wait) is taken in at once by
        one such write, which must then be refused: the page, started
        with START_ROOM, cannot remember more room than that. What the
        refused write leaves in the storage is added to the quota."""
        self.d.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {
            "origin": self.url.rstrip("/"), "quotaSize": size})
        if not wait:
            return
        before = self.usage()
        end = time.time() + 40
        while True:
            got = self.probe_room(START_ROOM)
            if got == "QuotaExceededError":
                break
            assert time.time() < end, \
                "a write of %d bytes is still let through: %s" % (
                    START_ROOM, got)
            time.sleep(0.1)
        left = self.usage() - before
        if left > 0:
            self.quota(size + left, wait=False)

    def probe_room(self, size):
        """Writes size bytes beside the page's files (under a name no file
        has, and not one the page reads as a file): the error's name if
        the browser refused it, else "stored" once it is taken back."""
        return self.d.execute_async_script("""
            var size = arguments[0], cb = arguments[1], key = 'room probe';
            var req = indexedDB.open('/vestrola');
            req.onerror = function () { cb('open: ' + req.error); };
            req.onsuccess = function () {
              var db = req.result, t = db.transaction(['FILE_DATA'],
                                                      'readwrite');
              t.objectStore('FILE_DATA').put(new Uint8Array(size), key);
              t.onabort = function () {
                db.close();
                cb(String(t.error && t.error.name));
              };
              t.oncomplete = function () {
                var u = db.transaction(['FILE_DATA'], 'readwrite');
                u.objectStore('FILE_DATA').delete(key);
                u.oncomplete = u.onabort = function () {
                  db.close();
                  cb('stored');
                };
              };
            };""", size)

    def folder(self):
        """Every name in the working folder, hidden ones too."""
        return sorted(n for n in self.d.execute_script(
            "return Module.FS.readdir('/vestrola')") if n not in (".", ".."))

    def read(self, name):
        return bytes(self.d.execute_script(
            "return Array.from(Module.FS.readFile('/vestrola/' + arguments[0]))",
            name))

    def stored(self, folder="/vestrola"):
        """A folder as the browser's storage holds it: name -> bytes."""
        self.wait("return Module.vestrolaSyncIdle()", 20)
        got = self.d.execute_async_script("""
            var cb = arguments[1], req = indexedDB.open(arguments[0]);
            req.onsuccess = function () {
              var t = req.result.transaction(['FILE_DATA'], 'readonly');
              var all = t.objectStore('FILE_DATA').getAll();
              var keys = t.objectStore('FILE_DATA').getAllKeys();
              t.oncomplete = function () {
                cb(keys.result.map(function (k, i) {
                  var c = all.result[i].contents, s = '';
                  for (var j = 0; c && j < c.length; j += 8192)
                    s += String.fromCharCode.apply(null, c.subarray(j, j + 8192));
                  return [k, c ? btoa(s) : null];
                }));
              };
            };
            req.onerror = function () { cb(null); };""", folder)
        assert got is not None, "the browser's storage could not be read"
        return {k[len(folder) + 1:]: None if v is None else base64.b64decode(v)
                for k, v in got if k.startswith(folder + "/")}

    def notice(self):
        """The page's own message, "" when none is shown."""
        return self.d.execute_script(
            "var n = document.getElementById('notice');"
            "return n.style.display === 'block' ? n.textContent : ''")

    def stop_browser(self):
        # Its whole process group: the renderers and helpers it started.
        try:
            os.killpg(self.browser.pid, 15)
        except ProcessLookupError:
            pass
        try:
            self.browser.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(self.browser.pid, 9)
            self.browser.wait()

    def quit(self):
        try:
            if self.d:
                self.d.quit()
        finally:
            self.stop_browser()


class Run:
    def __init__(self, args, url):
        self.args, self.url = args, url
        self.passed, self.failed = 0, []
        self.sunset = sunset()

    def serve_copy(self):
        """Serves a copy of the page of its own, which a case may change
        (a new build): later cases open it."""
        self.page_copy = tempfile.mkdtemp(prefix="vestrola-page-")
        shutil.rmtree(self.page_copy)
        shutil.copytree(self.args.page, self.page_copy)
        self.copy_server, url = serve(self.page_copy)
        self.main_url, self.url = self.url, url

    def stop_copy(self):
        self.copy_server.terminate()
        self.copy_server.wait()
        self.url = self.main_url
        shutil.rmtree(self.page_copy, ignore_errors=True)

    def page(self, ratio=1, query="", room=None):
        self.tmp = tempfile.mkdtemp(prefix="vestrola-web-")
        self.downloads = os.path.join(self.tmp, "downloads")
        os.makedirs(self.downloads)
        return Page(self.url, os.path.join(self.tmp, "profile"),
                    self.downloads, ratio, query, room)

    def case(self, name, fn, ratio=1, query="", room=None):
        if self.args.only and not any(w in name for w in self.args.only):
            return
        p = None
        try:
            p = self.page(ratio, query, room)
            fn(p)
            self.passed += 1
            print("ok   %s" % name)
        except Exception as e:  # one case's failure does not stop the rest
            self.failed.append(name)
            print("FAIL %s: %s" % (name, e))
            traceback.print_exc(limit=3)
        finally:
            if p:
                p.quit()
            shutil.rmtree(self.tmp, ignore_errors=True)
        sys.stdout.flush()

    def download(self, name):
        """The bytes of the page's download of name, once it is there."""
        path = os.path.join(self.downloads, name)
        end = time.time() + 20
        while not os.path.exists(path) and time.time() < end:
            time.sleep(0.1)
        assert os.path.exists(path), "no download of %s: %s" % (
            name, os.listdir(self.downloads))
        # The browser writes a download under a name of its own and gives
        # it its name once it is whole; wait for any other still written.
        while any(n.endswith(".crdownload") for n in
                  os.listdir(self.downloads)) and time.time() < end:
            time.sleep(0.05)
        with open(path, "rb") as f:
            return f.read()

    def native(self, size):
        """vestrola-convert's copy of the reference picture at size."""
        src = os.path.join(self.tmp, "SUNSET.BMP")
        ref = os.path.join(self.tmp, "REF.BMP")
        with open(src, "wb") as f:
            f.write(self.sunset)
        subprocess.run([self.args.convert, src, ref, size], check=True)
        with open(ref, "rb") as f:
            return f.read()

    def same_as_golden(self, p, scene):
        got = p.pixels()
        with Image.open(os.path.join(self.args.golden, scene + ".png")) as im:
            ref = im.convert("RGB")
        if got.size == ref.size and got.tobytes() == ref.tobytes():
            return
        os.makedirs(self.args.out, exist_ok=True)
        path = os.path.join(self.args.out, scene + ".png")
        got.save(path)
        n = -1
        if got.size == ref.size:
            mask = ImageChops.difference(got, ref).convert("L")
            n = sum(1 for v in mask.getdata() if v)
        raise AssertionError("%s: %d pixels differ (sizes %s and %s); "
                             "the page's rendering is %s" %
                             (scene, n, got.size, ref.size, path))


def window_origin(img):
    """The first pixel, top to bottom, that is not the desktop's teal."""
    px = img.load()
    teal = px[0, 0]
    for y in range(img.height):
        for x in range(img.width):
            if px[x, y] != teal:
                return x, y
    return None


def serve(folder):
    """python3's http.server on folder at 127.0.0.1: the process, the URL."""
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", str(port), "--bind",
         "127.0.0.1", "--directory", folder],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            break
        except OSError:
            time.sleep(0.05)
    return server, "http://127.0.0.1:%d/" % port


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--golden", required=True)
    ap.add_argument("--convert", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", action="append", metavar="WORDS",
                    help="run only the cases whose name holds WORDS "
                         "(may be given more than once)")
    args = ap.parse_args()

    loopback_up()
    server, url = serve(args.page)
    run = Run(args, url)
    try:
        cases(run)
        input_cases(run)
        page_cases(run)
    finally:
        server.terminate()
        server.wait()
    print("browser: %d passed, %d failed" % (run.passed, len(run.failed)))
    return 1 if run.failed else 0


def cases(run):
    def main_scene(p):
        run.same_as_golden(p, "main")
        # The pointer is the program's own arrow, drawn from its pixels.
        cursor = p.d.execute_script(
            "return document.getElementById('screen').style.cursor")
        assert cursor.startswith('url("data:image/png'), cursor

    def sysmenu_scene(p):
        p.keys(" ", alt=True)
        run.same_as_golden(p, "sysmenu")
        # The first Esc closes the popup and leaves the box selected, as
        # in 3.1; the second leaves the menu.
        p.keys(Keys.ESCAPE)
        p.keys(Keys.ESCAPE)
        run.same_as_golden(p, "main")

    # The reference scene's folder, made in the page's storage; its
    # Japanese name needs the fallback face, which the page fetches then.
    def open_scene(p):
        p.d.execute_script("""
            var d = '/tmp/vestrola-golden', FS = Module.FS;
            FS.mkdir(d + '/archive');
            FS.writeFile(d + '/SUNSET.BMP', new Uint8Array(arguments[0]));
            FS.writeFile(d + '/tiles.bmp', new Uint8Array(arguments[1]));
            FS.writeFile(d + '/\u5199\u771f.bmp', new Uint8Array(arguments[1]));
            FS.writeFile(d + '/BROKEN.BMP', new Uint8Array([66, 77, 16, 0]));
            FS.writeFile(d + '/notes.txt', 'not a bitmap\\n');""",
                         list(run.sunset), list(BROKEN + b"\0" * 60))
        assert not p.d.execute_script(
            "return performance.getEntriesByType('resource').some("
            "function (e) { return /Fallback/.test(e.name); })"), \
            "the fallback face was fetched before it was needed"
        p.click(*SELECT)
        # The dialog's text waits for the face fetched for it.
        p.poll("return performance.getEntriesByType('resource').some("
               "function (e) { return /Fallback/.test(e.name); })", 20)
        p.settle()
        run.same_as_golden(p, "open")
        assert p.d.execute_script(
            "return performance.getEntriesByType('resource').some("
            "function (e) { return /Fallback/.test(e.name); })"), \
            "the fallback face was not fetched"

    def close_by_mouse(p):
        p.click(*SYSMENU_BOX)
        assert p.pixels().tobytes() != ref_main(), "no system menu"
        p.click(*CLOSE_ITEM)
        img = p.pixels()
        assert window_origin(img) is None, "a window is still there"

    # As the reference scene: the file chosen in the Open dialog (it is in
    # the folder since it was dropped there) after 1024 x 768.
    def load_as_reference(p):
        p.drop({"SUNSET.BMP": run.sunset}, 300, 250)
        p.click(*RADIO["1024"])
        p.click(*SELECT)
        p.keys("SUNSET.BMP", Keys.ENTER)

    def loaded_scene(p):
        load_as_reference(p)
        run.same_as_golden(p, "loaded")

    def about_scene(p):
        load_as_reference(p)
        p.click(*SYSMENU_BOX)
        p.click(*ABOUT_ITEM)
        run.same_as_golden(p, "about")

    def error_scene(p):
        p.drop({"BROKEN.BMP": BROKEN}, 300, 250)
        run.same_as_golden(p, "error")
        p.keys(Keys.ENTER)
        run.same_as_golden(p, "main")

    def download(p, name):
        return run.download(name)

    native = run.native

    def flow(p):
        # Dropped on the desktop, outside the window: still loaded.
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys("OUT.BMP", Keys.ENTER)
        got = download(p, "OUT.BMP")
        assert len(got) == 640 * 480 * 3 + 54, "download has %d bytes" % len(got)
        assert got == native("640x480"), \
            "download differs from vestrola-convert's output"
        assert p.files() == ["OUT.BMP", "SUNSET.BMP"], p.files()

    # The copy being written goes to the browser's storage once, whole, by
    # the write that completes it (the Disk full error comes from that
    # write), not once for each of the writer's pieces.
    def stored_once(p):
        p.drop({"SUNSET.BMP": run.sunset}, 300, 250)
        p.wait("return Module.vestrolaSyncIdle()", 20)
        p.d.execute_script("""
            window.storedPuts = [];
            var put = IDBObjectStore.prototype.put;
            IDBObjectStore.prototype.put = function (v, k) {
              var c = v && v.contents;
              storedPuts.push([String(k), c ? c.length : -1]);
              return put.apply(this, arguments);
            };""")
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys("OUT.BMP", Keys.ENTER)
        got = download(p, "OUT.BMP")
        assert got == native("640x480"), \
            "download differs from vestrola-convert's output"
        p.wait("return Module.vestrolaSyncIdle()", 20)
        puts = p.d.execute_script("return storedPuts")
        name = re.compile(r"^/vestrola/\.~[0-9]+-[0-9]+\.tmp$")
        temp = [n for k, n in puts if name.match(k)]
        assert temp == [len(got)], puts
        assert [n for k, n in puts if k == "/vestrola/OUT.BMP"] == \
            [len(got)], puts
        assert p.stored()["OUT.BMP"] == got, "OUT.BMP was not stored"

    # At a pixel ratio of 2 each logical pixel is 2 x 2 device pixels: the
    # canvas holds the same picture as at 1, and "Screen Size" is the
    # screen's device pixels.
    def ratio_two(p):
        assert p.d.execute_script("return devicePixelRatio") == 2
        run.same_as_golden(p, "main")
        css = p.d.execute_script(
            "var r = document.getElementById('screen')"
            ".getBoundingClientRect(); return [r.width, r.height]")
        assert css == [W, H], css
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        p.click(*SHRINK)  # Screen Size is chosen on a first start
        p.keys("FULL.BMP", Keys.ENTER)
        got = download(p, "FULL.BMP")
        sw, sh = p.d.execute_script(
            "return [screen.width * 2, screen.height * 2]")
        assert got == native("%dx%d" % (sw, sh)), \
            "download differs from vestrola-convert's %dx%d" % (sw, sh)

    # A click's settings are saved soon after it: the page says a save is
    # still to come from the click until the program has written them.
    def save_pending(p):
        p.d.execute_script("""
            window.savesTold = [];
            var tell = Module.win16SavePending;
            Module.win16SavePending = function (on) {
              tell(on);
              savesTold.push([on, Module.vestrolaSavePending]);
            };""")

        def choose(size):
            p.d.execute_script("savesTold.length = 0")
            p.click(*RADIO[size])
            p.saved()
            told = p.d.execute_script("return savesTold")
            assert told == [[True, True], [False, False]], (size, told)
            ini = p.stored("/program")["vestrola.INI"].decode()
            return re.search(r"OutputSize=(\S+)", ini).group(1)
        assert choose("1024") != choose("640")

    def reload_keeps(p):
        p.drop({"SUNSET.BMP": run.sunset}, 300, 250)
        p.click(*RADIO["640"])
        p.drag(320, 126, 300, 100)  # the caption, 20 left and 26 up
        moved = window_origin(p.pixels())
        assert moved == (MAIN[0] - 20, MAIN[1] - 26), moved
        p.reload()
        img = p.pixels()
        assert window_origin(img) == moved, window_origin(img)
        assert p.files() == ["SUNSET.BMP"], p.files()
        # The chosen size came back: its button looks as Screen Size's did
        # when that one was chosen.
        dx, dy = moved[0] - MAIN[0], moved[1] - MAIN[1]
        with Image.open(os.path.join(run.args.golden, "main.png")) as g:
            x, y = RADIO["screen"]
            want = g.convert("RGB").crop((x - 6, y - 6, x + 6, y + 6))
        x, y = RADIO["640"]
        got = img.crop((x + dx - 6, y + dy - 6, x + dx + 6, y + dy + 6))
        assert got.tobytes() == want.tobytes(), "640 x 480 is not chosen"
        # Emptying the folder leaves the settings.
        p.d.execute_script("document.getElementById('empty').click()")
        p.d.execute_script("document.querySelector('#ask button[value=remove]')"
                           ".click()")
        # The answer is taken when the box has closed, a moment later.
        p.wait("return Module.vestrolaFiles().length == 0", 5)
        assert p.files() == [], p.files()

    def keyboard(p):
        # Enter presses the default button: the Open dialog; Esc ends it.
        p.keys(Keys.ENTER)
        assert p.pixels().tobytes() != ref_main(), "Enter opened nothing"
        p.keys(Keys.ESCAPE)
        run.same_as_golden(p, "main")
        # Space presses the focused button: the Open dialog again.
        p.keys(" ")
        assert p.pixels().tobytes() != ref_main(), "Space opened nothing"
        p.keys(Keys.ESCAPE)
        run.same_as_golden(p, "main")
        # With a picture, Tab goes between the two push buttons.
        p.drop({"SUNSET.BMP": run.sunset}, 300, 250)
        before = p.pixels().tobytes()
        p.keys(Keys.TAB)
        assert p.pixels().tobytes() != before, "Tab moved nothing"
        p.keys(Keys.TAB)
        assert p.pixels().tobytes() == before, "Tab did not come back"
        # Esc on the main window minimises it to its icon.
        p.keys(Keys.ESCAPE)
        img = p.pixels()
        assert window_origin(img)[1] > 400, window_origin(img)

    # A larger browser window is a larger desktop; the window stays put.
    def resize(p):
        p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 800, "height": 600, "deviceScaleFactor": 1,
            "mobile": False})
        p.poll("return document.getElementById('screen').width === 800", 10)
        p.settle()
        img = p.pixels()
        assert img.size == (800, 600), img.size
        with Image.open(os.path.join(run.args.golden, "main.png")) as g:
            want = g.convert("RGB").crop(MAIN)
        assert img.crop(MAIN).tobytes() == want.tobytes(), "the window moved"
        assert img.getpixel((790, 590)) == img.getpixel((0, 0))

    def wait_golden(p, scene, seconds):
        end = time.time() + seconds
        while True:
            try:
                return run.same_as_golden(p, scene)
            except AssertionError as e:
                if time.time() > end:
                    # Which wait the program is in: input it has not
                    # taken, or a store of its files that has not ended.
                    state = p.d.execute_script("""return [
                      (Module.win16Inbox || []).map(function (e) {
                        return e.join(' '); }),
                      Module.vestrolaSyncIdle(), Module.vestrolaSynced || 0];""")
                    raise AssertionError(
                        "%s; entries not taken: %s; storage idle: %s after "
                        "%d stores" % (e, state[0], state[1], state[2])) from e
                time.sleep(0.2)

    # The browser's storage for the page made too small for a copy (the
    # origin's quota set through DevTools): the conversion fails as on a
    # full disk, with the program's own box, nothing downloaded, no new
    # file left and the old OUT.BMP as it was, in memory and in storage;
    # with room again the same conversion is downloaded.
    def full_storage(p):
        old = bytes(range(256)) * 4  # only its bytes matter
        p.drop({"SUNSET.BMP": run.sunset, "OUT.BMP": old}, 300, 250)
        # The browser compresses what it stores: these 2.4 MB of pixels
        # take some 70 KB there, more than the 16 KB left.
        load_as_reference(p)
        run.same_as_golden(p, "loaded")
        usage = p.usage()
        p.quota(usage + 16384)
        p.click(*SHRINK)
        p.keys("OUT.BMP", Keys.ENTER)
        p.keys("y")  # replace the existing file
        wait_golden(p, "diskfull", 20)
        assert os.listdir(run.downloads) == [], os.listdir(run.downloads)
        assert p.d.execute_script("return Module.vestrolaDownloads") == []
        assert p.folder() == ["OUT.BMP", "SUNSET.BMP"], p.folder()
        assert p.read("OUT.BMP") == old, "OUT.BMP changed"
        p.keys(Keys.ENTER)
        stored = p.stored()
        assert sorted(stored) == ["OUT.BMP", "SUNSET.BMP"], sorted(stored)
        assert stored["OUT.BMP"] == old, "the stored OUT.BMP changed"
        assert p.notice() == "", p.notice()

        # Writes in one millisecond leave the file's time as it was: the
        # second, which does not fit, is still refused; and a sync of the
        # folder (what fsync makes) after a later write answers with the
        # failure.
        big = list(random.Random(2).randbytes(300000))  # does not compress
        got = p.d.execute_async_script("""
            var big = arguments[0], cb = arguments[1], real = Date.now;
            var at = real(), path = '/vestrola/ONE.BMP';
            Date.now = function () { return at; };
            var s = Module.FS.open(path, 'w');
            Module.FS.write(s, new Uint8Array(14), 0, 14);
            Module.win16WriteKept(s.fd).then(function (first) {
              Module.FS.write(s, new Uint8Array(big), 0, big.length);
              return Module.win16WriteKept(s.fd).then(function (second) {
                Date.now = function () { return at + 1; };
                Module.FS.write(s, new Uint8Array(1), 0, 1);
                Date.now = real;
                var mount = Module.FS.lookupPath(path).node.mount;
                mount.type.syncfs(mount, false, function (err) {
                  Module.FS.close(s);
                  Module.FS.unlink(path);
                  Module.vestrolaSync();
                  cb([first, second, String(err && err.name)]);
                });
              });
            });""", big)
        assert got == [True, False, "QuotaExceededError"], got

        p.quota(usage + 64 * 1024 * 1024, wait=False)
        p.click(*SHRINK)
        p.keys("OUT.BMP", Keys.ENTER)
        p.keys("y")
        got = download(p, "OUT.BMP")
        assert got == native("1024x768"), \
            "download differs from vestrola-convert's output"
        assert p.read("OUT.BMP") == got
        assert p.stored()["OUT.BMP"] == got, "OUT.BMP was not stored"

    # Dropped files the storage has no room for are neither opened nor
    # kept, and replace nothing; the page says so. A store that fails
    # otherwise is told on the page until one succeeds.
    def drop_without_room(p):
        small = run.sunset[:54] + run.sunset[54:54 + 3 * 320 * 240]
        p.drop({"SUNSET.BMP": small}, 300, 250)
        p.quota(p.usage() + 16384)
        before = p.pixels().tobytes()
        big = random.Random(1).randbytes(300000)  # does not compress
        p.drop({"BIG.BMP": big, "SUNSET.BMP": big}, 300, 250)
        note = p.notice()
        assert "BIG.BMP, SUNSET.BMP were not opened" in note, note
        assert p.pixels().tobytes() == before, "the program was handed a file"
        # Nothing left of them, the settings aside.
        assert [n for n in p.folder() if n != "vestrola.INI"] == \
            ["SUNSET.BMP"], p.folder()
        assert p.read("SUNSET.BMP") == small, "SUNSET.BMP changed"
        stored = p.stored()
        assert [n for n in sorted(stored) if n != "vestrola.INI"] == \
            ["SUNSET.BMP"], sorted(stored)
        assert stored["SUNSET.BMP"] == small, "the stored SUNSET.BMP changed"

        # A change that does not fit, stored by the page's own sync.
        p.d.execute_script(
            "Module.FS.writeFile('/vestrola/BIG.BMP', new Uint8Array(arguments[0]));"
            "Module.vestrolaSync();", list(big))
        p.wait("return /storage for this page is full/.test("
               "document.getElementById('notice').textContent)", 20)
        p.quota(64 * 1024 * 1024, wait=False)
        p.d.execute_script("Module.vestrolaSync()")
        p.wait("return !/storage for this page is full/.test("
               "document.getElementById('notice').textContent)", 20)
        assert p.stored()["BIG.BMP"] == big, "BIG.BMP was not stored"

    def ref_main():
        with Image.open(os.path.join(run.args.golden, "main.png")) as g:
            return g.convert("RGB").tobytes()

    for name, fn in [("scene main", main_scene),
                     ("scene sysmenu (Alt+Space, Esc, Esc)", sysmenu_scene),
                     ("system menu and Close by mouse", close_by_mouse),
                     ("scene loaded (dropped)", loaded_scene),
                     ("scene about", about_scene),
                     ("scene error (broken file dropped)", error_scene),
                     ("flow: drop, 640 x 480, Shrink/Expand, name, Enter",
                      flow),
                     ("settings and files survive a reload", reload_keeps),
                     ("a save is pending until the settings are stored",
                      save_pending),
                     ("keyboard: Enter, Esc, Tab, Space", keyboard),
                     ("a resized page is a resized desktop", resize)]:
        run.case(name, fn)
    run.case("scene open (the fallback face fetched when needed)",
             open_scene, query="&folder=/tmp/vestrola-golden")
    run.case("pixel ratio 2: same pixels, Screen Size in device pixels",
             ratio_two, ratio=2)
    run.case("storage full: Disk full error, nothing lost; room: downloaded",
             full_storage, room=START_ROOM)
    run.case("storage full: dropped files refused, the page says so",
             drop_without_room, room=START_ROOM)
    run.case("a copy being written is stored once, whole", stored_once)
    app_cases(run, download, native)


def phone(p):
    """A phone held upright: 390 x 844 CSS pixels at 3 device pixels each,
    touch; the page started again on it."""
    p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    p.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
        "enabled": True, "maxTouchPoints": 5})
    p.d.refresh()
    p.open()


def tap(p, x, y):
    """A finger's tap at CSS pixels x, y of the page."""
    for kind, points in [("touchStart", [{"x": x, "y": y}]),
                         ("touchEnd", [])]:
        p.d.execute_cdp_cmd("Input.dispatchTouchEvent",
                            {"type": kind, "touchPoints": points})
    p.settle()


def diff_box(a, b):
    """The box (left, top, right, bottom) of the pixels that differ."""
    return ImageChops.difference(a, b).getbbox()


def give_file(p, script, name, data, taken_in=True):
    """Runs script in the page with a File (name, data) as arguments[0];
    with taken_in, until the page has taken the file in as a drop (a
    script that leaves the page waits for the next page itself)."""
    taken = p.d.execute_script("return Module.vestrolaImports")
    p.d.execute_script("""
        var s = atob(arguments[1]), a = new Uint8Array(s.length);
        for (var i = 0; i < s.length; i++) a[i] = s.charCodeAt(i);
        var file = new File([a], arguments[0]);
        (function () {""" + script + """}).call(null, file);""",
                       name, base64.b64encode(data).decode())
    if taken_in:
        p.wait("return Module.vestrolaImports > %d" % taken, 20)
        p.settle()


def focused(p):
    return p.d.execute_script("return document.activeElement.id")


def open_with_many_files(p):
    """The Open dialog on a folder of 30 pictures: more than its file
    list shows, so that the list has a scroll bar."""
    p.drop({"F%02d.BMP" % i: tiny_bmp() for i in range(30)}, 40, 40)
    p.click(*SELECT)


def same(a, b):
    return a.size == b.size and a.tobytes() == b.tobytes()


def row_shift(before, after):
    """How many pixel rows the list's items moved up from before to after
    (0: not at all, None: not by up to half the list's height)."""
    h = before.height
    for k in range(h // 2 + 1):
        if same(after.crop((0, 0, after.width, h - k)),
                before.crop((0, k, before.width, h))):
            return k
    return None


# The page's mouse, wheel and keys against what the desktop's display
# reports for the same hands: the wheel in whole notches (3 lines each in
# a list), every button of a chord, Alt combinations the browser lets
# through, and AltGr as the key that types, not as Alt.
def input_cases(run):
    def items(p):
        return p.pixels().crop(FILE_ITEMS)

    def wheel_file_list(p):
        open_with_many_files(p)
        top = items(p)
        x, y = FILE_LIST
        # One notch of a mouse, as Chromium reports it.
        p.wheel(x, y, 120)
        one = items(p)
        k = row_shift(top, one)
        # Three lines: the items' pictures moved by a multiple of 3 rows.
        assert k and k % 3 == 0, "one notch moved the items %r rows" % k
        p.wheel(x, y, -120)
        assert same(items(p), top), "a notch up did not come back"
        # A movement of a trackpad in small steps: one notch's distance is
        # one notch, not one for each step.
        for _ in range(5):
            p.wheel(x, y, 20)
        assert same(items(p), one), "five steps of 20 pixels: shift %r, " \
            "one notch %r" % (row_shift(top, items(p)), k)
        p.wheel(x, y, -100)
        assert same(items(p), top)
        # A browser whose notch is half as many pixels: still a notch.
        p.wheel(x, y, 50)
        assert same(items(p), one), "50 pixels are not a notch"
        p.wheel(x, y, -50)
        assert same(items(p), top)
        # Three notches that came as one event scroll as far as three
        # notches one by one.
        p.wheel(x, y, 300)
        three = items(p)
        p.wheel(x, y, -300)
        assert same(items(p), top)
        for _ in range(3):
            p.wheel(x, y, 100)
        assert same(items(p), three), "300 pixels at once scrolled as %r, " \
            "three notches as %r" % (row_shift(top, three),
                                     row_shift(top, items(p)))
        assert not same(three, one)
        # Wheels that count lines: three lines are a notch.
        p.wheel(x, y, -300)
        p.wheel(x, y, 3, mode=1)
        assert same(items(p), one), "3 lines did not scroll as a notch"
        # A huge delta goes to the end, not round to the other way.
        p.wheel(x, y, -300)
        p.wheel(x, y, 1000000)
        end = items(p)
        assert not same(end, top) and not same(end, three), "not at the end"
        p.wheel(x, y, -1000000)
        assert same(items(p), top)
        # The scroll bar followed: the thumb is elsewhere than at the top.
        p.wheel(x, y, -100)
        bar = (238, 194, 255, 284)
        sb_top = p.pixels().crop(bar)
        p.wheel(x, y, 100)
        assert not same(p.pixels().crop(bar), sb_top), "the thumb stayed"

    # An open drop-down list has the wheel, wherever the mouse is: the
    # file list under the mouse stays as it was, and the list stays open
    # with its choice. Once it is closed the file list scrolls again.
    def wheel_dropdown(p):
        open_with_many_files(p)
        closed = p.pixels()
        p.click(*TYPES_ARROW)
        dropped = p.pixels()
        assert not same(dropped, closed), "the list of types did not open"
        p.wheel(*FILE_LIST, 120)
        p.wheel(170, 355, 120)  # over the open list
        assert same(p.pixels(), dropped), "the wheel changed the screen"
        p.keys(Keys.ESCAPE)
        p.wheel(*FILE_LIST, 120)
        assert row_shift(closed.crop(FILE_ITEMS), items(p)), \
            "the file list did not scroll after the list closed"

    # Alt+letter in the Open dialog goes to its labels' mnemonics ("File
    # &Name:", "List Files of &Type:", "&Directories:"), whether the
    # browser's key is the letter or (Option on a Mac, another script)
    # only its code names it.
    def alt_mnemonics(p):
        # The main window's template has no mnemonics: Alt+letter there
        # changes nothing.
        before = p.pixels()
        p.alt("s", "KeyS", 83)
        p.alt("6", "Digit6", 54)
        assert same(p.pixels(), before), "Alt+S or Alt+6 changed the window"
        # Alt alone, let go, selects the system-menu box and leaves
        # nothing held: after Esc leaves the box, Space presses the
        # focused button (the Open dialog), not Alt+Space's menu.
        p.key_event("rawKeyDown", "Alt", "AltLeft", 18, 1)
        p.key_event("keyUp", "Alt", "AltLeft", 18, 0)
        assert not same(p.pixels(), before), "Alt alone selected nothing"
        p.keys(Keys.ESCAPE)
        assert same(p.pixels(), before), "Esc did not leave the box"
        p.keys(" ")
        with Image.open(os.path.join(run.args.golden, "sysmenu.png")) as g:
            assert not same(p.pixels(), g.convert("RGB")), "a system menu"
        assert not same(p.pixels(), before), "Space pressed nothing"
        p.keys(Keys.ESCAPE)
        run.same_as_golden(p, "main")
        open_with_many_files(p)
        start = p.pixels()
        p.keys(Keys.TAB, Keys.TAB, Keys.TAB)
        on_types = p.pixels()
        assert not same(on_types, start)
        p.keys(Keys.TAB, Keys.TAB, Keys.TAB, shift=True)
        assert same(p.pixels(), start), "Shift+Tab did not come back"
        p.alt("t", "KeyT", 84)
        assert same(p.pixels(), on_types), "Alt+T is not the types' box"
        p.alt("n", "KeyN", 78)
        assert same(p.pixels(), start), "Alt+N is not the file name"
        p.alt("\u2020", "KeyT", 84)  # Option+T on a Mac
        assert same(p.pixels(), on_types), "Alt+T by its code failed"
        # Alt+Down opens the box with the focus, as a click on its arrow.
        p.alt("ArrowDown", "ArrowDown", 40)
        dropped = p.pixels()
        p.keys(Keys.ESCAPE)
        p.click(*TYPES_ARROW)
        assert same(p.pixels(), dropped), "Alt+Down did not open the list"
        p.keys(Keys.ESCAPE)
        p.alt("\u02dc", "KeyN", 78)  # Option+N: a dead tilde on a Mac
        assert same(p.pixels(), start), "Alt+N by its code failed"
        # Alt+D: the folders' list, two Tabs on from the file name.
        p.keys(Keys.TAB, Keys.TAB)
        on_dirs = p.pixels()
        p.keys(Keys.TAB, Keys.TAB, shift=True)
        assert same(p.pixels(), start)
        p.alt("d", "KeyD", 68)
        assert same(p.pixels(), on_dirs), "Alt+D is not the folders' list"

    # A message box's buttons by Alt+letter: "Replace existing file?"
    # answered No and then Yes.
    def alt_message_box(p):
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys("OUT.BMP", Keys.ENTER)
        p.wait("return Module.vestrolaDownloads.length == 1", 20)
        p.settle()
        saved = p.pixels()
        p.click(*SHRINK)
        save_as = p.pixels()
        p.keys("OUT.BMP", Keys.ENTER)
        asked = p.pixels()
        assert not same(asked, save_as), "no question"
        p.alt("n", "KeyN", 78)
        assert p.d.execute_script(
            "return Module.vestrolaDownloads.length") == 1
        # Back in Save As, with the name still there: Enter asks again.
        p.keys(Keys.ENTER)
        assert same(p.pixels(), asked), "Alt+N did not go back to Save As"
        p.alt("y", "KeyY", 89)
        p.wait("return Module.vestrolaDownloads.length == 2", 20)
        p.settle()
        assert same(p.pixels(), saved), "Alt+Y left a box open"

    # Alt+F4 closes the active box and, on the main window, ends the
    # program: the page says so.
    def alt_f4(p):
        p.drop({"BROKEN.BMP": BROKEN}, 300, 250)
        run.same_as_golden(p, "error")
        p.alt("F4", "F4", 115)
        run.same_as_golden(p, "main")
        p.click(*SYSMENU_BOX)
        p.click(*ABOUT_ITEM)
        with Image.open(os.path.join(run.args.golden, "main.png")) as g:
            assert not same(p.pixels(), g.convert("RGB")), "no About box"
        p.alt("F4", "F4", 115)
        run.same_as_golden(p, "main")
        assert not p.d.execute_script(
            "return getComputedStyle(document.getElementById('ended'))"
            ".display != 'none'"), "ended too soon"
        p.alt("F4", "F4", 115)
        p.wait("return Module.vestrolaExitCode === 0", 10)
        assert p.d.execute_script(
            "return getComputedStyle(document.getElementById('ended'))"
            ".display") == "block", "the page does not say it ended"
        assert window_origin(p.pixels()) is None, "a window is still there"

    # The system menu's letters after Alt+Space: N minimises, and from the
    # icon's menu C closes.
    def sysmenu_letters(p):
        p.keys(" ", alt=True)
        p.keys("n")
        img = p.pixels()
        assert window_origin(img)[1] > 400, window_origin(img)
        p.keys(" ", alt=True)
        p.keys("c")
        p.wait("return Module.vestrolaExitCode === 0", 10)

    # AltGr is the key that types a layout's third characters (@ on a
    # German keyboard), not Alt: the name keeps its @.
    def altgr_types(p):
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys("A")
        p.key_event("rawKeyDown", "AltGraph", "AltRight", 225)
        p.key_event("keyDown", "@", "KeyQ", 81, text="@")
        p.key_event("keyUp", "@", "KeyQ", 81)
        p.key_event("keyUp", "AltGraph", "AltRight", 225)
        p.keys("B.BMP", Keys.ENTER)
        p.wait("return Module.vestrolaDownloads.length == 1", 20)
        names = p.d.execute_script("return Module.vestrolaDownloads")
        assert names == ["A@B.BMP"], names

    # Two buttons at once: the left one let go while the right one is
    # still down is a left button up, as on the desktop; the radio button
    # under them is chosen and the next click works.
    def chord(p):
        def m(kind, x, y, button, buttons):
            p.d.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": button,
                "buttons": buttons, "clickCount": 1})
        with Image.open(os.path.join(run.args.golden, "main.png")) as g:
            x, y = RADIO["screen"]
            chosen = g.convert("RGB").crop((x - 6, y - 6, x + 6, y + 6))

        def is_chosen(img, name):
            x, y = RADIO[name]
            return same(img.crop((x - 6, y - 6, x + 6, y + 6)), chosen)

        x, y = RADIO["640"]
        m("mouseMoved", x, y, "none", 0)
        m("mousePressed", x, y, "left", 1)
        m("mousePressed", x, y, "right", 3)
        m("mouseReleased", x, y, "left", 2)
        m("mouseReleased", x, y, "right", 0)
        p.settle()
        assert is_chosen(p.pixels(), "640"), "the chord chose nothing"
        p.click(*RADIO["1024"])
        assert is_chosen(p.pixels(), "1024"), "the next click was lost"

    for name, fn in [("wheel: the Open dialog's file list", wheel_file_list),
                     ("wheel: an open drop-down list has it", wheel_dropdown),
                     ("Alt: the Open dialog's mnemonics", alt_mnemonics),
                     ("Alt: a message box's buttons", alt_message_box),
                     ("Alt+F4: boxes close, the program ends", alt_f4),
                     ("Alt+Space: the system menu's letters", sysmenu_letters),
                     ("AltGr types its character", altgr_types),
                     ("mouse: a chord of two buttons", chord)]:
        run.case(name, fn)


def page_cases(run):
    """The page as a browser treats it: hidden and shown, open in two
    windows, given folders and files it cannot read, and names of its own
    files dropped on it."""
    def convert_to_640(p):
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys("OUT.BMP", Keys.ENTER)
        got = run.download("OUT.BMP")
        assert got == run.native("640x480"), \
            "download differs from vestrola-convert's output"

    # Another tab over the page and back, then the page frozen and woken
    # as a browser does to a tab left in the background: the program saves
    # its settings on being hidden, and goes on as before.
    def hidden_and_shown(p):
        first = p.d.current_window_handle
        p.d.switch_to.new_window("tab")
        p.d.switch_to.window(first)
        assert p.d.execute_script("return document.visibilityState") == \
            "visible"
        p.d.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
        p.d.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        p.settle()
        assert p.errors() == [], p.errors()
        convert_to_640(p)
        assert p.errors() == [], p.errors()
        assert "vestrola.INI" in p.stored("/program"), "no settings stored"

    # Windows A and B of the page on one profile: what each stores stays,
    # and each hears of the other's files.
    def two_windows(p):
        a = p.d.current_window_handle
        p.d.switch_to.new_window("window")
        b = p.d.current_window_handle
        p.open()
        p.drop({"fromB.bmp": tiny_bmp()}, 300, 250)
        p.wait("return Module.vestrolaSyncIdle()", 20)
        assert "fromB.bmp" in p.stored(), "B's file was not stored"
        p.d.switch_to.window(a)
        p.drop({"fromA.bmp": tiny_bmp()}, 300, 250)
        p.click(*RADIO["640"])  # A's settings, stored soon after
        p.saved()
        stored = p.stored()
        assert sorted(stored) == ["fromA.bmp", "fromB.bmp"], sorted(stored)
        assert "vestrola.INI" in p.stored("/program"), "no settings stored"
        p.wait("return Module.vestrolaFiles().indexOf('fromB.bmp') >= 0", 10)
        p.d.switch_to.window(b)
        p.wait("return Module.vestrolaFiles().indexOf('fromA.bmp') >= 0", 10)
        p.d.close()
        p.d.switch_to.window(a)
        p.reload()
        assert p.files() == ["fromA.bmp", "fromB.bmp"], p.files()

    # What a drop holds that the browser cannot read is named on the page;
    # the rest is stored and the first file opens, as a drop of it alone.
    def opened_as_alone(p, name):
        shown = p.pixels()
        with Image.open(os.path.join(run.args.golden, "main.png")) as g:
            assert not same(shown, g.convert("RGB")), "nothing was opened"
        p.drop({name: run.sunset}, 300, 250)
        assert same(p.pixels(), shown), "the drop opened something else"

    def folder_in_drop(p):
        d = os.path.join(run.tmp, "drop")
        os.makedirs(os.path.join(d, "pictures"))
        with open(os.path.join(d, "pic.bmp"), "wb") as f:
            f.write(run.sunset)
        data = {"items": [], "dragOperationsMask": 1,
                "files": [os.path.join(d, "pictures"),
                          os.path.join(d, "pic.bmp")]}
        for kind in ("dragEnter", "dragOver", "drop"):
            p.d.execute_cdp_cmd("Input.dispatchDragEvent", {
                "type": kind, "x": 300, "y": 250, "data": data})
        p.wait("return Module.vestrolaFiles().length > 0", 10)
        p.settle()
        assert p.files() == ["pic.bmp"], p.files()
        note = p.notice()
        assert "pictures was not opened: the browser could not read it" \
            in note, note
        opened_as_alone(p, "pic.bmp")

    def unreadable_in_drop(p):
        # A file the browser finds changed or gone when it reads it.
        p.d.execute_script("""
            var read = Blob.prototype.arrayBuffer;
            Blob.prototype.arrayBuffer = function () {
              return this.name === 'GONE.BMP' ? Promise.reject(
                new DOMException('gone', 'NotReadableError')) : read.call(this);
            };""")
        p.drop({"GONE.BMP": run.sunset, "SUNSET.BMP": run.sunset,
                "LATER.BMP": tiny_bmp()}, 300, 250)
        assert p.files() == ["LATER.BMP", "SUNSET.BMP"], p.files()
        assert sorted(p.stored()) == ["LATER.BMP", "SUNSET.BMP"]
        note = p.notice()
        assert "GONE.BMP was not opened: the browser could not read it" \
            in note, note
        opened_as_alone(p, "SUNSET.BMP")

    # The settings live where no dropped name reaches them: a dropped
    # vestrola.INI is a file of the user's, and a name like those of the
    # files the program is writing is refused. Settings that an earlier
    # page kept in the user's folder are moved to their own on the next
    # start.
    def own_files(p):
        p.drag(320, 126, 300, 100)  # the caption, 20 left and 26 up
        moved = window_origin(p.pixels())
        assert moved == (MAIN[0] - 20, MAIN[1] - 26), moved
        p.drop({"vestrola.INI": b"[Settings]\r\nWindowPos=0 0\r\n",
                ".~1-0.tmp": tiny_bmp()}, 40, 40)
        note = p.notice()
        assert ".~1-0.tmp was not opened: the page keeps such names" in note, \
            note
        p.keys(Keys.ENTER)  # the error box of the INI file, not a picture
        p.reload()
        assert window_origin(p.pixels()) == moved, window_origin(p.pixels())
        assert p.files() == ["vestrola.INI"], p.files()
        assert p.folder() == ["vestrola.INI"], p.folder()
        settings = bytes(p.d.execute_script(
            "return Array.from(Module.FS.readFile('/program/vestrola.INI'))"))
        # As an earlier page kept them: in the user's folder, none in the
        # program's. The page is left first, so that nothing of it writes.
        p.d.get(p.url + "elsewhere.html")
        p.d.execute_async_script("""
            var done = arguments[1], text = new Uint8Array(arguments[0]);
            indexedDB.open('/program').onsuccess = function (e) {
              var t = e.target.result.transaction(['FILE_DATA'], 'readwrite');
              t.objectStore('FILE_DATA').delete('/program/vestrola.INI');
              t.oncomplete = function () {
                indexedDB.open('/vestrola').onsuccess = function (e) {
                  var t = e.target.result.transaction(['FILE_DATA'],
                                                      'readwrite');
                  t.objectStore('FILE_DATA').put({timestamp: new Date(),
                    mode: 33206, contents: text}, '/vestrola/vestrola.INI');
                  t.oncomplete = function () { done(); };
                };
              };
            };""", list(settings))
        p.open()
        assert window_origin(p.pixels()) == moved, window_origin(p.pixels())
        assert p.folder() == [], p.folder()
        assert "vestrola.INI" not in p.stored()
        assert p.stored("/program")["vestrola.INI"] == settings

    for name, fn in [("hidden and shown, then a conversion", hidden_and_shown),
                     ("two windows keep each other's files", two_windows),
                     ("drop: a folder with a picture", folder_in_drop),
                     ("drop: a file the browser cannot read",
                      unreadable_in_drop),
                     ("drop: names of the page's own files", own_files)]:
        run.case(name, fn)


# The page as a web application: installable with its icon and file
# handler, offline once visited, files from everywhere a web application
# takes them, the keyboard out of the canvas, keys without a code, a phone.
def app_cases(run, download, native):
    def converts(p, name):
        """The picture the program holds, converted to 640 x 480 and
        downloaded: the bytes vestrola-convert makes of SUNSET.BMP."""
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys(name, Keys.ENTER)
        assert download(p, name) == native("640x480"), \
            name + " differs from vestrola-convert's output"

    def fetch(p, path):
        """Status, type and bytes of one of the page's files."""
        return p.d.execute_async_script("""
            var cb = arguments[1];
            fetch(arguments[0]).then(function (r) {
              return r.arrayBuffer().then(function (b) {
                cb([r.status, r.headers.get('Content-Type'), b.byteLength]);
              });
            }).catch(function (e) { cb([0, String(e), 0]); });""", path)

    def manifest(p):
        got = p.d.execute_cdp_cmd("Page.getAppManifest", {})
        assert got["url"].endswith("/manifest.webmanifest"), got["url"]
        assert got["errors"] == [], got["errors"]
        m = json.loads(got["data"])
        for k, v in [("name", "Vestrola"), ("short_name", "Vestrola"),
                     ("display", "standalone"), ("start_url", "./"),
                     ("theme_color", "#008080"),
                     ("background_color", "#008080")]:
            assert m[k] == v, (k, m.get(k))
        assert "BMP" in m["description"], m["description"]
        # The icons are the program's own, at their sizes.
        sizes = {}
        for icon in m["icons"]:
            w, h = p.d.execute_async_script("""
                var cb = arguments[1], im = new Image();
                im.onload = function () { cb([im.naturalWidth, im.naturalHeight]); };
                im.onerror = function () { cb([0, 0]); };
                im.src = arguments[0];""", icon["src"])
            sizes[icon["sizes"]] = (w, h)
        assert sizes == {"192x192": (192, 192), "512x512": (512, 512)}, sizes
        handler = m["file_handlers"][0]["accept"]
        assert sorted(handler) == ["image/bmp", "image/x-bmp",
                                   "image/x-ms-bmp"], handler
        assert all(v == [".bmp"] for v in handler.values()), handler
        share = m["share_target"]
        assert share["method"] == "POST" and share["params"]["files"], share
        status, kind, size = fetch(p, "favicon.ico")
        assert status == 200 and size > 22, (status, kind, size)
        # The page says what it is and what to do.
        assert "BMP" in p.d.title, p.d.title
        desc = p.d.execute_script(
            "return document.querySelector('meta[name=description]').content")
        assert "BMP" in desc, desc
        hint = p.d.execute_script(
            "return document.getElementById('hint').innerText")
        assert "Ctrl+F6" in hint and "BMP" in hint, hint

    def wait_offline_ready(p):
        """The service worker controls the page and holds every file."""
        p.wait("return !!navigator.serviceWorker.controller", 20)
        p.wait("""return window.vestrolaCached === true || (caches.keys().then(
            function (k) { return Promise.all(k.map(function (n) {
              return caches.open(n).then(function (c) { return c.keys(); });
            })); }).then(function (all) {
              window.vestrolaCached = all.some(function (x) {
                var urls = x.map(function (r) { return r.url; });
                return ['/', '/index.js', '/index.wasm', '/index.data',
                        '/loader.js'].every(function (end) {
                  return urls.some(function (u) {
                    return u.slice(-end.length) === end; }); }); });
            }), false)""", 30)

    # One visit, the network off (DevTools' offline, which Chromium does
    # not apply to a service worker's own fetches, and the host stopped
    # too), a reload: the page starts from the service worker's copy and
    # converts.
    def offline(p):
        wait_offline_ready(p)
        run.copy_server.terminate()
        run.copy_server.wait()
        p.d.execute_cdp_cmd("Network.enable", {})
        p.d.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1,
            "uploadThroughput": -1})
        p.d.refresh()
        p.open()
        run.same_as_golden(p, "main")
        status = fetch(p, "not-kept.txt")[0]
        assert status == 0, "the network is still there (%s)" % status
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        converts(p, "OFFLINE.BMP")

    # A new build is a new version of the service worker: its cache
    # replaces the old one. The page is served from a copy of its own
    # here, whose sw.js says another version.
    def new_build(p):
        wait_offline_ready(p)
        before = p.d.execute_async_script(
            "var cb = arguments[0]; caches.keys().then(cb);")
        assert len(before) == 1 and before[0].startswith("vestrola-"), before
        sw = os.path.join(run.page_copy, "sw.js")
        with open(sw) as f:
            text = f.read()
        old = before[0][len("vestrola-"):]
        assert ("'%s'" % old) in text, "sw.js does not hold " + old
        with open(sw, "w") as f:
            f.write(text.replace("'%s'" % old, "'next%s'" % old[4:]))
        p.d.execute_async_script("""
            var cb = arguments[0];
            navigator.serviceWorker.getRegistration().then(function (r) {
              return r.update(); }).then(function () { cb(); }, cb);""")
        p.wait("""return caches.keys().then(function (k) {
            window.vestrolaCaches = k; }), JSON.stringify(window.vestrolaCaches)
            == JSON.stringify(['vestrola-next%s'])""" % old[4:], 30)

    # The canvas keeps Tab for the program's dialogs; Ctrl+F6, as the
    # page says, takes the keyboard to the page's buttons, Tab goes
    # between them and Shift+Tab or Ctrl+F6 back to the desktop.
    def focus_key(p):
        assert focused(p) == "screen", focused(p)
        for _ in range(12):
            p.keys(Keys.TAB)
        assert focused(p) == "screen", "Tab left the desktop"
        for _ in range(12):
            p.keys(Keys.TAB, shift=True)
        assert focused(p) == "screen", "Shift+Tab left the desktop"
        ctrl_f6 = ActionChains(p.d).key_down(Keys.CONTROL).send_keys(
            Keys.F6).key_up(Keys.CONTROL)
        ctrl_f6.perform()
        assert focused(p) == "open", focused(p)
        run.same_as_golden(p, "main")  # the program saw nothing of it
        p.keys(Keys.TAB)
        assert focused(p) == "empty", focused(p)
        p.keys(Keys.TAB, shift=True)
        assert focused(p) == "open", focused(p)
        p.keys(Keys.TAB, shift=True)
        assert focused(p) == "screen", focused(p)
        ctrl_f6.perform()
        ctrl_f6.perform()
        assert focused(p) == "screen", focused(p)
        tags = p.d.execute_script(
            "return ['open', 'empty'].map(function (id) {"
            " var b = document.getElementById(id); return b.tagName + ' ' +"
            " b.tabIndex; })")
        assert tags == ["BUTTON 0", "BUTTON 0"], tags

    # "Empty folder" by keyboard alone: it asks, naming how many files
    # go; "Keep them" keeps them, "Remove" removes them.
    def empty_asks(p):
        p.drop({"A.BMP": tiny_bmp(), "B.BMP": tiny_bmp()}, 40, 40)
        ActionChains(p.d).key_down(Keys.CONTROL).send_keys(Keys.F6).key_up(
            Keys.CONTROL).perform()
        p.keys(Keys.TAB, Keys.ENTER)
        text = p.d.execute_script(
            "return document.getElementById('ask').open &&"
            " document.getElementById('ask-text').textContent")
        assert text == "Remove the 2 files kept in this browser?", text
        p.keys(Keys.ENTER)  # "Keep them" has the focus
        # Answered: the box has closed and the desktop has the keys again.
        p.wait("return document.activeElement.id == 'screen'", 5)
        assert p.files() == ["A.BMP", "B.BMP"], p.files()
        ActionChains(p.d).key_down(Keys.CONTROL).send_keys(Keys.F6).key_up(
            Keys.CONTROL).perform()
        p.keys(Keys.TAB, Keys.ENTER)
        p.keys(Keys.TAB, shift=True)
        p.keys(Keys.ENTER)  # "Remove"
        p.wait("return document.activeElement.id == 'screen'", 5)
        assert p.files() == [], p.files()

    # On-screen keyboards, remote desktops and automation send Enter with
    # no physical code: it still presses Save As's default button.
    def key_without_code(p):
        p.drop({"SUNSET.BMP": run.sunset}, 40, 40)
        p.click(*RADIO["640"])
        p.click(*SHRINK)
        p.keys("NOCODE.BMP")
        for kind in ["keydown", "keyup"]:
            p.d.execute_script("""
                document.getElementById('screen').dispatchEvent(
                  new KeyboardEvent(arguments[0], {key: 'Enter', code: '',
                    bubbles: true, cancelable: true}));""", kind)
        assert download(p, "NOCODE.BMP") == native("640x480")

    # A real Ctrl+V goes on to the browser, which fires paste; a file
    # pasted is loaded as a drop.
    def paste(p):
        ActionChains(p.d).key_down(Keys.CONTROL).send_keys("v").key_up(
            Keys.CONTROL).perform()
        p.wait("return Module.vestrolaPastes === 1", 5)
        give_file(p, """
            var dt = new DataTransfer();
            dt.items.add(arguments[0]);
            document.getElementById('screen').dispatchEvent(
              new ClipboardEvent('paste', {clipboardData: dt, bubbles: true,
                cancelable: true}));""", "SUNSET.BMP", run.sunset)
        assert p.files() == ["SUNSET.BMP"], p.files()
        converts(p, "PASTED.BMP")

    # The installed page opened by the system for a BMP file: its launch
    # queue (simulated, as a test cannot install the page) gives the file.
    def launch_queue(p):
        p.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "Object.defineProperty(window, 'launchQueue', {value:"
                      " {setConsumer: function (f) { window.launched = f; }}});"})
        p.d.refresh()
        p.open()
        give_file(p, """
            var f = arguments[0];
            window.launched({files: [{kind: 'file', name: f.name,
              getFile: function () { return Promise.resolve(f); }}]});""",
                  "SUNSET.BMP", run.sunset)
        assert p.files() == ["SUNSET.BMP"], p.files()
        converts(p, "LAUNCHED.BMP")

    # Shared to the installed page (its share target): the form the system
    # posts, taken by the service worker; the page opens with the file.
    def share_target(p):
        wait_offline_ready(p)
        give_file(p, """
            var dt = new DataTransfer();
            dt.items.add(arguments[0]);
            var form = document.createElement('form');
            form.method = 'POST';
            form.enctype = 'multipart/form-data';
            form.action = 'share';
            var input = document.createElement('input');
            input.type = 'file';
            input.name = 'files';
            input.files = dt.files;
            form.appendChild(input);
            document.body.appendChild(form);
            form.submit();""", "SUNSET.BMP", run.sunset, taken_in=False)
        p.wait("return location.search == '?shared'", 20)
        p.wait("return typeof Module !== 'undefined' &&"
               " (Module.vestrolaPainted || 0) > 0", 30)
        p.wait("return Module.vestrolaFiles &&"
               " Module.vestrolaFiles().length == 1", 20)
        p.settle()
        assert p.files() == ["SUNSET.BMP"], p.files()
        converts(p, "SHARED.BMP")

    # A file chosen while the program still downloads (slowly here) is
    # held and loaded once it runs; the page shows the bytes meanwhile.
    def early_file(p):
        src = os.path.join(run.tmp, "SUNSET.BMP")
        with open(src, "wb") as f:
            f.write(run.sunset)
        p.d.execute_cdp_cmd("Network.enable", {})
        p.d.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        p.d.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        p.d.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 20,
            "downloadThroughput": 250 * 1024, "uploadThroughput": -1})
        p.d.get(p.url + "?caret=steady")
        p.wait("return /program [1-9][0-9]* KB of [0-9]+ KB/.test("
               "document.getElementById('loading-text').textContent)", 30)
        assert not p.d.execute_script("return Module.vestrolaPainted"), \
            "the program ran before the test could choose a file"
        doc = p.d.execute_cdp_cmd("DOM.getDocument", {})
        node = p.d.execute_cdp_cmd("DOM.querySelector", {
            "nodeId": doc["root"]["nodeId"], "selector": "#picker"})
        p.d.execute_cdp_cmd("DOM.setFileInputFiles", {
            "files": [src], "nodeId": node["nodeId"]})
        text, held = p.d.execute_script(
            "return ['loading-text', 'loading-held'].map(function (id) {"
            " return document.getElementById(id).textContent; })")
        assert not p.d.execute_script("return Module.vestrolaPainted"), \
            "the program ran before the file was chosen"
        assert held == "The file is opened once Vestrola has started.", held
        p.d.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1,
            "uploadThroughput": -1})
        p.wait("return (Module.vestrolaPainted || 0) > 0", 60)
        p.wait("return Module.vestrolaFiles().length == 1", 20)
        p.settle()
        assert p.files() == ["SUNSET.BMP"], p.files()
        assert re.search(r"program \d+ KB of \d+ KB, data \d+ KB", text), text
        assert not p.d.execute_script(
            "return document.getElementById('loading').offsetParent"), \
            "the loading box stays"
        converts(p, "EARLY.BMP")

    # A phone: the desktop keeps 640 x 480 of the program's pixels at
    # least, shown whole; the Open and Save As dialogs lie wholly on it,
    # and text typed on the phone's keyboard (the hidden input, focused
    # while File Name has the caret) reaches File Name.
    def on_phone(p):
        phone(p)
        c = p.d.execute_script("""
            var c = document.getElementById('screen'),
                r = c.getBoundingClientRect(), v = visualViewport;
            return [c.width, c.height, r.left, r.top, r.right, r.bottom,
                    v.width, v.height, v.scale];""")
        assert c[0] >= 640 and c[1] >= 480, c
        # The whole desktop in the phone's 390 x 844, not zoomed.
        assert c[6:] == [390, 844, 1], c
        assert c[2] >= 0 and c[3] >= 0 and c[4] <= 390 and c[5] <= 844, c
        k = (c[4] - c[2]) / c[0]  # CSS pixels for each of the program's
        start = p.pixels()
        ox, oy = window_origin(start)

        def tap_at(x, y):  # a point of the 640 x 480 main window
            tap(p, c[2] + (ox + x - MAIN[0]) * k, c[3] + (oy + y - MAIN[1]) * k)

        def on_screen(img, what):
            box = diff_box(start, img)
            assert box, what + " did not open"
            assert box[0] > 0 and box[1] > 0 and box[2] < img.width and \
                box[3] < img.height, "%s runs off the screen: %s in %s" % (
                    what, box, img.size)

        tap_at(*SELECT)
        on_screen(p.pixels(), "the Open dialog")
        p.wait("return document.activeElement.id == 'typing'", 5)
        p.key_event("rawKeyDown", "Escape", "Escape", 27)
        p.key_event("keyUp", "Escape", "Escape", 27)
        p.settle()
        assert same(p.pixels(), start), "Esc did not close the Open dialog"
        assert focused(p) == "screen", focused(p)
        p.drop({"SUNSET.BMP": run.sunset}, 10, 10)
        start = p.pixels()
        tap_at(*RADIO["640"])
        start = p.pixels()
        tap_at(*SHRINK)
        on_screen(p.pixels(), "the Save As dialog")
        p.wait("return document.activeElement.id == 'typing'", 5)
        # Composed (an input method's, a swipe keyboard's word), then
        # typed: each character once.
        p.d.execute_cdp_cmd("Input.imeSetComposition", {
            "text": "PHO", "selectionStart": 3, "selectionEnd": 3})
        p.d.execute_cdp_cmd("Input.insertText", {"text": "PHONE"})
        p.d.execute_cdp_cmd("Input.insertText", {"text": ".BMP"})
        p.settle()
        p.key_event("rawKeyDown", "Enter", "Enter", 13)
        p.key_event("char", "Enter", "Enter", 13, text="\r")
        p.key_event("keyUp", "Enter", "Enter", 13)
        assert download(p, "PHONE.BMP") == native("640x480")

    # The first screen is drawn with the two raster faces: the outline
    # faces are fetched after it, and are then where fontconfig looks.
    def faces_later(p):
        p.wait("return !!Module.vestrolaFacesAt", 20)
        got = p.d.execute_script("""
            var paint = performance.getEntriesByName('vestrola-first-paint')[0];
            return performance.getEntriesByType('resource').filter(function (e) {
              return /LiberationSans/.test(e.name);
            }).map(function (e) { return e.startTime >= paint.startTime; });""")
        assert got == [True] * 4, got
        names = p.d.execute_script(
            "return Module.FS.readdir('/usr/share/fonts/truetype/liberation')")
        assert sorted(n for n in names if n.endswith(".ttf")) == [
            "LiberationSans-Bold.ttf", "LiberationSans-BoldItalic.ttf",
            "LiberationSans-Italic.ttf", "LiberationSans-Regular.ttf"], names

    for name, fn in [("app: manifest, icons, file handler, title, hint",
                      manifest),
                     ("app: the outline faces come after the first paint",
                      faces_later),
                     ("app: Ctrl+F6 to the page's buttons and back",
                      focus_key),
                     ("app: Empty folder asks how many go", empty_asks),
                     ("app: Enter with no code presses the default button",
                      key_without_code),
                     ("app: Ctrl+V fires paste, a pasted file loads", paste),
                     ("app: a file from the launch queue loads", launch_queue),
                     ("app: a file shared to the page loads", share_target),
                     ("app: a file chosen while loading is loaded",
                      early_file),
                     ("app: a phone shows the dialogs, types into File Name",
                      on_phone)]:
        run.case(name, fn)
    run.serve_copy()
    try:
        run.case("app: a new build replaces the old cache", new_build)
        run.case("app: offline after one visit, a reload converts", offline)
    finally:
        run.stop_copy()


if __name__ == "__main__":
    sys.exit(main())
