// pre.js - the page's side of the canvas display: the working folder in
// the browser's storage, the canvas and its input, files in and out.
//
// The program runs in /vestrola, an IndexedDB-backed folder that also
// holds its settings file (beside the program, as on the desktop). Every
// event goes to the program's canvas_* calls, which only queue it.
// ?folder=PATH keeps them elsewhere (a test's fixed folder).
var VESTROLA_DIR = (function () {
  var f = new URLSearchParams(location.search).get('folder');
  return f && /^\/[^\0]*[^\/]$/.test(f) ? f : '/vestrola';
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.WIN16_DISPLAY = 'canvas';
  ENV.WIN16_MODULE = VESTROLA_DIR + '/vestrola';
  var q = new URLSearchParams(location.search);
  if (q.get('scale')) ENV.WIN16_SCALE = q.get('scale');
  FS.mkdirTree(VESTROLA_DIR);
  vestrolaMendReconcile();
  FS.mount(IDBFS, {}, VESTROLA_DIR);
  FS.chdir(VESTROLA_DIR);
  addRunDependency('vestrola-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('vestrola: stored files could not be read', err);
    // Files a page closed in the middle of writing left behind: nothing
    // uses them now, and they would hold room in the storage for ever.
    FS.readdir(VESTROLA_DIR).forEach(function (n) {
      var path = VESTROLA_DIR + '/' + n;
      if (/^\.~.*\.tmp$/.test(n) && FS.isFile(FS.stat(path).mode))
        FS.unlink(path);
    });
    removeRunDependency('vestrola-storage');
  });
});

Module.onRuntimeInitialized = function () {
  var q = new URLSearchParams(location.search);
  // A caret that never blinks, so that a test sees the same pixels twice.
  if (q.get('caret') === 'steady') Module._canvas_caret_blink(65535);
};

// --- the working folder in the browser's storage
// The folder lives in memory and is written to IndexedDB by syncs, one at
// a time; a call made during one waits for the next, which then holds
// its changes. done(err) follows that sync.
var vestrolaSyncing = false, vestrolaSyncWaiting = null;
Module.vestrolaSync = function (done, quiet) {
  if (!vestrolaSyncWaiting) vestrolaSyncWaiting = { done: [], quiet: true };
  if (done) vestrolaSyncWaiting.done.push(done);
  if (!quiet) vestrolaSyncWaiting.quiet = false;
  if (!vestrolaSyncing) vestrolaSyncNext();
};

function vestrolaSyncNext() {
  var these = vestrolaSyncWaiting;
  vestrolaSyncWaiting = null;
  vestrolaSyncing = true;
  FS.syncfs(false, function (err) {
    vestrolaSyncing = false;
    if (err) console.warn('vestrola: files could not be stored', err);
    // A store that failed for want of room is told on the page, unless
    // its only callers take the failure back themselves (a write the
    // program sees fail, a file not opened).
    if (!vestrolaFull(err)) vestrolaNotice('storage', null);
    else if (!these.quiet)
      vestrolaNotice('storage', "The browser's storage for this page is " +
        'full: the latest changes to the folder are lost when the page ' +
        'closes. "Empty folder" makes room.');
    Module.vestrolaSynced = (Module.vestrolaSynced || 0) + 1;
    these.done.forEach(function (d) { d(err); });
    if (vestrolaSyncWaiting) vestrolaSyncNext();
  });
}

function vestrolaFull(err) {
  return !!err && err.name === 'QuotaExceededError';
}

