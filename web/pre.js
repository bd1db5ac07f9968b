// pre.js - the page's side of the program: its start, and the page's own
// messages beside it. The build puts the other parts after this one
// (web/CMakeLists.txt): storage.js (the folders kept in the browser's
// storage), files.js (files in and out), canvas.js (the canvas the
// program draws on) and input.js (the one inbox into the program, and
// what fills it).
//
// The program works in VESTROLA_DIR, the user's folder; its settings live
// beside it, WIN16_MODULE, in a folder of its own (VESTROLA_HOME) that no
// dropped name can reach.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.WIN16_DISPLAY = 'canvas';
  ENV.WIN16_MODULE = VESTROLA_HOME + '/vestrola';
  var q = new URLSearchParams(location.search);
  if (q.get('scale')) ENV.WIN16_SCALE = q.get('scale');
  addRunDependency('vestrola-storage');
  vestrolaStorageStart(function () {
    removeRunDependency('vestrola-storage');
  });
});

// Runs before the program's main: nothing of the program is suspended yet.
Module.onRuntimeInitialized = function () {
  var q = new URLSearchParams(location.search);
  // A caret that never blinks, so that a test sees the same pixels twice.
  if (q.get('caret') === 'steady') Module._canvas_caret_blink(65535);
};

// The display starts: the canvas and its input are the program's.
Module.win16CanvasStart = function () {
  var c = document.getElementById('screen');
  if (!c) return false;
  vestrolaCanvas = c;
  c.tabIndex = 0;
  c.focus();
  vestrolaListenPointer(c);
  vestrolaListenKeys(c);
  // Files dropped, chosen, pasted or given by the system: intake.js,
  // which holds them from the page's first moment.
  vestrolaListenLeaving();
  return true;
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

// The program has ended; the page stays, with the way to start it again.
Module.win16Ended = function (code) {
  Module.vestrolaExitCode = code;
  Module.vestrolaSync();
  var n = document.getElementById('ended');
  if (n) n.style.display = 'block';
};
