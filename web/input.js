// input.js - the page's one way into the program, and what goes in: the
// canvas's mouse, wheel and keys, drops and the picker, and the page being
// hidden or left.
//
// Every entry waits in the inbox until the program takes it in its own
// wait (the canvas display's NextEvent in platform/display/canvas.cpp).
// No browser callback calls into the program: it may be suspended in that
// wait, or in another (a store of its files), at the time.

// The kinds of entries, numbered as the canvas display reads them, each
// with up to five numbers; a drop carries its names.
var VESTROLA_MOUSE = 0, VESTROLA_KEY = 1, VESTROLA_CHAR = 2,
    VESTROLA_BLUR = 3, VESTROLA_DROP = 4, VESTROLA_END_SESSION = 5;

Module.win16Inbox = [];
function vestrolaPost(kind, numbers, names) {
  var e = [kind].concat(numbers || []);
  if (names) e.names = names;
  Module.win16Inbox.push(e);
  // The program's wait ends at once; while the program runs (or waits
  // for something else) there is no wait to end, and it takes the entry
  // when it next waits.
  if (Module.win16Wake) Module.win16Wake();
}

// Whether the program has yet to save what it keeps after the user's
// last input (the canvas display says so): tests wait on it before the
// page is left.
Module.vestrolaSavePending = false;
Module.win16SavePending = function (on) {
  Module.vestrolaSavePending = on;
};

function vestrolaPos(c, e) {
  var r = c.getBoundingClientRect(), d = vestrolaRatio();
  return [Math.floor((e.clientX - r.left) * d), Math.floor((e.clientY - r.top) * d)];
}

// The buttons held, as the program was told (e.buttons' bits: left,
// right, middle). A browser sends pointerdown for the first button of a
// chord and pointerup for the last only; the others change e.buttons on
// a pointermove. Each change is a press or release of its own, as the
// desktop reports it. Buttons pressed elsewhere and brought over the
// canvas are not presses here.
function vestrolaListenPointer(c) {
  var held = 0;
  var BUTTONS = [[1, 0], [2, 1], [4, 2]]; // bit, the program's button
  function buttons(e, now) {
    var p = vestrolaPos(c, e), was = held;
    held = now & 7;
    BUTTONS.forEach(function (b) {
      if ((was ^ held) & b[0])
        vestrolaPost(VESTROLA_MOUSE, [held & b[0] ? 1 : 2, p[0], p[1], b[1], 0]);
    });
    return was !== held;
  }
  c.addEventListener('pointermove', function (e) {
    var p = vestrolaPos(c, e);
    vestrolaPost(VESTROLA_MOUSE, [0, p[0], p[1], 0, 0]);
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
  vestrolaListenWheel(c);
}

// The wheel in whole notches of 120, as the desktop reports them. A
// notch is 100 pixels, 3 lines or a page of the browser's delta. An
// event of at least 40 pixels counts as a mouse's notch or several,
// rounded; smaller ones, as a trackpad sends, add up until they make a
// notch, what is left over waiting for the next event in the same
// direction.
function vestrolaListenWheel(c) {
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
    var p = vestrolaPos(c, e);
    vestrolaPost(VESTROLA_MOUSE, [3, p[0], p[1], 0, -120 * n]);
  }, { passive: false });
}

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

function vestrolaListenKeys(c) {
  function key(down) {
    return function (e) {
      if (vestrolaBrowserKey(e)) return;
      var vk = vestrolaVk(e);
      // With AltGr held (Ctrl and Alt together where the system says so)
      // a key types its character.
      var altGr = e.getModifierState && e.getModifierState('AltGraph');
      var ctrl = e.ctrlKey && !altGr, alt = e.altKey && !altGr;
      if (vk) vestrolaPost(VESTROLA_KEY, [down ? 1 : 0, vk, e.shiftKey ? 1 : 0,
                                          ctrl ? 1 : 0, alt ? 1 : 0]);
      if (down && !ctrl && !alt && e.key && [...e.key].length === 1)
        vestrolaPost(VESTROLA_CHAR, [e.key.codePointAt(0)]);
      // Ctrl+V also goes to the browser, which then fires paste: a file
      // on the clipboard is loaded as a drop (intake.js).
      if (!(ctrl && !alt && vk === 86)) e.preventDefault();
    };
  }
  c.addEventListener('keydown', key(true));
  c.addEventListener('keyup', key(false));
  c.addEventListener('blur', function () { vestrolaPost(VESTROLA_BLUR); });
}

// Leaving or hiding the page may end it without another word: the
// program saves its settings as at the end of a session, and stores
// them itself.
function vestrolaListenLeaving() {
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden')
      vestrolaPost(VESTROLA_END_SESSION);
  });
  window.addEventListener('pagehide', function () {
    vestrolaPost(VESTROLA_END_SESSION);
  });
}

// The drop's entry: the names (in the working folder) and where, in
// device pixels; -1, -1 for the picker.
function vestrolaPostDrop(paths, x, y) {
  vestrolaPost(VESTROLA_DROP, [x, y], paths);
}