// A write into the folder is kept once the browser's storage holds it.
// The storage is asked by storing it: the quota the browser reports
// (navigator.storage.estimate) is no measure of the room left, as
// Chromium reports the usage plus a fixed amount whatever the real limit.
// Writes elsewhere (the fonts, /tmp) are always kept.
Module.vestrolaWriteKept = function (fd) {
  var s = FS.getStream(fd);
  if (!s || !s.node || !s.node.mount || s.node.mount.type !== IDBFS)
    return Promise.resolve(true);
  return new Promise(function (resolve) {
    Module.vestrolaSync(function (err) {
      // What the failed store left behind (the program removes its
      // file) is stored once the program has gone on.
      if (vestrolaFull(err)) setTimeout(function () { Module.vestrolaSync(); }, 0);
      resolve(!vestrolaFull(err));
    }, true);
  });
};

// The page's own messages beside the program, each under its kind; null
// takes one away.
var vestrolaNotices = {};
function vestrolaNotice(kind, text) {
  if (text) vestrolaNotices[kind] = text;
  else delete vestrolaNotices[kind];
  var n = typeof document !== 'undefined' && document.getElementById('notice');
  if (!n) return;
  var all = Object.keys(vestrolaNotices).map(function (k) {
    return vestrolaNotices[k];
  });
  n.textContent = all.join(' ');
  n.style.display = all.length ? 'block' : 'none';
}

Module.vestrolaSyncIdle = function () {
  return !vestrolaSyncing;
};

// The files of the working folder (not the settings file).
Module.vestrolaFiles = function () {
  return FS.readdir(VESTROLA_DIR).filter(function (n) {
    if (n === '.' || n === '..' || /\.ini$/i.test(n) || /^\.~/.test(n))
      return false;
    return FS.isFile(FS.stat(VESTROLA_DIR + '/' + n).mode);
  });
};

Module.vestrolaEmptyFolder = function () {
  Module.vestrolaFiles().forEach(function (n) {
    FS.unlink(VESTROLA_DIR + '/' + n);
  });
  Module.vestrolaSync();
};

// IDBFS gives up on a transaction the browser aborts (a full quota is
// found at its commit) without calling back, which would hold every later
// sync: the abort is its failure.
function vestrolaMendReconcile() {
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    var db = (src.type === 'remote' ? src : dst).db, called = false;
    function once(err) {
      if (!called) {
        called = true;
        callback(err);
      }
    }
    db.transaction = function () {
      var t = IDBDatabase.prototype.transaction.apply(db, arguments);
      t.addEventListener('abort', function () {
        once(t.error || new Error('the files were not stored'));
      });
      return t;
    };
    try {
      reconcile(src, dst, once);
    } finally {
      delete db.transaction;
    }
  };
}

