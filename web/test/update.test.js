// A new build on the host replaces the one a browser has cached, whole: a page runs all
// of one build's files or all of the other's, never a mix, also while the host is half
// way through the upload. Both builds are bundled here from the compiled program (the
// second with a mark in its wasm, so that all of its code's names change), served by a
// plain static server from a folder that the test points at one build or the other.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers.js');

const ROOT = path.join(__dirname, '..', '..');
// The compiled program, as scripts/build-web.sh leaves it.
const COMPILED = path.resolve(process.env.QF_WEB_PROGRAM || path.join(ROOT, 'build', 'web', 'program'));

// A wasm custom section: ignored by the engine, but it makes another build of the file.
function marked(wasm, mark) {
  const name = Buffer.from('quadflip-test-build');
  const body = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  assert.ok(body.length < 128);
  return Buffer.concat([wasm, Buffer.from([0, body.length]), body]);
}

// Bundles the compiled program into `dir` and reads back what the build's worker lists.
// A build made `age` seconds ago, as the bundler stamps it (SOURCE_DATE_EPOCH, as for a
// commit that old): the host (Python's server, which answers 304 by the files' times)
// must see the later build as new, though its index.html and worker are the same sizes.
function bundle(dir, wasm, age) {
  const wasmFile = path.join(path.dirname(dir), `${path.basename(dir)}.wasm`);
  fs.writeFileSync(wasmFile, wasm);
  const stamp = Math.floor(Date.now() / 1000) - age;
  execFileSync('bash', [path.join(ROOT, 'scripts', 'bundle-web.sh'), dir,
                        path.join(COMPILED, 'quadflip.js'), wasmFile],
               { stdio: 'pipe', env: { ...process.env, SOURCE_DATE_EPOCH: String(stamp) } });
  for (const f of fs.readdirSync(dir))
    assert.equal(Math.floor(fs.statSync(path.join(dir, f)).mtimeMs / 1000), stamp, `${f}: the build's time`);
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const files = JSON.parse(/var FILES = (\[.*\]);/.exec(sw)[1].replace(/'/g, '"'));
  return {
    dir, files,
    build: /var BUILD = '(\w+)'/.exec(sw)[1],
    code: /var CODE = '([^']+)'/.exec(sw)[1],
    wasm: files.find((f) => f.endsWith('.wasm')),
  };
}

let tmp, site, A, B, half, server, browser;
before(async () => {
  if (!fs.existsSync(path.join(COMPILED, 'quadflip.wasm')))
    throw new Error(`no compiled page in ${COMPILED}: run scripts/build-web.sh first`);
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-update-'));
  const wasm = fs.readFileSync(path.join(COMPILED, 'quadflip.wasm'));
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

// The code this page runs (the script that index.html loaded, every wasm it fetched)
// and the caches it sees.
const seenBy = (page) => page.evaluate(async () => ({
  script: document.querySelector('script[src^="quadflip."]').getAttribute('src'),
  wasm: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1))
    .filter((n) => n.endsWith('.wasm')),
  caches: await caches.keys(),
}));

async function runsWholly(page, build, what) {
  const seen = await seenBy(page);
  assert.equal(seen.script, build.code, `${what}: the script`);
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
    setTimeout(resolve, 15000);
  });
  await reg.update().catch(() => {});
  await settled;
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
