#!/usr/bin/python3
"""web_bench.py - the web page's size and speed, in headless Chromium.

    web_bench.py [--page build/web] [--convert EXE] [--rounds N]
                 [--port N] [--peer-port N] [--no-peers] [--drops]

A 4000 x 3000 24-bit file converted to 1280 x 1024: round by round, the
native vestrola-convert (start, read, convert, write) and then the page in
a fresh Chromium, each page time taken inside the page by its own clock;
the download's bytes must equal vestrola-convert's. Each ratio is the
median of the rounds' own ratios. The page's phases:

  the browser's read   the drop until File.arrayBuffer gave the bytes
  stored first         from then until the program is handed the file
                       (the page's storing it, where it stores first)
  the program's load   from then to the last paint of the loaded window
                       (KERNEL's read, the engine's, the preview)
  the conversion       from Enter in the Save As box until the download
                       is offered (closing the box, scaling, writing, the
                       storage's waits for the copy being written, counted
                       apart too, the Blob and its link)
  kept                 from the drop until the storage holds the dropped
                       file (on the way to the download only where the
                       page stores the file before it hands it over)

In the same Chromium, the browser packages of ImageMagick (magick-wasm)
and Jimp do the same nearest-neighbour resize of the same file, from its
bytes in memory to a BMP's bytes; they are installed from npm into a
scratch folder (never into the product) and their output's size checked.
Also the bytes a static host sends before the first paint (every file
the page has fetched by then, as its .gz and .br copies beside it, or as
it is where it has none) and the time from navigation to the first
painted main window.
Goals: 0.8 MB compressed, 1.5 s; drop to download at most 2 times native;
the page at most 0.4 of each peer.

A drop of many small files, from the drop to the program being handed
them, is timed at 500 and at 2,000 files: the time grows linearly when the
larger takes about four times as long. --drops measures only that.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
import bmp  # noqa: E402
import browser_test as bt  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

W, H = 1280, 1024
PEERS = {"@imagemagick/magick-wasm": "0.0.43", "jimp": "0.22.12"}

# The peers' page: each does the resize from the file's bytes in memory to
# a BMP's bytes, timed by the page's clock.
PEER_HTML = """<!doctype html><meta charset="utf-8"><title>peers</title>
<script src="node_modules/jimp/browser/lib/jimp.js"></script>
<script type="module">
import { initializeImageMagick, ImageMagick, MagickGeometry, FilterType,
  MagickFormat } from "./node_modules/@imagemagick/magick-wasm/dist/index.js";
window.peersReady = initializeImageMagick(
  new URL("node_modules/@imagemagick/magick-wasm/dist/x86/magick.wasm",
          location.href));
window.runPeers = async function (w, h) {
  await window.peersReady;
  var bytes = new Uint8Array(await (await fetch("BIG.BMP")).arrayBuffer());
  var out = {};
  var t = performance.now();
  var made = ImageMagick.read(bytes, MagickFormat.Bmp, function (img) {
    var g = new MagickGeometry(w, h);
    g.ignoreAspectRatio = true;
    img.resize(g, FilterType.Point);
    return img.write(MagickFormat.Bmp3, function (d) { return d.slice(); });
  });
  out.magick = [(performance.now() - t) / 1000, made.length];
  t = performance.now();
  var img = await Jimp.read(bytes.buffer.slice(0));
  img.resize(w, h, Jimp.RESIZE_NEAREST_NEIGHBOR);
  var b = await img.getBufferAsync(Jimp.MIME_BMP);
  out.jimp = [(performance.now() - t) / 1000, b.length];
  return out;
};
</script>
"""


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


def peers_folder(tmp, src):
    """A scratch folder with the peers installed from npm, their page and
    the file; None (said why) when npm cannot install them."""
    d = os.path.join(tmp, "peers")
    os.makedirs(d)
    with open(os.path.join(d, "package.json"), "w") as f:
        f.write('{"private": true}\n')
    r = subprocess.run(["npm", "install", "--no-audit", "--no-fund",
                        "--loglevel=error"] +
                       ["%s@%s" % kv for kv in PEERS.items()],
                       cwd=d, capture_output=True, text=True)
    if r.returncode != 0:
        print("the peers could not be installed from npm: %s"
              % r.stderr.strip()[-400:], file=sys.stderr)
        return None
    with open(os.path.join(d, "peer.html"), "w") as f:
        f.write(PEER_HTML)
    shutil.copy(src, os.path.join(d, "BIG.BMP"))
    return d


def wait_download(folder, name, seconds):
    """The downloaded file's bytes, once Chromium has finished it."""
    path = os.path.join(folder, name)
    end = time.time() + seconds
    while time.time() < end:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            with open(path, "rb") as f:
                return f.read()
        time.sleep(0.05)
    raise AssertionError("%s was not downloaded" % name)


