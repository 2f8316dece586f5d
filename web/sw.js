// Keeps the page playable offline: everything it needs is cached at install, and
// served from the cache first. A new build brings a new cache name (the build puts
// the files' hash in place of the word below) and the old caches go.
var CACHE = 'quadflip-@BUILD@';
var FILES = ['./', 'index.html', 'quadflip.js', 'quadflip.wasm', 'favicon.svg', 'manifest.webmanifest',
  'privacy.html', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('quadflip-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page's own address may carry a query (?ads=off): it is still the page. A page
  // of its own (the privacy page) is itself; any other address is the game.
  var lookup = caches.match(req, {ignoreSearch: true}).then(function (hit) {
    return hit || (req.mode === 'navigate' ? caches.match('index.html') : undefined);
  });
  event.respondWith(lookup.then(function (hit) { return hit || fetch(req); }));
});
