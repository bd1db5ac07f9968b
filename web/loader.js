// loader.js - the page's start: the program (index.wasm) and its data
// (index.data) downloaded with their progress shown, the outline faces
// fetched once the first screen is painted, the service worker that
// keeps the page for offline use, and what waits for the first paint.
// Runs before index.js, so it sees the whole download.
var vestrolaLoad = { program: [0, 0], data: [0, 0] };
Module.vestrolaLoad = vestrolaLoad;

function vestrolaKB(n) {
  return Math.round(n / 1024) + ' KB';
}

function vestrolaShowLoad() {
  var t = document.getElementById('loading-text');
  var bar = document.getElementById('loading-bar');
  if (!t) return;
  var p = vestrolaLoad.program, d = vestrolaLoad.data;
  function part(name, x) {
    return name + ' ' + vestrolaKB(x[0]) + (x[1] ? ' of ' + vestrolaKB(x[1]) : '');
  }
  t.textContent = 'Loading Vestrola: ' + part('program', p) + ', ' +
    part('data', d);
  if (p[1] && d[1]) {
    bar.max = p[1] + d[1];
    bar.value = Math.min(p[0], p[1]) + Math.min(d[0], d[1]);
  }
}

// The program's download counted as it comes; still compiled while it
// streams in. A host that sends it compressed gives no whole size to
// count against until it is done.
Module.instantiateWasm = function (imports, done) {
  fetch('index.wasm', { credentials: 'same-origin' }).then(function (res) {
    if (!res.ok) throw new Error('index.wasm: ' + res.status);
    var enc = res.headers.get('Content-Encoding');
    vestrolaLoad.program[1] = enc ? 0 : +res.headers.get('Content-Length') || 0;
    var reader = res.body.getReader();
    var counted = new ReadableStream({
      pull: function (ctl) {
        return reader.read().then(function (r) {
          if (r.done) {
            vestrolaLoad.program[1] = vestrolaLoad.program[0];
            vestrolaShowLoad();
            return ctl.close();
          }
          vestrolaLoad.program[0] += r.value.length;
          vestrolaShowLoad();
          ctl.enqueue(r.value);
        });
      }
    });
    var wasm = new Response(counted,
      { headers: { 'Content-Type': 'application/wasm' } });
    return WebAssembly.instantiateStreaming(wasm, imports);
  }).then(function (r) {
    done(r.instance, r.module);
  }).catch(function (err) {
    vestrolaLoadFailed(err);
  });
  return {}; // the exports come through done
};

// The data package says its progress through setStatus, as emscripten's
// file packager does: "Downloading data... (loaded/total)".
Module.setStatus = function (text) {
  var m = /\((\d+)\/(\d+)\)/.exec(text || '');
  if (m) {
    vestrolaLoad.data = [+m[1], +m[2]];
    vestrolaShowLoad();
  }
};

function vestrolaLoadFailed(err) {
  console.error('vestrola: the program could not be loaded', err);
  var t = document.getElementById('loading-text');
  if (t) t.textContent = 'Vestrola could not be loaded: ' + err.message +
    '. Reload the page to try again.';
}

// What waits for the program's first paint: the loading box goes, the
// files given meanwhile go in (intake.js).
var vestrolaPaintWaiters = [];
function vestrolaWhenPainted(fn) {
  if (Module.vestrolaPainted) fn();
  else vestrolaPaintWaiters.push(fn);
}
Module.vestrolaFirstPaint = function () {
  var d = vestrolaLoad.data;
  if (d[1]) d[0] = d[1];
  var box = document.getElementById('loading');
  if (box) box.style.display = 'none';
  vestrolaPaintWaiters.splice(0).forEach(function (fn) { fn(); });
};

// The outline faces, beside the page in fonts/, put where fontconfig
// looks. Fetched after the first paint, or at once when the font mapper
// asks first; a face that cannot be fetched is left out (the text then
// comes from another face) and said in the console.
var VESTROLA_FACES = ['LiberationSans-Regular.ttf', 'LiberationSans-Bold.ttf',
  'LiberationSans-Italic.ttf', 'LiberationSans-BoldItalic.ttf'];
var VESTROLA_FACES_DIR = '/usr/share/fonts/truetype/liberation';
var vestrolaFacesBrought = null;
Module.win16Faces = function () {
  if (!vestrolaFacesBrought) {
    vestrolaFacesBrought = Promise.all(VESTROLA_FACES.map(function (name) {
      return fetch('fonts/' + name).then(function (res) {
        if (!res.ok) throw new Error(name + ': ' + res.status);
        return res.arrayBuffer();
      }).then(function (buf) {
        return [name, new Uint8Array(buf)];
      }).catch(function (err) {
        console.warn('vestrola: a face could not be fetched', err);
        return null;
      });
    })).then(function (got) {
      Module.FS.mkdirTree(VESTROLA_FACES_DIR);
      got.forEach(function (f) {
        if (f) Module.FS.writeFile(VESTROLA_FACES_DIR + '/' + f[0], f[1]);
      });
      Module.vestrolaFacesAt = performance.now();
    });
  }
  return vestrolaFacesBrought;
};
vestrolaWhenPainted(function () {
  setTimeout(Module.win16Faces, 0);
});

// The service worker keeps the page's files, so that it starts offline;
// registered once the page has what it needs, so as not to compete.
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.warn('vestrola: no offline copy', err);
    });
  });
}