def page_round(p, data):
    """One drop to download in the page: its phases (seconds) and the
    download's bytes."""
    p.d.execute_script("""
        window.readAt = 0;
        window.keptAt = 0;
        window.tempStores = [];
        // When the storage holds the dropped file: its store's end.
        var put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (v, k) {
          var at = performance.now();
          if (/[/]BIG[.]BMP$/.test(String(k)))
            this.transaction.addEventListener('complete', function () {
              window.keptAt = performance.now();
            });
          // The copy being written, stored before it is put in place.
          if (/[/][.]~[0-9]+-[0-9]+[.]tmp$/.test(String(k)))
            this.transaction.addEventListener('complete', function () {
              window.tempStores.push(performance.now() - at);
            });
          return put.apply(this, arguments);
        };
        var ab = File.prototype.arrayBuffer;
        File.prototype.arrayBuffer = function () {
          return ab.call(this).then(function (b) {
            window.readAt = performance.now();
            return b;
          });
        };""")
    p.drop({"BIG.BMP": data}, 300, 250)
    p.wait("return Module.vestrolaLastPaint > Module.vestrolaImportedAt", 30)
    ph = p.d.execute_script("""
        return [readAt - droppedAt, Module.vestrolaImportedAt - readAt,
                Module.vestrolaLastPaint - Module.vestrolaImportedAt];""")
    p.wait("return keptAt > 0", 60)
    kept = p.d.execute_script("return keptAt - droppedAt")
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
    conv, temp = p.d.execute_script(
        "return [Module.vestrolaDownloadedAt - enterAt, tempStores]")
    waits = sum(temp)
    return ([v / 1000 for v in ph] + [conv / 1000, kept / 1000,
                                      waits / 1000, len(temp)],
            wait_download(p.downloads, "OUT.BMP", 60))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default="build/web")
    ap.add_argument("--convert",
                    default="build/release/tools/convert/vestrola-convert")
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--port", type=int, default=0,
                    help="the page's server (default: a free port)")
    ap.add_argument("--peer-port", type=int, default=0,
                    help="the peers' server (default: a free port)")
    ap.add_argument("--no-peers", action="store_true")
    ap.add_argument("--drops", action="store_true",
                    help="only the drops of many files")
    a = ap.parse_args()
    if a.drops:
        return drops(a)

    tmp = tempfile.mkdtemp(prefix="vestrola-bench-")
    src = os.path.join(tmp, "BIG.BMP")
    data = bmp.turned(4000, 3000, 24)
    with open(src, "wb") as f:
        f.write(data)
    out = os.path.join(tmp, "OUT.BMP")
    want = 54 + bmp.stride(W, 24) * H
    srvs = []
    native, rounds, paints, peers = [], [], [], []
    try:
        srv, url = serve(a.page, a.port)
        srvs.append(srv)
        pdir = None if a.no_peers else peers_folder(tmp, src)
        if pdir:
            srv, purl = serve(pdir, a.peer_port)
            srvs.append(srv)
        ref = None
        for r in range(a.rounds):
            t = time.perf_counter()
            subprocess.run([a.convert, src, out, "%dx%d" % (W, H)],
                           check=True)
            native.append(time.perf_counter() - t)
            with open(out, "rb") as f:
                got = f.read()
            if ref is None:
                ref = got
                if len(ref) != want:
                    raise SystemExit("vestrola-convert wrote %d bytes, not %d"
                                     % (len(ref), want))
            elif got != ref:
                raise SystemExit("vestrola-convert's output changed")
            d = os.path.join(tmp, "r%d" % r)
            os.makedirs(d)
            p = bt.Page(url, d + "/profile", d)
            p.downloads = d
            try:
                paints.append(p.d.execute_script(
                    "return performance.getEntriesByName("
                    "'vestrola-first-paint')[0].startTime") / 1000)
                if r == 0:
                    first = first_paint_files(p)
                phases, dl = page_round(p, data)
                if dl != ref:
                    raise SystemExit("round %d: the download differs from "
                                     "vestrola-convert's output" % r)
                rounds.append(phases)
                if pdir:
                    p.d.get(purl + "peer.html")
                    peers.append(p.d.execute_async_script(
                        "var done = arguments[2];"
                        "runPeers(arguments[0], arguments[1]).then(done,"
                        " function (e) { done({error: String(e)}); });",
                        W, H))
                    if "error" in peers[-1]:
                        raise SystemExit("the peers failed: %s"
                                         % peers[-1]["error"])
            finally:
                p.quit()
    finally:
        for srv in srvs:
            srv.terminate()
        shutil.rmtree(tmp, ignore_errors=True)
    report(a, first, paints, native, rounds, peers, want)