// --- files out: each completed output is offered as a download
Module.vestrolaDownloads = [];
Module.vestrolaFileCompleted = function (path, output) {
  if (output) {
    var data = FS.readFile(path);
    var name = path.substring(path.lastIndexOf('/') + 1);
    var url = URL.createObjectURL(
      new Blob([data], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    Module.vestrolaDownloads.push(name);
    Module.vestrolaDownloadedAt = performance.now();
  }
  Module.vestrolaSync();
};

// --- files in: copied into the working folder, the first loaded as a drop
// A name as it can stand in the folder: no folder parts, no control
// characters.
function vestrolaSafeName(n) {
  n = String(n).replace(/[\/\\\x00-\x1f]/g, '_');
  if (n === '' || n === '.' || n === '..') n = '_' + n;
  return n;
}

// Each file is handed to the program only once the browser's storage
// holds it. One that does not fit is taken out of the folder again, and a
// file it was to replace put back as the storage still has it (its time
// too, so that it is not stored again).
function vestrolaStoreFile(name, data) {
  var path = VESTROLA_DIR + '/' + name, old = null;
  try {
    var st = FS.stat(path);
    if (FS.isFile(st.mode))
      old = { data: FS.readFile(path), time: st.mtime.getTime() };
  } catch (e) {} // none yet
  try {
    // The folder keeps the browser's buffer itself: no second copy.
    FS.writeFile(path, data, { canOwn: true });
  } catch (e) { // a folder of that name, say
    console.warn('vestrola: ' + name + ' could not be stored', e);
    return Promise.resolve(null);
  }
  return new Promise(function (resolve) {
    Module.vestrolaSync(function (err) {
      if (!vestrolaFull(err)) return resolve(true);
      if (old) {
        FS.writeFile(path, old.data);
        FS.utime(path, old.time, old.time);
      } else {
        FS.unlink(path);
      }
      resolve(false);
    }, true);
  });
}

Module.vestrolaImport = function (files, x, y) {
  var list = Array.prototype.slice.call(files || []);
  if (!list.length) return Promise.resolve([]);
  return Promise.all(list.map(function (f) {
    return f.arrayBuffer().then(function (buf) {
      return { name: vestrolaSafeName(f.name), data: new Uint8Array(buf) };
    });
  })).then(function (read) {
    var names = [], refused = [];
    return read.reduce(function (prev, f) {
      return prev.then(function () {
        return vestrolaStoreFile(f.name, f.data).then(function (ok) {
          if (ok !== null) (ok ? names : refused).push(f.name);
        });
      });
    }, Promise.resolve()).then(function () {
      vestrolaNotice('import', refused.length ? refused.join(', ') +
        (refused.length > 1 ? ' were' : ' was') + ' not opened: the ' +
        "browser's storage for this page has no room for " +
        (refused.length > 1 ? 'them.' : 'it.') : null);
      if (names.length) {
        names.forEach(function (n) {
          var path = VESTROLA_DIR + '/' + n;
          var p = Module._malloc(lengthBytesUTF8(path) + 1);
          stringToUTF8(path, p, lengthBytesUTF8(path) + 1);
          Module._canvas_drop_file(p);
          Module._free(p);
        });
        Module.vestrolaImportedAt = performance.now();
        Module._canvas_drop_end(x, y);
      }
      Module.vestrolaSync();
      return names;
    });
  }).catch(function (err) {
    console.warn('vestrola: a file could not be read', err);
    return [];
  });
};

// The program has ended; the page stays, with the way to start it again.
Module.vestrolaEnded = function (code) {
  Module.vestrolaExitCode = code;
  Module.vestrolaSync();
  var n = document.getElementById('ended');
  if (n) n.style.display = 'block';
};

// --- the canvas
var vestrolaCanvas = null, vestrolaImage = null;

function vestrolaRatio() {
  return window.devicePixelRatio || 1;
}

// The program asks before every paint; the answer changes only with a
// resize (a zoom or a new pixel ratio is one too).
var vestrolaSize = null;
Module.vestrolaViewport = function () {
  if (!vestrolaSize) {
    var d = vestrolaRatio();
    vestrolaSize = [Math.round(window.innerWidth * d),
                    Math.round(window.innerHeight * d)];
  }
  return vestrolaSize;
};
window.addEventListener('resize', function () { vestrolaSize = null; });

Module.vestrolaPut = function (rgba, cx, cy, scale) {
  var c = vestrolaCanvas;
  if (c.width !== cx || c.height !== cy) {
    c.width = cx;
    c.height = cy;
    vestrolaImage = null;
  }
  var d = vestrolaRatio();
  c.style.width = (cx * scale / d) + 'px';
  c.style.height = (cy * scale / d) + 'px';
  if (!vestrolaImage) vestrolaImage = c.getContext('2d').createImageData(cx, cy);
  vestrolaImage.data.set(rgba);
  c.getContext('2d').putImageData(vestrolaImage, 0, 0);
  Module.vestrolaPainted = (Module.vestrolaPainted || 0) + 1;
  Module.vestrolaLastPaint = performance.now();
  if (Module.vestrolaPainted === 1 && window.performance)
    performance.mark('vestrola-first-paint');
  if (Module.vestrolaPainted === 1 && Module.vestrolaFirstPaint)
    Module.vestrolaFirstPaint();
};

Module.vestrolaCursor = function (rgba, cx, cy, hx, hy, scale) {
  if (!rgba) {
    vestrolaCanvas.style.cursor = 'none';
    return;
  }
  var small = document.createElement('canvas');
  small.width = cx;
  small.height = cy;
  var img = small.getContext('2d').createImageData(cx, cy);
  img.data.set(rgba);
  small.getContext('2d').putImageData(img, 0, 0);
  var big = document.createElement('canvas');
  big.width = cx * scale;
  big.height = cy * scale;
  var g = big.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.drawImage(small, 0, 0, big.width, big.height);
  vestrolaCanvas.style.cursor =
    'url(' + big.toDataURL() + ') ' + hx * scale + ' ' + hy * scale + ', default';
};

// The page's key to the virtual key the desktop backend reports.
var VESTROLA_KEYS = {
  Enter: 13, NumpadEnter: 13, Escape: 27, Backspace: 8, Tab: 9, Space: 32,
  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
  Home: 36, End: 35, PageUp: 33, PageDown: 34, Insert: 45, Delete: 46,
  ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17,
  AltLeft: 18, AltRight: 18, CapsLock: 20, Pause: 19
};

function vestrolaVk(e) {
  // AltGr types a layout's third characters: it is no Alt to the program,
  // whose system keys would swallow them.
  if (e.key === 'AltGraph') return 0;
  if (e.key && e.key.length === 1 && /[a-z]/i.test(e.key))
    return e.key.toUpperCase().charCodeAt(0);
  var m = /^(Digit|Key)([0-9A-Z])$/.exec(e.code || '');
  if (m) return m[2].charCodeAt(0);
  m = /^F([0-9]+)$/.exec(e.code || '');
  if (m && +m[1] >= 1 && +m[1] <= 12) return 0x70 + (+m[1] - 1);
  return VESTROLA_KEYS[e.code] || vestrolaVkOfKey(e.key);
}
Module.vestrolaVk = vestrolaVk;

// On-screen keyboards, remote desktops and automation send some keys
// with no physical code: the key's name says which it is.
var VESTROLA_KEY_NAMES = {
  Enter: 13, Escape: 27, Esc: 27, Backspace: 8, Tab: 9, ' ': 32,
  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
  Left: 37, Up: 38, Right: 39, Down: 40, Home: 36, End: 35,
  PageUp: 33, PageDown: 34, Insert: 45, Delete: 46, Del: 46,
  Shift: 16, Control: 17, Alt: 18, CapsLock: 20, Pause: 19
};

function vestrolaVkOfKey(key) {
  if (/^[0-9]$/.test(key || '')) return key.charCodeAt(0);
  var m = /^F([0-9]+)$/.exec(key || '');
  if (m && +m[1] >= 1 && +m[1] <= 12) return 0x70 + (+m[1] - 1);
  return VESTROLA_KEY_NAMES[key] || 0;
}

// The browser's own use of a key that the page lets it keep.
function vestrolaBrowserKey(e) {
  return e.code === 'F5' || e.code === 'F11' || e.code === 'F12' ||
    (e.ctrlKey && e.shiftKey && e.code === 'KeyI');
}

Module.vestrolaCanvasStart = function () {
  var c = document.getElementById('screen');
  if (!c) return false;
  vestrolaCanvas = c;
  c.tabIndex = 0;
  c.focus();
  function pos(e) {
    var r = c.getBoundingClientRect(), d = vestrolaRatio();
    return [Math.floor((e.clientX - r.left) * d), Math.floor((e.clientY - r.top) * d)];
  }
  // The buttons held, as the program was told (e.buttons' bits: left,
  // right, middle). A browser sends pointerdown for the first button of a
  // chord and pointerup for the last only; the others change e.buttons on
  // a pointermove. Each change is a press or release of its own, as the
  // desktop reports it. Buttons pressed elsewhere and brought over the
  // canvas are not presses here.
  var held = 0;
  var BUTTONS = [[1, 0], [2, 1], [4, 2]]; // bit, the program's button
  function buttons(e, now) {
    var p = pos(e), was = held;
    held = now & 7;
    BUTTONS.forEach(function (b) {
      if ((was ^ held) & b[0])
        Module._canvas_mouse(held & b[0] ? 1 : 2, p[0], p[1], b[1], 0);
    });
    return was !== held;
  }
  c.addEventListener('pointermove', function (e) {
    var p = pos(e);
    Module._canvas_mouse(0, p[0], p[1], 0, 0);
    if (held && buttons(e, e.buttons)) e.preventDefault();
  });
  c.addEventListener('pointerdown', function (e) {
    c.focus();
    if (!held) c.setPointerCapture(e.pointerId);
    if (buttons(e, e.buttons)) e.preventDefault();
  });
  c.addEventListener('pointerup', function (e) {
    if (buttons(e, e.buttons)) e.preventDefault();
  });
  // The browser took the pointer (a touch became a scroll): nothing stays
  // held.
  c.addEventListener('pointercancel', function (e) { buttons(e, 0); });
  c.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // The wheel in whole notches of 120, as the desktop reports them. A
  // notch is 100 pixels, 3 lines or a page of the browser's delta. An
  // event of at least 40 pixels counts as a mouse's notch or several,
  // rounded; smaller ones, as a trackpad sends, add up until they make a
  // notch, what is left over waiting for the next event in the same
  // direction.
  var wheelRest = 0, wheelDir = 0;
  function round(x) {
    return x < 0 ? -Math.floor(0.5 - x) : Math.floor(x + 0.5);
  }
  c.addEventListener('wheel', function (e) {
    var d = e.deltaY / (e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100);
    e.preventDefault();
    if (!d) return;
    if (Math.sign(d) !== wheelDir) {
      wheelRest = 0;
      wheelDir = Math.sign(d);
    }
    var n;
    if (Math.abs(d) >= 0.4) {
      n = Math.sign(d) * Math.max(1, round(Math.abs(d)));
      wheelRest = 0;
    } else {
      wheelRest += d;
      n = round(wheelRest);
      wheelRest -= n;
    }
    if (!n) return;
    // The message's delta has 16 bits: at most 100 notches at once.
    n = Math.max(-100, Math.min(100, n));
    var p = pos(e);
    Module._canvas_mouse(3, p[0], p[1], 0, -120 * n);
  }, { passive: false });
  function key(down) {
    return function (e) {
      if (vestrolaBrowserKey(e)) return;
      var vk = vestrolaVk(e);
      // With AltGr held (Ctrl and Alt together where the system says so)
      // a key types its character.
      var altGr = e.getModifierState && e.getModifierState('AltGraph');
      var ctrl = e.ctrlKey && !altGr, alt = e.altKey && !altGr;
      if (vk) Module._canvas_key(down ? 1 : 0, vk, e.shiftKey ? 1 : 0,
                                 ctrl ? 1 : 0, alt ? 1 : 0);
      if (down && !ctrl && !alt && e.key && [...e.key].length === 1)
        Module._canvas_char(e.key.codePointAt(0));
      // Ctrl+V also goes to the browser, which then fires paste: a file
      // on the clipboard is loaded as a drop (web/intake.js).
      if (!(ctrl && !alt && vk === 86)) e.preventDefault();
    };
  }
  c.addEventListener('keydown', key(true));
  c.addEventListener('keyup', key(false));
  c.addEventListener('blur', function () { Module._canvas_blur(); });
  // Files dropped, chosen, pasted or given by the system: web/intake.js,
  // which holds them from the page's first moment.

  // Leaving the page saves the settings as at the end of a session.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module._canvas_end_session();
      Module.vestrolaSync();
    }
  });
  window.addEventListener('pagehide', function () {
    Module._canvas_end_session();
    Module.vestrolaSync();
  });
  return true;
};
