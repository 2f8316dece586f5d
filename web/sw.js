// Keeps the page playable offline, one build at a time. Everything a build needs is
// cached at install, under a cache of that build's own, and served
// from it first. A new build's worker waits until the pages it would take over have all
// of their own files (the page tells it), then the old cache goes: a page runs wholly
// the build it started with, and the next start is wholly the new one. The build puts
// the build's hash, its files and its code's name in place of the words below. The cache's
// name carries the worker's scope: copies of the game in two folders of one host keep a
// cache each, and each worker clears only its own folder's old ones.
var BUILD = '@BUILD@';
var OURS = 'quadflip-' + self.registration.scope + '-';
var CACHE = OURS + BUILD;
var FILES = ['@FILES@'];
var CODE = '@CODE@';
// A language's own files (lang/: the game's catalogue LL.json, the privacy page
// privacy.LL.html) are not among the build's: only a page in that language fetches them,
// and it asks each worker of its build, and the next build's as it installs, to keep them.
var LANG = /\/lang\/[^/]+$/;

// What a first visit's page hands over (web_lib.js): its own copies of what it fetched and
// of itself, in a cache of ours that activation clears. The tab's icon the page's browser
// fetched where no script sees it: the worker has the build's own copy (the build puts
// favicon.svg in place of the word below).
var PAGE = OURS + 'page';
var ICON = '@ICON@';

self.addEventListener('install', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    // A first visit (no build's cache of ours yet): the page has just fetched this build's
    // files; what it handed over is taken, what its browser fetched for it otherwise comes
    // from the HTTP cache rather than asked for twice, and what it did not fetch is
    // fetched once. Should they not be this build's after all, or on an update, every
    // file comes fresh from the host.
    var first = !names.some(function (n) { return n.indexOf(OURS) === 0 && n !== PAGE; });
    var all = function (mode) {
      return Promise.all(FILES.map(function (name) {
        return name === 'favicon.svg' ? new Response(ICON, {headers: {'Content-Type': 'image/svg+xml'}}) :
          caches.match(name, {cacheName: PAGE}).then(function (hit) {
            return mode !== 'reload' && hit || fetch(new Request(name, {cache: mode})).then(function (res) {
              if (!res.ok) throw new Error('quadflip: ' + name + ' answered ' + res.status);
              return res;
            });
          });
      })).then(function (answers) {
        // A host half way through an upload (or a cache in between) may still give an
        // older index.html: not this build.
        return answers[FILES.indexOf('index.html')].clone().text().then(function (html) {
          return html.indexOf(CODE) >= 0 && answers;
        });
      });
    };
    return (first ? all('force-cache') : Promise.resolve(0)).then(function (answers) {
      return answers || all('reload');
    });
  }).then(function (answers) {
    // Not this build yet: this worker is not installed; the old build plays on, and the
    // next visit tries again.
    if (!answers) throw new Error('quadflip: index.html is not of build ' + BUILD + ' yet');
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(answers.map(function (res, i) { return cache.put(FILES[i], res); }));
    });
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'quadflip: take over') self.skipWaiting();
  // A page plays in a language (the tag, "pt-BR"): its files are kept.
  var lang = /^quadflip: keep ([\w-]+)$/.exec(event.data);
  if (lang) event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(['lang/' + lang[1] + '.json', 'lang/privacy.' + lang[1] + '.html'].map(function (name) {
      return cache.match(name).then(function (hit) { return hit || cache.add(name); });
    }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf(OURS) === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var req = event.request, url = new URL(req.url);
  // The developer's page (dev.html) is not kept: it is always the host's.
  if (req.method !== 'GET' || url.origin !== self.location.origin || /\/dev\.html$/.test(url.pathname)) return;
  // The page's own address may carry a query (?ads=off): it is still the page. A page
  // of its own (the privacy page) is itself; any other address is the game.
  var lookup = caches.match(req, {ignoreSearch: true, cacheName: CACHE}).then(function (hit) {
    return hit || (req.mode === 'navigate' && !LANG.test(url.pathname) ? caches.match('index.html', {cacheName: CACHE}) : undefined);
  });
  event.respondWith(lookup.then(function (hit) { return hit || fetch(req); }));
});