def report(a, first, paints, native, rounds, peers, want):
    m = statistics.median
    n = len(rounds)
    whole = [sum(ph[:4]) for ph in rounds]
    own = [ph[2] + ph[3] for ph in rounds]
    print("| ratio (median of %d paired rounds) | result | goal |" % n)
    print("|---|---|---|")
    print("| page drop to download / native | %.2f x | <= 2 x |"
          % m([w / t for w, t in zip(whole, native)]))
    print("| page's program (load + conversion) / native | %.2f x | <= 1 x |"
          % m([o / t for o, t in zip(own, native)]))
    names = {"magick": "ImageMagick (magick-wasm %s)"
             % PEERS["@imagemagick/magick-wasm"],
             "jimp": "Jimp %s" % PEERS["jimp"]}
    for k in ("magick", "jimp") if peers else ():
        sizes = set(pr[k][1] for pr in peers)
        note = "" if sizes == {want} else \
            " (its BMP has %s bytes, not %d: other work)" % (
                ", ".join(map(str, sorted(sizes))), want)
        print("| page drop to download / %s%s | %.2f x | <= 0.4 x |"
              % (names[k], note,
                 m([w / pr[k][0] for w, pr in zip(whole, peers)])))
    print()
    print("| measure (medians) | result | goal |")
    print("|---|---|---|")
    print("| native vestrola-convert, whole run (least; most) | %.1f ms "
          "(%.1f; %.1f) | |" % (m(native) * 1e3, min(native) * 1e3,
                                max(native) * 1e3))
    labels = ["the browser's read (File.arrayBuffer)",
              "stored first (before the hand-over)",
              "the program's load (read, preview)",
              "the conversion (Enter to download offered)",
              "from the drop until the storage holds the file"]
    for i, label in enumerate(labels):
        print("| page: %s | %.1f ms | |"
              % (label, m([ph[i] for ph in rounds]) * 1e3))
    print("| page: of the conversion, waits for the storage to hold the "
          "copy being written (stores per copy) | %.1f ms (%g) | |"
          % (m([ph[5] for ph in rounds]) * 1e3, m([ph[6] for ph in rounds])))
    print("| page: drop to download (least; most) | %.1f ms (%.1f; %.1f) | |"
          % (m(whole) * 1e3, min(whole) * 1e3, max(whole) * 1e3))
    for k in ("magick", "jimp") if peers else ():
        print("| %s: bytes to BMP bytes | %.1f ms | |"
              % (names[k], m([pr[k][0] for pr in peers]) * 1e3))
    raw, gz, br = (sum(size(os.path.join(a.page, f), ext) for f in first)
                   for ext in ("", ".gz", ".br"))
    print("| files fetched before the first paint | %s | |"
          % ", ".join(first))
    print("| bytes before the first paint: gzip; brotli (raw) | %.2f MB; "
          "%.2f MB (%.2f MB) | <= 0.8 MB |" % (gz / 1e6, br / 1e6, raw / 1e6))
    print("| navigation to first painted main window | %.3f s | <= 1.5 s |"
          % m(paints))


def serve(page, port=0):
    port = port or bt.free_port()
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
        tiny = bmp.turned(2, 2, 24)
        p.drop({"F%05d.BMP" % i: tiny for i in range(n)}, 300, 250)
        p.wait("return Module.vestrolaImportedAt > 0", 600)
        return p.d.execute_script(
            "return Module.vestrolaImportedAt - droppedAt") / 1000
    finally:
        p.quit()


def drops(a):
    tmp = tempfile.mkdtemp(prefix="vestrola-bench-")
    srv, url = serve(a.page, a.port)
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
    print("| 2,000 files / 500 files | %.2f x | about 4 x (linear) |"
          % (large / small))
    print("| a drop of 500 files handed to the program (median of %d) | "
          "%.3f s | |" % (a.rounds, small))
    print("| a drop of 2,000 files, the same | %.3f s | |" % large)


if __name__ == "__main__":
    sys.exit(main())
