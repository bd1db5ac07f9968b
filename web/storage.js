// storage.js - the page's folders, kept in the browser's storage: the
// user's working folder (VESTROLA_DIR) and the program's own folder
// (VESTROLA_HOME, its settings). Each lives in memory, loaded from an
// IndexedDB database of its own when the page starts, and is written back
// by syncs, one at a time, of what this window changed: other windows of
// the page on the same browser keep their files, and hear of the change
// to load it too.
//
// ?folder=PATH keeps the user's files elsewhere (a test's fixed folder).
var VESTROLA_DIR = (function () {
  var f = new URLSearchParams(location.search).get('folder');
  return f && /^\/[^\0]*[^\/]$/.test(f) ? f : '/vestrola';
})();
var VESTROLA_HOME = '/program';

// The names KERNEL gives the files it is still writing (.~PID-N.tmp):
// nobody else may have them, as a page closed in the middle of a write
// leaves them behind and the next start removes them.
var VESTROLA_TEMPORARY = /^\.~[0-9]+-[0-9]+\.tmp$/;

// For each folder, what the storage holds as this window last stored or
// loaded it: path -> modification time (ms). A sync writes what differs
// and removes what went, nothing else.
var vestrolaKnown = {};

function vestrolaFolders() {
  return [VESTROLA_DIR, VESTROLA_HOME];
}

// fsync of a file kept in a folder (KERNEL's, before a file takes
// another's place) is this page's sync: the library's own store of the
// whole folder never answers when the browser aborts it for want of
// room, which would leave the program waiting for ever.
function vestrolaOwnFsync() {
  var library = IDBFS.syncfs;
  IDBFS.syncfs = function (mount, populate, callback) {
    if (populate) return library(mount, populate, callback);
    Module.vestrolaSync(function (err) { callback(err || null); }, true);
  };
}

// Mounts and loads both folders, then calls done.
function vestrolaStorageStart(done) {
  var left = 0;
  vestrolaOwnFsync();
  vestrolaFolders().forEach(function (dir) {
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    left++;
  });
  FS.chdir(VESTROLA_DIR);
  vestrolaFolders().forEach(function (dir) {
    var mount = FS.lookupPath(dir).node.mount;
    IDBFS.syncfs(mount, true, function (err) {
      if (err) console.warn('vestrola: stored files could not be read', err);
      vestrolaKnown[dir] = vestrolaLocalTimes(dir);
      if (--left) return;
      vestrolaStorageLoaded();
      done();
    });
  });
  vestrolaListenOthers();
}

// What both folders hold once loaded: the files a page closed in the
// middle of writing left behind are removed (they would hold room in the
// storage for ever), and settings kept in the user's folder, where the
// page once had them, are moved to the program's.
function vestrolaStorageLoaded() {
  vestrolaFolders().forEach(function (dir) {
    FS.readdir(dir).forEach(function (n) {
      if (VESTROLA_TEMPORARY.test(n) && vestrolaIsFile(dir + '/' + n))
        FS.unlink(dir + '/' + n);
    });
  });
  var old = VESTROLA_DIR + '/vestrola.INI', now = VESTROLA_HOME + '/vestrola.INI';
  if (vestrolaIsFile(old) && !vestrolaIsFile(now)) {
    var t = FS.stat(old).mtime;
    FS.writeFile(now, FS.readFile(old));
    FS.utime(now, t, t);
    FS.unlink(old);
  }
  Module.vestrolaSync(null, true);
}

function vestrolaIsFile(path) {
  try {
    return FS.isFile(FS.stat(path).mode);
  } catch (e) {
    return false;
  }
}

// A path's modification time (ms); undefined when there is none.
function vestrolaTimeOf(path) {
  try {
    return FS.stat(path).mtime.getTime();
  } catch (e) {
    return undefined;
  }
}

// Every file and folder under dir: path -> modification time (ms).
function vestrolaLocalTimes(dir) {
  var times = {}, check = [dir];
  while (check.length) {
    var d = check.pop();
    FS.readdir(d).forEach(function (n) {
      if (n === '.' || n === '..') return;
      var path = d + '/' + n, st = FS.stat(path);
      if (FS.isDir(st.mode)) check.push(path);
      times[path] = st.mtime.getTime();
    });
  }
  return times;
}

