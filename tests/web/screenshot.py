#!/usr/bin/python3
"""screenshot.py - the README's picture of the web page.

    screenshot.py --page DIR --out PNG

Serves the built page (DIR, as scripts/web.sh leaves it in build/web) on
127.0.0.1, opens it in headless Chromium at 800 x 600 with an empty
profile, drops the reference scenes' picture on it as SUNSET.BMP and
writes what the browser shows, page buttons and all, into PNG.
scripts/screenshot.sh runs it.
"""
import argparse
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading

import browser_test  # the Chromium page driver of the browser suite


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    browser_test.loopback_up()
    handler = functools.partial(QuietHandler, directory=args.page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]

    # The picture is larger than the suite's screen, so that the window
    # stands on a desktop with room around it.
    browser_test.W, browser_test.H = 800, 600
    tmp = tempfile.mkdtemp(prefix="vestrola-shot-")
    page = None
    try:
        downloads = os.path.join(tmp, "downloads")
        os.makedirs(downloads)
        page = browser_test.Page(url, os.path.join(tmp, "profile"), downloads)
        page.drop({"SUNSET.BMP": browser_test.sunset()}, 400, 300)
        page.wait("return (Module.vestrolaFiles() || []).length > 0", 10)
        page.settle()
        with open(args.out, "wb") as f:
            f.write(page.d.get_screenshot_as_png())
    finally:
        if page:
            page.quit()
        server.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)
    print("wrote " + args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
