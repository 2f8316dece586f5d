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

// This build's files, each asked for in the way given (a Request's cache mode), the
// page's own address (its folder or index.html, with any query) standing for index.html.
function fetchAll(mode, pageUrl) {
  return Promise.all(FILES.map(function (name) {
    var url = name === 'index.html' && pageUrl ? pageUrl : name;
    return fetch(new Request(url, {cache: mode})).then(function (res) {
      if (!res.ok) throw new Error('quadflip: ' + url + ' answered ' + res.status);
      return res;
    });
  }));
}

// Whether these answers are this build's: a host half way through an upload (or a cache
// in between) may still give an older index.html.
function ofThisBuild(answers) {
  return answers[FILES.indexOf('index.html')].clone().text().then(function (html) {
    return html.indexOf(CODE) >= 0;
  });
}

// The address of the page that has just loaded this build here, if one has: its files
// are in the browser's HTTP cache now.
function loadingPage() {
  var scope = self.registration.scope;
  return self.clients.matchAll({type: 'window', includeUncontrolled: true}).then(function (pages) {
    for (var i = 0; i < pages.length; ++i) {
      var u = new URL(pages[i].url);
      u.search = '';
      u.hash = '';
      if (u.href === scope || u.href === scope + 'index.html') return pages[i].url;
    }
    return null;
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    var first = !names.some(function (n) { return n.indexOf(OURS) === 0; });
    // A first visit: the page that registered this worker has just fetched this build's
    // files, and they are taken from the browser's HTTP cache rather than asked for twice
    // (what it did not fetch is fetched once). Should they not be this build's after all,
    // or when an older build is cached here (an update), every file comes fresh from the
    // host, past the HTTP cache.
    var fresh = function () { return fetchAll('reload', null); };
    var answers = !first ? fresh() : loadingPage().then(function (pageUrl) {
      return pageUrl ? fetchAll('force-cache', pageUrl) : fresh();
    }).then(function (got) {
      return ofThisBuild(got).then(function (ok) { return ok ? got : fresh(); });
    });
    return answers.then(function (got) {
      // Not this build yet: this worker is not installed; the old build plays on, and the
      // next visit tries again.
      return ofThisBuild(got).then(function (ok) {
        if (!ok) throw new Error('quadflip: index.html is not of build ' + BUILD + ' yet');
        return caches.open(CACHE).then(function (cache) {
          return Promise.all(got.map(function (res, i) { return cache.put(FILES[i], res); }));
        });
      });
    });
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'quadflip: take over') self.skipWaiting();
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
    return hit || (req.mode === 'navigate' ? caches.match('index.html', {cacheName: CACHE}) : undefined);
  });
  event.respondWith(lookup.then(function (hit) { return hit || fetch(req); }));
});