// Syncs run one at a time; a call made during one waits for the next,
// which then holds its changes. done(err) follows that sync. A quiet one
// leaves a failure for want of room to its callers to tell.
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
  vestrolaStoreChanges(function (err) {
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

// Stores both folders' changes, each in one transaction; done(err) with
// the first failure.
function vestrolaStoreChanges(done) {
  var dirs = vestrolaFolders(), left = dirs.length, first = null;
  dirs.forEach(function (dir) {
    vestrolaStoreFolder(dir, function (err) {
      if (err && !first) first = err;
      if (!--left) done(first);
    });
  });
}

// What changed in dir since it was last stored or loaded: written and
// removed in one transaction. A failed one changes nothing, and its
// changes stay to be stored by the next sync.
function vestrolaStoreFolder(dir, done) {
  var known = vestrolaKnown[dir];
  if (!known) return done(null); // not loaded yet
  var now = vestrolaLocalTimes(dir), put = [], gone = [];
  Object.keys(now).forEach(function (p) {
    if (known[p] !== now[p]) put.push(p);
  });
  Object.keys(known).forEach(function (p) {
    if (!(p in now)) gone.push(p);
  });
  if (!put.length && !gone.length) return done(null);
  IDBFS.getDB(dir, function (err, db) {
    if (err) return done(err);
    var t, called = false;
    function once(e) {
      if (!called) {
        called = true;
        done(e);
      }
    }
    try {
      t = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = t.objectStore(IDBFS.DB_STORE_NAME);
      put.forEach(function (p) {
        IDBFS.loadLocalEntry(p, function (e, entry) {
          if (e) throw e;
          store.put(entry, p);
        });
      });
      gone.forEach(function (p) { store.delete(p); });
    } catch (e) {
      if (t) try { t.abort(); } catch (e2) {} // already ended
      return once(e);
    }
    t.oncomplete = function () {
      put.forEach(function (p) { known[p] = now[p]; });
      gone.forEach(function (p) { delete known[p]; });
      vestrolaTellOthers(dir, put.concat(gone));
      once(null);
    };
    // A full quota is found at the commit, as an abort.
    t.onabort = function () {
      once(t.error || new Error('the files were not stored'));
    };
    t.onerror = function (e) { e.preventDefault(); };
  });
}

// Other windows of the page on this browser hear of each stored change
// and load it, where they have not changed that file themselves since.
var vestrolaChannel = null;
function vestrolaTellOthers(dir, paths) {
  if (vestrolaChannel) vestrolaChannel.postMessage({ dir: dir, paths: paths });
}

function vestrolaListenOthers() {
  if (typeof BroadcastChannel === 'undefined') return;
  vestrolaChannel = new BroadcastChannel('vestrola-storage');
  vestrolaChannel.onmessage = function (m) {
    var dir = m.data && m.data.dir;
    if (vestrolaKnown[dir] && Array.isArray(m.data.paths))
      vestrolaLoadChanged(dir, m.data.paths);
  };
}

function vestrolaLoadChanged(dir, paths) {
  var known = vestrolaKnown[dir];
  IDBFS.getDB(dir, function (err, db) {
    if (err) return;
    var store;
    try {
      store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly')
        .objectStore(IDBFS.DB_STORE_NAME);
    } catch (e) {
      return console.warn('vestrola: the stored files could not be read', e);
    }
    paths.sort().forEach(function (p) {
      if (typeof p !== 'string' || p.indexOf(dir + '/') !== 0) return;
      // Files still being written are each window's own: every window's
      // program names them alike.
      if (VESTROLA_TEMPORARY.test(p.substring(p.lastIndexOf('/') + 1))) return;
      store.get(p).onsuccess = function (e) {
        if (known[p] !== vestrolaTimeOf(p)) return; // changed here: ours stands
        var entry = e.target.result;
        if (entry) {
          IDBFS.storeLocalEntry(p, entry, function () {});
          known[p] = entry.timestamp.getTime();
        } else {
          IDBFS.removeLocalEntry(p, function () {});
          delete known[p];
        }
      };
    });
  });
}

// A write into a folder is kept once the browser's storage holds it. The
// storage is asked by storing it: the quota the browser reports
// (navigator.storage.estimate) is no measure of the room left, as
// Chromium reports the usage plus a fixed amount whatever the real limit.
// Writes elsewhere (the fonts, /tmp) are always kept.
//
// A file still being written (a temporary name) is nobody's until it is
// complete, and the storage holds whole files: it is stored once, by the
// write that completes it, which then meets a full storage as before.
Module.win16WriteKept = function (fd) {
  var s = FS.getStream(fd);
  if (!s || !s.node || !s.node.mount || s.node.mount.type !== IDBFS)
    return Promise.resolve(true);
  vestrolaChanged(FS.getPath(s.node));
  if (VESTROLA_TEMPORARY.test(s.node.name) && vestrolaIncomplete(s.node))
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

// A BMP file shorter than its file header says (bfSize): more writes are
// to come. Anything else counts as complete at every write.
function vestrolaIncomplete(node) {
  var c = node.contents, n = node.usedBytes;
  if (!c || n < 14 || c[0] !== 0x42 || c[1] !== 0x4d) return false;
  var size = (c[2] | c[3] << 8 | c[4] << 16 | c[5] << 24) >>> 0;
  return n < size;
}

// A file written in the same millisecond as its last store keeps the time
// it was stored with: it is marked changed, so that the next sync stores
// it whatever its time says.
function vestrolaChanged(path) {
  try {
    path = FS.lookupPath(path).path;
  } catch (e) {
    return; // gone already: its removal is seen
  }
  vestrolaFolders().forEach(function (dir) {
    var known = vestrolaKnown[dir];
    if (known && path.indexOf(dir + '/') === 0) known[path] = NaN;
  });
}

Module.vestrolaSyncIdle = function () {
  return !vestrolaSyncing;
};

// The files of the working folder (not those still being written).
Module.vestrolaFiles = function () {
  return FS.readdir(VESTROLA_DIR).filter(function (n) {
    if (n === '.' || n === '..' || VESTROLA_TEMPORARY.test(n)) return false;
    return FS.isFile(FS.stat(VESTROLA_DIR + '/' + n).mode);
  });
};

Module.vestrolaEmptyFolder = function () {
  Module.vestrolaFiles().forEach(function (n) {
    FS.unlink(VESTROLA_DIR + '/' + n);
  });
  Module.vestrolaSync();
};
