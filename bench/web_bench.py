#!/usr/bin/python3
"""web_bench.py - the web page's size and speed, in headless Chromium.

    web_bench.py [--page build/web] [--convert EXE] [--rounds N]

Prints a table: the bytes a static host sends before the first paint
(every file the page has fetched by then, as its .gz and .br copies
beside it in the page's folder, which such a host sends, or as it is
where it has none), the time from
navigation
to the first painted main window, and a 4000 x 3000 24-bit file converted
to 1280 x 1024 inside the page beside the native vestrola-convert's time
in the same run, every time taken inside the page by its own clock. The
page's time is the program's load (from the drop reaching the program to
the last paint of the loaded window: reading the file, the preview) plus
the conversion (from Enter in the Save As box to the download offered),
set against vestrola-convert's whole run (start, read, convert, write).
The browser handing the dropped file to the page (its bytes copied out of
the browser's file store) comes before the program sees it, as a copy onto
the machine would come before vestrola-convert runs: it is reported, and
the whole from the drop to the download is set against native too.
Goals: 0.8 MB compressed, 1.5 s, 3 times native.

A drop of many small files, from the drop to the program being handed
them (each stored in the browser's storage first), is timed at 500 and at
2,000 files: the time grows linearly when the larger takes about four
times as long. --drops measures only that.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
import bmpfiles  # noqa: E402
import browser_test as bt  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


def first_paint_files(p):
    """The page's files the browser had fetched when the program first
    painted: the page itself and every resource that ended before."""
    names = p.d.execute_script("""
        var t = performance.getEntriesByName('vestrola-first-paint')[0].startTime;
        return performance.getEntriesByType('resource').filter(function (e) {
          return e.responseEnd <= t;
        }).map(function (e) { return new URL(e.name).pathname; });""")
    return ["index.html"] + sorted(set(n.lstrip("/") for n in names))


def size(path, ext):
    """The bytes a host sends for path: its compressed copy (ext), or the
    file itself where it has none (a PNG is compressed already)."""
    if not os.path.exists(path):
        raise SystemExit("%s is missing: build the page with scripts/web.sh"
                         % path)
    return os.path.getsize(path + ext if os.path.exists(path + ext) else path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default="build/web")
    ap.add_argument("--convert",
                    default="build/release/tools/convert/vestrola-convert")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--drops", action="store_true",
                    help="only the drops of many files")
    a = ap.parse_args()
    if a.drops:
        return drops(a)

    tmp = tempfile.mkdtemp(prefix="vestrola-bench-")
    src = os.path.join(tmp, "BIG.BMP")
    data = bmpfiles.data(4000, 3000, 24)
    with open(src, "wb") as f:
        f.write(data)
    native = []
    for _ in range(a.rounds):
        t = time.perf_counter()
        subprocess.run([a.convert, src, os.path.join(tmp, "OUT.BMP"),
                        "1280x1024"], check=True)
        native.append(time.perf_counter() - t)

    srv, url = serve(a.page)
    paints, page, loads, handover = [], [], [], []
    try:
        for r in range(a.rounds):
            d = os.path.join(tmp, "r%d" % r)
            os.makedirs(d)
            p = bt.Page(url, d + "/profile", d)
            try:
                paints.append(p.d.execute_script(
                    "return performance.getEntriesByName("
                    "'vestrola-first-paint')[0].startTime") / 1000)
                if r == 0:
                    first = first_paint_files(p)
                # The file itself goes in through the page's drop.
                p.drop({"BIG.BMP": data}, 300, 250)
                handover.append(p.d.execute_script(
                    "return Module.vestrolaImportedAt - droppedAt") / 1000)
                loads.append(p.d.execute_script(
                    "return Module.vestrolaLastPaint - "
                    "Module.vestrolaImportedAt") / 1000)
                p.click(380, 275)  # 1280 x 1024
                p.click(*bt.SHRINK)
                p.keys("OUT.BMP")
                n = p.d.execute_script("""
                    window.addEventListener('keydown', function (e) {
                      if (e.key === 'Enter') window.enterAt = performance.now();
                    }, true);
                    return Module.vestrolaDownloads.length""")
                bt.ActionChains(p.d).send_keys(Keys.ENTER).perform()
                p.wait("return Module.vestrolaDownloads.length > %d" % n, 120)
                page.append(p.d.execute_script(
                    "return Module.vestrolaDownloadedAt - enterAt") / 1000)
            finally:
                p.quit()
    finally:
        srv.terminate()
        shutil.rmtree(tmp, ignore_errors=True)

    raw, gz, br = (sum(size(os.path.join(a.page, f), ext) for f in first)
                   for ext in ("", ".gz", ".br"))
    m = statistics.median
    print("| measure | result | goal |")
    print("|---|---|---|")
    print("| files fetched before the first paint | %s | |"
          % ", ".join(first))
    print("| bytes before the first paint: gzip; brotli (raw) | %.2f MB; "
          "%.2f MB (%.2f MB) | <= 0.8 MB |" % (gz / 1e6, br / 1e6, raw / 1e6))
    print("| navigation to first painted main window (median of %d) | "
          "%.3f s | <= 1.5 s |" % (len(paints), m(paints)))
    total = [a + b for a, b in zip(loads, page)]
    whole = [a + b for a, b in zip(handover, total)]
    print("| 4000 x 3000 x 24 to 1280 x 1024 in the page: load + convert "
          "(medians) | %.3f s + %.3f s = %.3f s | |"
          % (m(loads), m(page), m(total)))
    print("| same, native vestrola-convert (median) | %.3f s | |" % m(native))
    print("| page / native | %.2f x | <= 3 x |" % (m(total) / m(native)))
    print("| the browser handing the dropped file over (median) | %.3f s | |"
          % m(handover))
    print("| drop to download / native | %.2f x | |"
          % (m(whole) / m(native)))


def serve(page):
    port = bt.free_port()
    srv = subprocess.Popen([sys.executable, "-m", "http.server", str(port),
                            "--bind", "127.0.0.1", "--directory", page],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return srv, "http://127.0.0.1:%d/" % port


def drop_time(url, tmp, n):
    """Seconds from a drop of n small files to the program having them."""
    d = tempfile.mkdtemp(dir=tmp)
    p = bt.Page(url, d + "/profile", d)
    try:
        tiny = bmpfiles.data(2, 2, 24)
        p.drop({"F%05d.BMP" % i: tiny for i in range(n)}, 300, 250)
        p.wait("return Module.vestrolaImportedAt > 0", 600)
        return p.d.execute_script(
            "return Module.vestrolaImportedAt - droppedAt") / 1000
    finally:
        p.quit()


def drops(a):
    tmp = tempfile.mkdtemp(prefix="vestrola-bench-")
    srv, url = serve(a.page)
    try:
        small = statistics.median(drop_time(url, tmp, 500)
                                  for _ in range(a.rounds))
        large = statistics.median(drop_time(url, tmp, 2000)
                                  for _ in range(a.rounds))
    finally:
        srv.terminate()
        shutil.rmtree(tmp, ignore_errors=True)
    print("| measure | result | goal |")
    print("|---|---|---|")
    print("| a drop of 500 files handed to the program (median of %d) | "
          "%.3f s | |" % (a.rounds, small))
    print("| a drop of 2,000 files, the same | %.3f s | |" % large)
    print("| 2,000 files / 500 files | %.2f x | about 4 x (linear) |"
          % (large / small))


if __name__ == "__main__":
    sys.exit(main())
