// files.js - files in and out of the page: each completed output offered
// as a download; dropped or chosen files copied into the working folder,
// the first loaded as a drop.

// --- files out
Module.vestrolaDownloads = [];
Module.win16FileCompleted = function (path, output) {
  vestrolaChanged(path);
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

// --- files in
// A name as it can stand in the folder: no folder parts, no control
// characters.
function vestrolaSafeName(n) {
  n = String(n).replace(/[\/\\\x00-\x1f]/g, '_');
  if (n === '' || n === '.' || n === '..') n = '_' + n;
  return n;
}

// Reads every file; one the browser cannot read (a folder, a file gone
// or changed since it was chosen) is named in `unreadable`.
function vestrolaReadAll(list) {
  return Promise.all(list.map(function (f) {
    return f.arrayBuffer().then(function (buf) {
      return { name: vestrolaSafeName(f.name), data: new Uint8Array(buf) };
    }, function (err) {
      console.warn('vestrola: ' + f.name + ' could not be read', err);
      return { name: vestrolaSafeName(f.name), data: null };
    });
  }));
}

// Puts a file in the working folder, keeping what it replaces: the undo
// that puts the folder back as the storage still has it (the old file's
// time too, so that it is not stored again). Null where it cannot stand
// there (a folder of that name, say).
function vestrolaPutFile(name, data) {
  var path = VESTROLA_DIR + '/' + name, old = null;
  try {
    var st = FS.stat(path);
    if (FS.isFile(st.mode))
      old = { data: FS.readFile(path), time: st.mtime.getTime() };
  } catch (e) {} // none yet
  try {
    // The folder keeps the browser's buffer itself: no second copy.
    FS.writeFile(path, data, { canOwn: true });
  } catch (e) {
    console.warn('vestrola: ' + name + ' could not be stored', e);
    return null;
  }
  return function () {
    if (old) {
      FS.writeFile(path, old.data);
      FS.utime(path, old.time, old.time);
    } else {
      FS.unlink(path);
    }
  };
}

// Stores the files, all in one sync; resolves to the names the storage
// holds now and those it has no room for. Only when the whole does not
// fit is each tried on its own, so that those that fit are still kept.
function vestrolaStoreAll(files) {
  var undo = [], names = [];
  files.forEach(function (f) {
    var u = vestrolaPutFile(f.name, f.data);
    if (u) {
      undo.push(u);
      names.push(f.name);
    }
  });
  return new Promise(function (resolve) {
    if (!names.length) return resolve({ kept: [], refused: [] });
    Module.vestrolaSync(function (err) {
      if (!vestrolaFull(err)) return resolve({ kept: names, refused: [] });
      undo.reverse().forEach(function (u) { u(); });
      if (files.length === 1) return resolve({ kept: [], refused: names });
      resolve(vestrolaStoreEach(files));
    }, true);
  });
}

function vestrolaStoreEach(files) {
  var kept = [], refused = [];
  return files.reduce(function (prev, f) {
    return prev.then(function () {
      return vestrolaStoreAll([f]).then(function (r) {
        kept = kept.concat(r.kept);
        refused = refused.concat(r.refused);
      });
    });
  }, Promise.resolve()).then(function () {
    return { kept: kept, refused: refused };
  });
}

// "A, B were not opened: WHY them." or "A was not opened: WHY it."; null
// for no names.
function vestrolaNotOpened(names, why) {
  if (!names.length) return null;
  var many = names.length > 1;
  return names.join(', ') + (many ? ' were' : ' was') + ' not opened: ' +
    why + (many ? ' them.' : ' it.');
}

// Each file is handed to the program only once the browser's storage
// holds it; what could not be read, may not be stored under its name or
// does not fit is named on the page. vestrolaImports counts the batches
// taken in so far, kept or not: what a test waits for.
Module.vestrolaImports = 0;
Module.vestrolaImport = function (files, x, y) {
  var list = Array.prototype.slice.call(files || []);
  if (!list.length) return Promise.resolve([]);
  return vestrolaReadAll(list).then(function (read) {
    var unreadable = [], reserved = [], ok = [];
    read.forEach(function (f) {
      if (!f.data) unreadable.push(f.name);
      else if (VESTROLA_TEMPORARY.test(f.name)) reserved.push(f.name);
      else ok.push(f);
    });
    return vestrolaStoreAll(ok).then(function (r) {
      vestrolaNotice('unreadable', vestrolaNotOpened(unreadable,
        'the browser could not read'));
      vestrolaNotice('reserved', vestrolaNotOpened(reserved,
        'the page keeps such names for its own files, and would remove'));
      vestrolaNotice('import', vestrolaNotOpened(r.refused,
        "the browser's storage for this page has no room for"));
      if (r.kept.length) {
        Module.vestrolaImportedAt = performance.now();
        vestrolaPostDrop(r.kept.map(function (n) {
          return VESTROLA_DIR + '/' + n;
        }), x, y);
      }
      Module.vestrolaSync();
      return r.kept;
    });
  }).catch(function (err) {
    console.warn('vestrola: the files could not be taken in', err);
    return [];
  }).then(function (kept) {
    Module.vestrolaImports++;
    return kept;
  });
};
