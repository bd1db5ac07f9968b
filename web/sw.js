// sw.js - the page's service worker: keeps the build's files in a cache
// of their own, so that the page starts and converts with no network.
// The build writes its version (a hash of the files) below: a new build
// is a new cache, and the old one is removed once the new one is whole.
// Other files of the page (the fallback face for other scripts) are kept
// the first time they are fetched. Files shared to the installed page
// (its share target) are kept in "vestrola-shared" for the page to open.
var VERSION = '@VESTROLA_VERSION@';
var FILES = [@VESTROLA_FILES@];
var CACHE = 'vestrola-' + VERSION;
var SHARED = 'vestrola-shared';

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) {
    // From the host, not from the browser's HTTP cache: an older copy
    // would mix builds.
    return c.addAll(FILES.map(function (f) {
      return new Request(f, { cache: 'reload' });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) {
      return /^vestrola-/.test(k) && k !== CACHE && k !== SHARED;
    }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  var req = e.request, url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  if (req.method === 'POST' && /\/share$/.test(url.pathname)) {
    e.respondWith(share(req));
    return;
  }
  if (req.method !== 'GET') return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    // The page under any query (?scale=2) is the one page.
    return c.match(req, { ignoreSearch: req.mode === 'navigate' })
      .then(function (hit) {
        return hit || fetch(req).then(function (res) {
          if (res.ok && res.type === 'basic' && /\/fonts\//.test(url.pathname))
            c.put(req, res.clone());
          return res;
        });
      });
  }));
});

function share(req) {
  return req.formData().then(function (form) {
    return caches.delete(SHARED).then(function () {
      return caches.open(SHARED);
    }).then(function (c) {
      return Promise.all(form.getAll('files').filter(function (f) {
        return f && typeof f === 'object' && 'name' in f;
      }).map(function (f, i) {
        return c.put('shared/' + i + '/' + encodeURIComponent(f.name || 'SHARED.BMP'),
                     new Response(f));
      }));
    });
  }).then(function () {
    return Response.redirect(new URL('./?shared', self.registration.scope).href, 303);
  });
}
