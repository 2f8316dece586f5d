// A new build on the host replaces the one a browser has cached, whole: a page runs all
// of one build's files or all of the other's, never a mix, also while the host is half
// way through the upload. Both builds are bundled here from the compiled program (the
// second with a mark in its wasm, so that all of its code's names change), served by a
// plain static server from a folder that the test points at one build or the other.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers.js');
const { compiled, marked, bundle } = require('./builds.js');

let tmp, site, A, B, half, server, browser;
before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-update-'));
  const wasm = fs.readFileSync(path.join(compiled(), 'quadflip.wasm'));
  A = bundle(path.join(tmp, 'A'), wasm, 7200);
  B = bundle(path.join(tmp, 'B'), marked(wasm, 'B'), 3600);
  assert.notEqual(A.code, B.code);
  assert.notEqual(A.wasm, B.wasm);
  // The host half way through the upload: the new code and worker are there, the old
  // index.html still is.
  half = path.join(tmp, 'half');
  fs.cpSync(A.dir, half, { recursive: true, preserveTimestamps: true });
  for (const f of [B.code, B.wasm, 'sw.js'])
    fs.cpSync(path.join(B.dir, f), path.join(half, f), { preserveTimestamps: true });
  site = path.join(tmp, 'site');
  point(A.dir);
  server = await h.serve(site);
  browser = await h.launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// What the host serves from now on.
function point(dir) {
  const next = `${site}.next`;
  fs.rmSync(next, { force: true });
  fs.symlinkSync(dir, next);
  fs.renameSync(next, site);
}

// The code this page runs (every script and wasm it fetched) and the caches it sees.
const seenBy = (page) => page.evaluate(async () => {
  const fetched = performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1));
  return {
    script: fetched.filter((n) => /^quadflip\.\w+\.js$/.test(n)),
    wasm: fetched.filter((n) => n.endsWith('.wasm')),
    caches: await caches.keys(),
  };
});

async function runsWholly(page, build, what) {
  const seen = await seenBy(page);
  assert.deepEqual(seen.script, [build.code], `${what}: the script`);
  assert.deepEqual(seen.wasm, [build.wasm], `${what}: the wasm`);
  return seen;
}

// The page's registration asks the host for a new worker now; resolves to the states that
// worker went through until it was installed or given up (none when nothing new came).
const checkForUpdate = (page) => page.evaluate(async () => {
  const reg = await navigator.serviceWorker.getRegistration();
  const states = [];
  const settled = new Promise((resolve) => {
    reg.addEventListener('updatefound', () => {
      const worker = reg.installing;
      states.push('found');
      worker.addEventListener('statechange', () => {
        states.push(worker.state);
        if (worker.state !== 'installing') resolve();
      });
    }, { once: true });
  });
  // The check is over once update() settles: a new worker has been found by then, or none
  // will be.
  const found = await reg.update().then(() => !!reg.installing, () => false);
  if (found || states.length) await settled;
  return states;
});

// A build's cache, named by the worker's scope (the site is served at the top).
const cacheOf = (build) => `quadflip-${server.url}-${build.build}`;

const cachesAre = (page, want) => h.eventually(page, `the caches ${want}`, async () =>
  JSON.stringify((await seenBy(page)).caches) === JSON.stringify(want));

test('a new build replaces the cached one whole, never a mix, also mid-upload', async () => {
  const context = await browser.newContext(h.PHONE);
  const page = await context.newPage();
  const seen = h.watch(page);

  await h.openPlayer(page, server.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await cachesAre(page, [cacheOf(A)]);
  await runsWholly(page, A, 'the first visit');

  // Mid-upload: the new worker cannot install (index.html is not its build yet); the page
  // goes on with the old build, from its cache.
  point(half);
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  assert.deepEqual(await checkForUpdate(page), ['found', 'redundant']);
  assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).waiting), null);
  await runsWholly(page, A, 'a visit during the upload');
  assert.deepEqual((await seenBy(page)).caches, [cacheOf(A)]);

  // The upload is complete: the new build installs, takes over from the running page
  // (which keeps running the old one whole), and the old cache goes.
  point(B.dir);
  assert.deepEqual((await checkForUpdate(page)).slice(0, 2), ['found', 'installed']);
  await cachesAre(page, [cacheOf(B)]);
  await runsWholly(page, A, 'the page that was running when the new build came');
  const cached = await page.evaluate(async (name) =>
    (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort(), cacheOf(B));
  assert.deepEqual(cached, [...B.files].sort());

  // The next start is wholly the new build, also offline.
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await runsWholly(page, B, 'the next start');
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.quadflip && window.quadflip.ready);
  await runsWholly(page, B, 'an offline start');
  // The game plays: Play leads on to the level select.
  await h.touchControl(page, 'Play');
  await h.control(page, 'Level 1').waitFor({ state: 'attached' });
  assert.deepEqual(seen.problems, []);
  await context.close();
});
