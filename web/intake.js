// intake.js - files into the program: dropped on the page, chosen with
// "Open files...", pasted, given by the system to the installed page
// (launchQueue) or shared to it (the share target, through sw.js). Each
// batch is loaded as a drop. Files given before the program can take
// them (it paints first once it can) are held until then, in order.
// Also the page's buttons: "Empty folder" asks first, and Ctrl+F6 moves
// the keyboard between the desktop and the buttons.
var vestrolaHeld = [];
var vestrolaTakes = false;
var vestrolaGiving = Promise.resolve();

function vestrolaGive(files, x, y) {
  var list = Array.prototype.slice.call(files || []);
  if (!list.length) return;
  if (!vestrolaTakes) {
    vestrolaHeld.push([list, x, y]);
    var n = 0;
    vestrolaHeld.forEach(function (b) { n += b[0].length; });
    var say = document.getElementById('loading-held');
    if (say) say.textContent = (n === 1 ? 'The file is' : 'The ' + n + ' files are') +
      ' opened once Vestrola has started.';
    return;
  }
  // One batch after the other: each is one drop.
  vestrolaGiving = vestrolaGiving.then(function () {
    return Module.vestrolaImport(list, x, y);
  });
}

vestrolaWhenPainted(function () {
  vestrolaTakes = true;
  vestrolaHeld.splice(0).forEach(function (b) { vestrolaGive(b[0], b[1], b[2]); });
  var empty = document.getElementById('empty');
  if (empty) empty.disabled = false;
});

function vestrolaScreen() {
  return document.getElementById('screen');
}

// A point of the page in the canvas's device pixels, as the program's
// drop takes it.
function vestrolaAt(e) {
  var r = vestrolaScreen().getBoundingClientRect(), d = window.devicePixelRatio || 1;
  return [Math.floor((e.clientX - r.left) * d), Math.floor((e.clientY - r.top) * d)];
}

document.addEventListener('dragover', function (e) { e.preventDefault(); });
document.addEventListener('drop', function (e) {
  e.preventDefault();
  if (!e.dataTransfer || !e.dataTransfer.files.length) return;
  var p = vestrolaAt(e);
  vestrolaGive(e.dataTransfer.files, p[0], p[1]);
});

// A file copied in a file manager, or a picture's bytes: text is left to
// the program's own Ctrl+V.
Module.vestrolaPastes = 0;
document.addEventListener('paste', function (e) {
  Module.vestrolaPastes++;
  var cd = e.clipboardData, files = [];
  if (!cd) return;
  Array.prototype.forEach.call(cd.items || [], function (it) {
    var f = it.kind === 'file' && it.getAsFile();
    if (f) files.push(f.name ? f : new File([f], 'PASTED.BMP', { type: f.type }));
  });
  if (!files.length) return;
  e.preventDefault();
  vestrolaGive(files, -1, -1);
});

document.addEventListener('DOMContentLoaded', function () {
  var open = document.getElementById('open');
  var picker = document.getElementById('picker');
  var empty = document.getElementById('empty');
  open.addEventListener('click', function () { picker.click(); });
  picker.addEventListener('change', function () {
    vestrolaGive(picker.files, -1, -1);
    picker.value = '';
    vestrolaScreen().focus();
  });
  empty.addEventListener('click', vestrolaAskEmpty);

  // Ctrl+F6 leaves the desktop, which keeps Tab for the program's
  // dialogs, for the page's buttons; from them it goes back.
  window.addEventListener('keydown', function (e) {
    if (e.key !== 'F6' || !e.ctrlKey || e.altKey || e.shiftKey) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    var a = document.activeElement;
    if (a === open || a === empty) vestrolaScreen().focus();
    else open.focus();
  }, true);
});

// "Empty folder" removes every file kept in the browser: it says how many
// go and waits for the answer.
function vestrolaAskEmpty() {
  var names = Module.vestrolaFiles ? Module.vestrolaFiles() : [];
  var ask = document.getElementById('ask');
  if (!names.length) {
    vestrolaScreen().focus();
    return;
  }
  document.getElementById('ask-text').textContent = names.length === 1
    ? 'Remove ' + names[0] + ', the one file kept in this browser?'
    : 'Remove the ' + names.length + ' files kept in this browser?';
  ask.returnValue = '';
  ask.onclose = function () {
    if (ask.returnValue === 'remove') Module.vestrolaEmptyFolder();
    vestrolaScreen().focus();
  };
  ask.showModal();
}

// The installed page opened for a BMP file by the system.
if ('launchQueue' in window && window.launchQueue) {
  window.launchQueue.setConsumer(function (params) {
    var handles = (params && params.files) || [];
    Promise.all(handles.map(function (h) { return h.getFile(); }))
      .then(function (files) { vestrolaGive(files, -1, -1); })
      .catch(function (err) { console.warn('vestrola: a file could not be opened', err); });
  });
}

// Files shared to the page: the service worker kept them in the cache
// "vestrola-shared" and opened the page with ?shared.
if (/[?&]shared\b/.test(location.search) && window.caches) {
  caches.open('vestrola-shared').then(function (cache) {
    return cache.keys().then(function (keys) {
      return Promise.all(keys.map(function (k) {
        return cache.match(k).then(function (res) { return res.blob(); })
          .then(function (b) {
            var name = decodeURIComponent(k.url.substring(k.url.lastIndexOf('/') + 1));
            return new File([b], name);
          });
      }));
    }).then(function (files) {
      vestrolaGive(files, -1, -1);
      return caches.delete('vestrola-shared');
    });
  }).catch(function (err) { console.warn('vestrola: the shared files were lost', err); });
}
