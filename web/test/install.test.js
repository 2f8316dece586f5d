// The page as an app: installable (manifest, PNG icons, a service worker that controls
// it, as Chromium itself judges), zoom left to the reader, the game in a named
// landmark, and the page around the game, the browser's bar and the closing screen in
// the game's mode.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers.js');

let server, browser;
h.useBrowser((s, b) => {
  server = s;
  browser = b;
});

// Width, height and the colour type of a PNG, from its header.
function pngHeader(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'not a PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

test('installable: manifest, PNG icons and a service worker, and Chromium finds no fault', async () => {
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.openPlayer(page, server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

  const manifestUrl = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
  const manifest = await (await page.request.get(manifestUrl)).json();
  assert.equal(manifest.name, 'quadflip');
  assert.equal(manifest.display, 'standalone');
  // Installed, the game is held either way: its screens have a tall and a wide layout.
  assert.equal(manifest.orientation, 'any');
  assert.ok(manifest.start_url && manifest.background_color && manifest.theme_color);
  const icons = manifest.icons.filter((i) => i.type === 'image/png');
  const wanted = [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']];
  for (const [sizes, purpose] of wanted) {
    const icon = icons.find((i) => i.sizes === sizes && (i.purpose || 'any').split(' ').includes(purpose));
    assert.ok(icon, `no ${purpose} PNG icon of ${sizes}`);
    const res = await page.request.get(new URL(icon.src, manifestUrl).href);
    assert.equal(res.status(), 200, icon.src);
    const { width, height } = pngHeader(await res.body());
    assert.equal(`${width}x${height}`, sizes, `${icon.src} is not the size it says`);
  }
  // Everything the manifest names is in the offline cache.
  const cached = await page.evaluate(async (srcs) => {
    const out = {};
    for (const s of srcs) out[s] = !!(await caches.match(s));
    return out;
  }, manifest.icons.map((i) => i.src).concat(['manifest.webmanifest', 'privacy.html']));
  for (const [src, hit] of Object.entries(cached)) assert.ok(hit, `${src} is not cached for offline`);

  // The player's page has no script runner; the developer's page has, and is not kept for
  // offline play: under the worker it is still the host's, its code is none of the cache's.
  assert.equal(await page.evaluate(() => typeof window.quadflip.run), 'undefined');
  const cachedNames = () => page.evaluate(async () =>
    (await Promise.all((await caches.keys()).map(async (n) => (await caches.open(n)).keys())))
      .flat().map((r) => new URL(r.url).pathname.slice(1)));
  assert.ok(!(await cachedNames()).some((n) => n.startsWith('dev.') || n.startsWith('quadflip-dev.')),
            (await cachedNames()).join(', '));
  const dev = await context.newPage();
  const devSeen = h.watch(dev);
  await h.open(dev, server.url);
  assert.equal(await dev.evaluate(() => navigator.serviceWorker.controller !== null), true);
  assert.match(await h.print(dev, 'state'), /changeNo=0 /);
  assert.ok(!(await cachedNames()).some((n) => n.startsWith('quadflip-dev.')), (await cachedNames()).join(', '));
  assert.deepEqual(devSeen.problems, []);
  await dev.close();

  // Chromium's own installability check. The test browser's contexts are private
  // windows, which Chromium never installs from: that one answer is about the browser.
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  const faults = installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
  assert.deepEqual(faults, [], JSON.stringify(installabilityErrors));
  assert.deepEqual(seen.problems, []);
  await context.close();
});

test('zoom is allowed, the canvas keeps touches, and the game is a named landmark', async () => {
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  await h.openPlayer(page, server.url);
  const viewport = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
  assert.doesNotMatch(viewport, /user-scalable\s*=\s*(no|0)|maximum-scale/);
  const a11y = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const region = canvas.closest('main,[role=main],[role=region]');
    return {
      touchAction: getComputedStyle(canvas).touchAction,
      region: region && region.tagName,
      regionName: region && region.getAttribute('aria-label'),
      canvasName: canvas.getAttribute('aria-label'),
    };
  });
  assert.equal(a11y.touchAction, 'none');
  assert.equal(a11y.region, 'MAIN');
  assert.ok(a11y.regionName && a11y.canvasName, JSON.stringify(a11y));
  await context.close();
});

test('the page around the game, the theme colour and the closing screen follow the mode', async () => {
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  const seen = h.watch(page);
  await h.openPlayer(page, server.url);
  const look = () => page.evaluate(() => ({
    theme: document.querySelector('meta[name=theme-color]').content,
    page: getComputedStyle(document.body).backgroundColor,
  }));
  await page.waitForFunction(() => document.querySelector('meta[name=theme-color]').content === '#ffffff');
  assert.deepEqual(await look(), { theme: '#ffffff', page: 'rgb(255, 255, 255)' });
  await h.touchControl(page, 'Dark mode, off');
  await page.waitForFunction(() => localStorage.getItem('mode') === '1');
  await page.waitForFunction(() => document.querySelector('meta[name=theme-color]').content === '#282828');
  assert.deepEqual(await look(), { theme: '#282828', page: 'rgb(40, 40, 40)' });

  // Exit: the closing screen is dark grey too, with light words.
  await h.touchControl(page, 'Exit');
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    const px = c.getContext('2d').getImageData(2, 2, 1, 1).data;
    return px[0] === 40 && px[1] === 40 && px[2] === 40;
  }, null, { timeout: 10000 });
  assert.deepEqual(seen.problems, []);
  await context.close();
});
