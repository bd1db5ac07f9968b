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
  FS.mount(IDBFS, {}, VESTROLA_DIR);
  FS.chdir(VESTROLA_DIR);
  addRunDependency('vestrola-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('vestrola: stored files could not be read', err);
    removeRunDependency('vestrola-storage');
  });
});

Module.onRuntimeInitialized = function () {
  var q = new URLSearchParams(location.search);
  // A caret that never blinks, so that a test sees the same pixels twice.
  if (q.get('caret') === 'steady') Module._canvas_caret_blink(65535);
};

// --- the working folder in the browser's storage
var vestrolaSyncing = false, vestrolaSyncAgain = false;
Module.vestrolaSync = function (done) {
  if (vestrolaSyncing) {
    vestrolaSyncAgain = true;
    return;
  }
  vestrolaSyncing = true;
  FS.syncfs(false, function (err) {
    vestrolaSyncing = false;
    if (err) console.warn('vestrola: files could not be stored', err);
    if (vestrolaSyncAgain) {
      vestrolaSyncAgain = false;
      Module.vestrolaSync(done);
    } else {
      Module.vestrolaSynced = (Module.vestrolaSynced || 0) + 1;
      if (done) done(err);
    }
  });
};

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

Module.vestrolaImport = function (files, x, y) {
  var list = Array.prototype.slice.call(files || []);
  if (!list.length) return Promise.resolve([]);
  return Promise.all(list.map(function (f) {
    return f.arrayBuffer().then(function (buf) {
      var name = vestrolaSafeName(f.name);
      // The folder keeps the browser's buffer itself: no second copy.
      FS.writeFile(VESTROLA_DIR + '/' + name, new Uint8Array(buf),
                   { canOwn: true });
      return name;
    });
  })).then(function (names) {
    names.forEach(function (n) {
      var path = VESTROLA_DIR + '/' + n;
      var p = Module._malloc(lengthBytesUTF8(path) + 1);
      stringToUTF8(path, p, lengthBytesUTF8(path) + 1);
      Module._canvas_drop_file(p);
      Module._free(p);
    });
    Module.vestrolaImportedAt = performance.now();
    Module._canvas_drop_end(x, y);
    Module.vestrolaSync();
    return names;
  }, function (err) {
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
  return VESTROLA_KEYS[e.code] || 0;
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
      e.preventDefault();
    };
  }
  c.addEventListener('keydown', key(true));
  c.addEventListener('keyup', key(false));
  c.addEventListener('blur', function () { Module._canvas_blur(); });

  // Files dropped anywhere on the page, or chosen with its picker.
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    var p = pos(e);
    Module.vestrolaImport(e.dataTransfer.files, p[0], p[1]);
  });
  var picker = document.getElementById('picker');
  if (picker)
    picker.addEventListener('change', function () {
      Module.vestrolaImport(picker.files, -1, -1).then(function () {
        picker.value = '';
        c.focus();
      });
    });
  var empty = document.getElementById('empty');
  if (empty) empty.addEventListener('click', function () {
    Module.vestrolaEmptyFolder();
    c.focus();
  });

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
